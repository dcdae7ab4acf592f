/*
 * Checks which call or track plays for a given game state. Clips are silent and named after their
 * list, so a test sets the global score, position, save game or round, raises an event or lets a
 * component start, and reads the answer from the name of the clip on the audio source. The shared
 * source pointer follows the announcer or mouth added last, and the music fixture registers scenes
 * that bring a player with them. Globals and the music player outlive a single case, so loops over
 * cases overwrite or clear what the case before left.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/interaction/interaction_links.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "game/presentation/announcer.h"
#include "game/presentation/music.h"
#include "tests/game/game_fixture.h"

namespace {

// A list of distinct clips named "<list> <i>", so what plays tells which list it came from.
ClipList Clips(const std::string& list, int count = 3) {
    ClipList clips;
    for (int i = 0; i < count; ++i) clips.push_back(engine::AudioClip::Silence(list + " " + std::to_string(i), 1));
    return clips;
}

// Cuts at the last space, since list names can hold spaces themselves: "v1 snap 2" gives "v1
// snap". A source without a clip gives an empty string, which the tests use to mean that nothing
// was called.
std::string ListOf(const engine::AudioSource& source) {
    if (!source.clip) return "";
    const std::string& name = source.clip->name();
    return name.substr(0, name.rfind(' '));
}

class AnnouncerTest : public AudioGameTest {
protected:
    Announcer& AddAnnouncer() {
        engine::GameObject& object = *engine::GameObject::Create("announcer");
        source = &object.AddComponent<engine::AudioSource>();
        Announcer& a = object.AddComponent<Announcer>();
        // Member pointers pair the clip lists with their names, so that one loop can fill them. A
        // list left out here would stay empty, and its calls could not be told apart from silence.
        const std::map<std::string, ClipList Announcer::*> lists{
            {"gameStart", &Announcer::gameStartClips},     {"touchdown", &Announcer::touchdownClips},
            {"bigTouchdown", &Announcer::bigTouchdownClips}, {"safety", &Announcer::safetyClips},
            {"interception", &Announcer::interceptionClips}, {"turnOver", &Announcer::turnOverClips},
            {"fourthDown", &Announcer::fourthDownClips},   {"fourthAndGoal", &Announcer::fourthAndGoalClips},
            {"sack", &Announcer::sackClips},               {"incomplete", &Announcer::incompleteClips},
            {"hotStreak", &Announcer::hotStreakClips},     {"firstDown", &Announcer::firstDownClips},
            {"firstAndGoal", &Announcer::firstAndGoalClips}, {"completion", &Announcer::completionClips},
            {"bigCompletion", &Announcer::bigCompletionClips}, {"lostYards", &Announcer::lostYardsClips},
            {"redzone", &Announcer::redzoneClips},         {"win", &Announcer::winClips},
            {"loss", &Announcer::lossClips},               {"award", &Announcer::awardClips},
            {"yasQueen", &Announcer::yasQueenClips},       {"reganomics", &Announcer::reganomicsClips},
            {"fieldGoal", &Announcer::fieldGoalClips}};
        for (const auto& [name, list] : lists) a.*list = Clips(name);
        return a;
    }

    engine::AudioSource* source = nullptr;
};

TEST_F(AnnouncerTest, EachOutcomeCallsFromItsList) {
    struct Case {
        const char* what;
        FootballEvent EventsRecord::*event;
        float before, spot, lineToGain;
        int score;  // the player's; the opponent has 6
        bool exhibition;
        int team;
        std::string list;
    };
    // The gain is spot minus before. Touchdowns of 20 and 60 yards fall on either side of the
    // long-touchdown limit, as completions of 5 and 32 do for theirs. A gain of 31 that also ends
    // in the red zone calls the gain, so distance wins over position. A line to gain of 100 is the
    // goal line and turns first and fourth down into their goal versions. At 13 to 6 a touchdown
    // wins the game, except in an exhibition.
    const std::vector<Case> cases{
        {"touchdown from the 80", &EventsRecord::OnTouchdown, 80, 100, 90, 0, false, 2, "touchdown"},
        {"long touchdown", &EventsRecord::OnTouchdown, 40, 100, 50, 0, false, 2, "bigTouchdown"},
        {"winning touchdown", &EventsRecord::OnTouchdown, 80, 100, 90, 13, false, 2, "win"},
        {"winning touchdown in an exhibition", &EventsRecord::OnTouchdown, 80, 100, 90, 13, true, 2, "touchdown"},
        {"safety", &EventsRecord::OnSafety, 5, 0, 15, 0, false, 2, "safety"},
        {"interception", &EventsRecord::OnInterception, 30, 30, 40, 0, false, 2, "interception"},
        {"turnover", &EventsRecord::OnTurnover, 30, 32, 40, 0, false, 2, "turnOver"},
        {"fourth down", &EventsRecord::OnFourthDown, 30, 34, 40, 0, false, 2, "fourthDown"},
        {"fourth and goal", &EventsRecord::OnFourthDown, 93, 95, 100, 0, false, 2, "fourthAndGoal"},
        {"sack", &EventsRecord::OnSack, 30, 25, 40, 0, false, 2, "sack"},
        {"incomplete", &EventsRecord::OnIncomplete, 30, 30, 40, 0, false, 2, "incomplete"},
        {"hot streak", &EventsRecord::OnHotStreak, 30, 45, 55, 0, false, 2, "hotStreak"},
        {"first down", &EventsRecord::OnFirstDown, 30, 42, 52, 0, false, 2, "firstDown"},
        {"first down on a 31-yard gain into the red zone", &EventsRecord::OnFirstDown, 55, 86, 96, 0, false, 2,
         "bigCompletion"},
        {"first down into the red zone", &EventsRecord::OnFirstDown, 70, 82, 92, 0, false, 2, "redzone"},
        {"first and goal", &EventsRecord::OnFirstDown, 82, 92, 100, 0, false, 2, "firstAndGoal"},
        {"completion", &EventsRecord::OnCompletion, 30, 35, 40, 0, false, 2, "completion"},
        {"completion for a loss", &EventsRecord::OnCompletion, 30, 27, 40, 0, false, 2, "lostYards"},
        {"long completion", &EventsRecord::OnCompletion, 30, 62, 72, 0, false, 2, "bigCompletion"},
        {"completion into the red zone", &EventsRecord::OnCompletion, 75, 81, 85, 0, false, 2, "redzone"},
        {"loss", &EventsRecord::OnLoss, 30, 30, 40, 0, false, 2, "loss"},
        {"field goal", &EventsRecord::OnFieldGoal, 70, 70, 80, 0, false, 2, "fieldGoal"},
    };
    AddAnnouncer();
    Step();
    for (const Case& c : cases) {
        Events().prevFieldPos = c.before;
        FieldPosition().z = c.spot;
        YardSticks().lineToGain = c.lineToGain;
        GameManager().SetScore(c.score);
        GameManager().opponentScore = 6;
        GameManager().exhibitionMode = c.exhibition;
        GameManager().saveGame.team = c.team;
        // Cleared so that an event that calls nothing cannot pass on the clip of the case before.
        source->clip = nullptr;
        (Events().*c.event).Raise();
        EXPECT_EQ(ListOf(*source), c.list) << c.what;
        EXPECT_TRUE(source->isPlaying()) << c.what;
    }
}

TEST_F(AnnouncerTest, TheStartCallFollowsTheStateTheTeamAndTheTutorial) {
    struct Case {
        PlayState state;
        int team;
        int tutorialStage;
        std::string list;
    };
    // The tutorial stage matters for the start call: stage 8 silences it, while an award at stage
    // 8 is still called. Teams 1 and 5 share one award list, team 6 has its own and team 3 takes
    // the general one.
    for (const Case& c : {Case{PlayState::Start, 2, 17, "gameStart"}, Case{PlayState::Start, 2, 8, ""},
                          Case{PlayState::Award, 1, 17, "yasQueen"}, Case{PlayState::Award, 5, 8, "yasQueen"},
                          Case{PlayState::Award, 6, 17, "reganomics"}, Case{PlayState::Award, 3, 17, "award"}}) {
        GameManager().state = c.state;
        GameManager().saveGame.team = c.team;
        GameManager().saveGame.tutorialStage = c.tutorialStage;
        // The call is made as the announcer starts, so the state is set first and a new announcer
        // is built for each case.
        Announcer& announcer = AddAnnouncer();
        Step();
        EXPECT_EQ(ListOf(*source), c.list) << int(c.state) << " team " << c.team << " stage " << c.tutorialStage;
        engine::DestroyImmediate(&announcer.gameObject());
    }
}

TEST_F(AnnouncerTest, ALongTouchdownKeepsTheLastTwoCallsForTheTeamsTheyBelongTo) {
    Announcer& announcer = AddAnnouncer();
    Step();
    // From the 20 the touchdown is 80 yards long, which selects the list under test.
    Events().prevFieldPos = 20;
    struct Case {
        int team, length;
        std::set<int> heard;
    };
    // Teams 1 and 5 draw from the full list; team 2 loses the last two entries, so 5 clips leave 0
    // to 2. The reduced range keeps at least one clip: with 2 the subtraction would give 0, yet
    // clip 0 is still heard. An empty list has to stay silent instead of drawing from nothing.
    for (const Case& c : {Case{2, 5, {0, 1, 2}}, Case{1, 5, {0, 1, 2, 3, 4}}, Case{5, 5, {0, 1, 2, 3, 4}},
                          Case{2, 1, {0}}, Case{2, 2, {0}}, Case{2, 0, {}}}) {
        GameManager().saveGame.team = c.team;
        announcer.bigTouchdownClips = Clips("bigTouchdown", c.length);
        std::set<int> heard;
        // With an even draw from five clips, the chance that 200 tries miss one is negligible, so
        // the set of heard indices can be compared exactly.
        for (int i = 0; i < 200; ++i) {
            source->clip = nullptr;
            announcer.OnTouchdown();
            if (source->clip) heard.insert(std::stoi(source->clip->name().substr(source->clip->name().rfind(' ') + 1)));
        }
        EXPECT_EQ(heard, c.heard) << "team " << c.team << ", " << c.length << " calls";
    }
}

class MouthTest : public AnnouncerTest {
protected:
    Mouth& AddMouth() {
        engine::GameObject& object = *engine::GameObject::Create("mouth");
        source = &object.AddComponent<engine::AudioSource>();
        Mouth& mouth = object.AddComponent<Mouth>();
        // A voice is five lists in a fixed order: the snap, then audibles 0 to 3. The names carry
        // both voice and list, so a test can tell a wrong voice from a wrong list.
        for (int v = 0; v < 3; ++v) {
            const std::string p = "v" + std::to_string(v) + " ";
            mouth.voices.push_back({Clips(p + "snap"), Clips(p + "audible0"), Clips(p + "audible1"),
                                    Clips(p + "audible2"), Clips(p + "audible3")});
        }
        return mouth;
    }
};

TEST_F(MouthTest, AboutOneSnapInThreeIsSilentAndTheRestCallInTheChosenVoice) {
    engine::GameObject& mouthObject = AddMouth().gameObject();
    GameManager().saveGame.voice = 1;
    Step();
    int called = 0;
    for (int i = 0; i < 600; ++i) {
        source->clip = nullptr;
        ASSERT_TRUE(InteractionLinkage().saySnap);
        InteractionLinkage().saySnap(mouthObject);  // as the hand does at the snap
        if (source->clip) {
            ++called;
            EXPECT_EQ(ListOf(*source), "v1 snap");
        }
    }
    // About 400 of 600 calls are expected. The tolerance of 0.06 is three times the spread of such
    // a share, 0.019, so a result outside 364 to 436 points at the odds and hardly at chance.
    EXPECT_NEAR(called / 600.0, 2 / 3.0, 0.06);
}

TEST_F(MouthTest, AnAudibleFollowsThePlayChosenAndASampleStopsWhatPlays) {
    Mouth& mouth = AddMouth();
    GameManager().saveGame.voice = 2;
    Step();
    // The expected lists match the play number's remainder by 4: 6 leaves 2 and 4 leaves 0. In C++
    // -3 % 4 is -3, not 1, and the negative play is expected to end at audible0.
    for (const auto& [play, list] : std::vector<std::pair<int, std::string>>{
             {1, "v2 audible1"}, {6, "v2 audible2"}, {3, "v2 audible3"}, {4, "v2 audible0"}, {-3, "v2 audible0"}}) {
        Playbook().index = play;
        Playbook().playChanged.Raise();
        EXPECT_EQ(ListOf(*source), list) << play;
    }
    mouth.playsAudibles = false;
    source->clip = nullptr;
    Playbook().playChanged.Raise();
    EXPECT_EQ(source->clip, nullptr);
    mouth.gameObject().SetActive(false);
    EXPECT_FALSE(Playbook().playChanged.Contains(&mouth, "Audible")) << "listens only while enabled";

    mouth.gameObject().SetActive(true);
    std::set<std::string> lists;
    for (int i = 0; i < 100; ++i) {
        mouth.PlaySample();
        lists.insert(ListOf(*source));
    }
    EXPECT_EQ(lists.size(), 5u) << "samples come from all five lists";
    // Voices 0 to 2 exist. The calls must check the saved number before using it as an index, and
    // then leave the clip null.
    GameManager().saveGame.voice = 7;  // no such voice
    source->clip = nullptr;
    mouth.Snap();
    mouth.PlaySample();
    EXPECT_EQ(source->clip, nullptr);
}

TEST_F(AnnouncerTest, TeamNamesAndRoundsAreCalledAsTheyStart) {
    GameManager().saveGame.team = 2;
    Conference().round = 3;
    struct Case {
        bool offense;
        bool round;
        std::string clip;
    };
    // The clip is picked by the number without a shift: team 2 takes entry 2 and round 3 takes
    // entry 3.
    for (const Case& c : {Case{true, false, "team 2"}, Case{false, false, "team " + std::to_string(Conference().oppIndex())},
                          Case{false, true, "round 3"}}) {
        engine::GameObject& object = *engine::GameObject::Create("caller");
        auto& s = object.AddComponent<engine::AudioSource>();
        if (c.round) {
            object.AddComponent<RoundAudioClip>().roundNumberClips = Clips("round", 8);
        } else {
            auto& names = object.AddComponent<TeamNameAudio>();
            names.offense = c.offense;
            names.teamNameClips = Clips("team", 8);
        }
        Step();
        ASSERT_NE(s.clip, nullptr);
        EXPECT_EQ(s.clip->name(), c.clip);
        EXPECT_TRUE(s.isPlaying());
        engine::DestroyImmediate(&object);
    }
}

class MusicTest : public AnnouncerTest {
protected:
    void SetUp() override {
        AnnouncerTest::SetUp();
        mixer = std::make_shared<engine::AudioMixer>("mixer");
        mixer->ExposeParameter("MusicVolume", mixer->AddGroup("Music"));
        mixer->SetFloat("MusicVolume", 3);  // the mixer's own value
        // The registered scenes bring a music player of their own, so loading a second scene
        // creates the duplicate that has to give way.
        engine().scenes().Register("LockerRoom", [this] { AddMusic(); });
        engine().scenes().Register("FieldRockets", [this] { AddMusic(); });
        engine().scenes().Register("LoadScreen", [this] { AddMusic(); });
    }

    Music& AddMusic() {
        engine::GameObject& object = *engine::GameObject::Create("music");
        Music& music = object.AddComponent<Music>();
        music.audioManager = mixer;
        music.lockerSource = &engine::GameObject::Create("locker", &object.transform())->AddComponent<engine::AudioSource>();
        music.fieldSource = &engine::GameObject::Create("field", &object.transform())->AddComponent<engine::AudioSource>();
        music.fireSource = &engine::GameObject::Create("fire", &object.transform())->AddComponent<engine::AudioSource>();
        for (int i = 0; i < 10; ++i) {
            const std::string n = std::to_string(i);
            music.tracks.push_back({engine::AudioClip::Silence("locker " + n, 5), engine::AudioClip::Silence("field " + n, 5),
                                    engine::AudioClip::Silence("fire " + n, 5)});
        }
        return music;
    }

    void Load(const char* scene) {
        engine().scenes().LoadScene(scene);
        Step();
    }

    // Looked up afresh on each call, as the tests can destroy and replace the player. A scene with
    // music has to be loaded first, or there is nothing to dereference.
    Music& Player() { return *MusicStatics().self; }

    engine::AudioMixerPtr mixer;
};

TEST_F(MusicTest, OnePlayerLivesThroughTheRunAndLaterCopiesGiveWay) {
    Load("LockerRoom");
    Music* first = MusicStatics().self.get();
    ASSERT_NE(first, nullptr);
    Load("FieldRockets");
    Step();
    EXPECT_EQ(MusicStatics().self.get(), first) << "the first player goes on";
    int players = 0;
    for (const auto& object : engine().objects()) players += !object->destroyed() && object->GetComponent<Music>();
    EXPECT_EQ(players, 1);
}

TEST_F(MusicTest, TheLockerTrackFadesInAtTheLockersAndTheFieldTrackOnTheField) {
    GameManager().saveGame.music = 4;
    Load("LockerRoom");
    Step(72);
    EXPECT_EQ(Player().lockerSource->clip->name(), "locker 4");
    EXPECT_NEAR(Player().lockerSource->volume, 1, 1e-3f);
    // The player carries over from the locker room, so this checks a crossfade on one object: the
    // locker source goes down while the field source comes up.
    Load("FieldRockets");
    Step(72);
    EXPECT_EQ(Player().fieldSource->clip->name(), "field 4") << "a home game plays the player's own track";
    EXPECT_EQ(Player().fireSource->clip->name(), "fire 4");
    EXPECT_NEAR(Player().lockerSource->volume, 0, 1e-3f);
    EXPECT_NEAR(Player().fieldSource->volume, 1, 1e-3f);
    EXPECT_NEAR(Player().fireSource->volume, 0, 1e-3f);
    EXPECT_FLOAT_EQ(Player().fireSource->time(), Player().fieldSource->time()) << "the fire layer plays in step";
}

TEST_F(MusicTest, TheFireLayerFollowsTheBallOnFire) {
    Load("FieldRockets");
    Step(10);
    std::vector<float> volumes;
    for (const bool onFire : {true, false}) {
        FootballStatics().onFire = onFire;
        Step(72);
        volumes.push_back(Player().fireSource->volume);
    }
    EXPECT_NEAR(volumes[0], 1, 1e-3f);
    EXPECT_NEAR(volumes[1], 0, 1e-3f);
}

TEST_F(MusicTest, TheFieldTrackIsChosenByVenueRoundAndState) {
    struct Case {
        int round;
        int music;
        PlayState state;
        int expected;  // -1: nothing loaded
        bool practice;
    };
    const int away = 1;
    Conference().round = away;
    // The opponent goes with the round, so the away round is set before the index is read; the
    // loop then resets the globals.
    const int opponent = Conference().oppIndex();
    // At home the saved choice plays, 3 here; away it is the track with the opponent's number, but
    // with music off (-1) nothing loads. Round 6 takes track 9 in place of the chosen 3. A scene
    // entered with the ball already snapped, or in practice, loads nothing.
    for (const Case& c : {Case{0, 3, PlayState::Start, 3, false}, Case{away, 3, PlayState::Start, opponent, false},
                          Case{away, -1, PlayState::Start, -1, false}, Case{6, 3, PlayState::Start, 9, false},
                          Case{0, 3, PlayState::Snapped, -1, false}, Case{0, 3, PlayState::Start, -1, true}}) {
        ResetGlobalsForTesting();
        Conference().round = c.round;
        GameManager().saveGame.music = c.music;
        GameManager().state = c.state;
        GameManager().practiceMode = c.practice;
        Load("FieldRockets");
        Step(72);
        Music& music = Player();
        EXPECT_EQ(music.currentIndex, c.expected) << "round " << c.round << " music " << c.music;
        if (c.expected >= 0) {
            EXPECT_EQ(music.fieldSource->clip->name(), "field " + std::to_string(c.expected));
        }
        if (c.practice) {
            EXPECT_NEAR(music.fieldSource->volume, 0, 1e-3f) << "in practice all music fades out";
        }
        // The player survives scene loads, so without this the next case would meet the old one,
        // still holding its old track.
        engine::DestroyImmediate(&music.gameObject());
    }
}

TEST_F(MusicTest, TheBoomboxCyclesTracksThenOffThenTheFirstAgain) {
    GameManager().saveGame.music = 8;
    Load("LockerRoom");
    engine::GameObject& boomboxObject = *engine::GameObject::Create("boombox");
    Boombox& boombox = boomboxObject.AddComponent<Boombox>();
    // Lights 0 to 9 stand for the tracks and light 10 for music off, hence eleven. They begin
    // dark, so a lit one was lit by the boombox.
    for (int i = 0; i <= 10; ++i) {
        engine::GameObject& light = *engine::GameObject::Create("light " + std::to_string(i));
        light.SetActive(false);
        boombox.indicators.push_back(&light);
    }
    Step();
    // Returns the indices of the lights that are on. Comparing with a one-element list checks both
    // that the right one is lit and that no other is.
    auto lit = [&] {
        std::vector<int> on;
        for (int i = 0; i <= 10; ++i) {
            if (boombox.indicators[std::size_t(i)]->activeSelf()) on.push_back(i);
        }
        return on;
    };
    EXPECT_EQ(lit(), std::vector<int>{8});
    boombox.OnClick();
    Step();
    EXPECT_EQ(GameManager().saveGame.music, 9);
    EXPECT_EQ(lit(), std::vector<int>{9});
    boombox.OnClick();
    Step();
    EXPECT_EQ(GameManager().saveGame.music, -1) << "after the last track, music off";
    EXPECT_EQ(lit(), std::vector<int>{10}) << "the music-off light";
    EXPECT_FALSE(Player().lockerSource->isPlaying());
    EXPECT_EQ(SaveGame::Load()->music, -1) << "the choice is saved";
    boombox.OnClick();
    Step();
    EXPECT_EQ(GameManager().saveGame.music, 0);
    EXPECT_EQ(lit(), std::vector<int>{0});
    EXPECT_EQ(Player().lockerSource->clip->name(), "locker 0");
    EXPECT_TRUE(Player().lockerSource->isPlaying());
}

TEST_F(MusicTest, TheMusicVolumeSettingReachesTheMixerOnlyWhenItChanges) {
    // A setting present before the player starts is not a change, so 3 must survive the first
    // frames. The later 0.71 is one and replaces the mixer's value: -9 equals 0.71 * 100 - 80.
    GameManager().saveGame.musicVolume = 1;
    Load("LockerRoom");
    Step(3);
    float db = 0;
    mixer->GetFloat("MusicVolume", db);
    EXPECT_FLOAT_EQ(db, 3) << "the mixer keeps its own value";
    GameManager().saveGame.musicVolume = 0.71f;
    Step();
    mixer->GetFloat("MusicVolume", db);
    EXPECT_NEAR(db, -9, 1e-4f);
}

TEST_F(MusicTest, AScenesOwnMusicStopsWhileMusicIsOff) {
    for (const int music : {-1, 2}) {
        GameManager().saveGame.music = music;
        engine::GameObject& object = *engine::GameObject::Create("radio");
        auto& radio = object.AddComponent<engine::AudioSource>();
        radio.clip = engine::AudioClip::Silence("song", 10);
        // The radio already plays when the component is added, so music off has to stop a running
        // source. The song lasts ten seconds, far longer than the one frame run here, so it cannot
        // simply have ended.
        radio.Play();
        object.AddComponent<MuteMusic>();
        Step();
        EXPECT_EQ(radio.isPlaying(), music >= 0) << music;
        engine::DestroyImmediate(&object);
    }
}

}  // namespace
