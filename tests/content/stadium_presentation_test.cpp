/*
 * Loads the locker room and the fields, lets them run frame by frame and checks what the player
 * hears and sees there. Some tests act through the tracked hand, others set the shared records or
 * raise an event through the hub, then step some frames so the components can answer before
 * sources, animators and mixer values are read. The speech tests leave scenes aside: they drive
 * one cache file through writing, reading, damage and replacement, and forget the lines held in
 * memory before a call that has to go to the file. Most tests end by requiring an empty error log,
 * so a scene that looks right but logged an error still fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "content/field_scene.h"
#include "content/speech.h"
#include "content/voices.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/io/files.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/xr_device.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/interaction/hand.h"
#include "game/interaction/pickupable.h"
#include "game/play/football.h"
#include "engine/render/camera.h"
#include "game/presentation/ambient_switches.h"
#include "game/presentation/announcer.h"
#include "game/presentation/crowd.h"
#include "game/presentation/music.h"
#include "game/presentation/mustache.h"
#include "game/presentation/reactions.h"
#include "game/scenes/scene_loader.h"
#include "tests/content/locker_room_fixture.h"
#include "tests/support/scene_fixture.h"

namespace {

// Step counts frames, so durations below are written as multiples of this: FPS * 2 is two seconds
// of play.
constexpr int FPS = 72;

// The base for tests that load their scenes themselves, by name or built on the spot; the tests
// worked by hand in the locker room use LockerRoomTest instead.
class StadiumPresentationTest : public testing_support::SceneTest {
protected:
    // Reads a parameter of the game's mixer in decibels, where 0 is unchanged and -80 is silence.
    // The starting value of 1 matches none of the levels expected below, so a reading that was
    // never filled in can't pass for a real one.
    float Volume(const char* parameter = "GameVolume") const {
        float decibels = 1;
        GameAudio().mixer->GetFloat(parameter, decibels);
        return decibels;
    }
};

using LockerPresentationTest = testing_support::LockerRoomTest;

// Pressed by the player's hand: every track in turn, then off, then the first again.
TEST_F(LockerPresentationTest, ThePlayersHandCyclesTheTracksThenOffThenTheFirstAgain) {
    // The starting track comes from the new save, so the expected order below is counted from that
    // track and not from track 0.
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    Music* music = MusicStatics().self.get();
    ASSERT_NE(music, nullptr);
    engine::GameObject* box = engine::Find("Boombox");
    ASSERT_NE(box, nullptr);
    const auto& lights = box->GetComponent<Boombox>()->indicators;
    const int tracks = int(music->tracks.size());
    // One light for each track and a last one, at index `tracks`, for music off.
    ASSERT_EQ(int(lights.size()), tracks + 1);
    const int first = GameManager().saveGame.music;
    ASSERT_GE(first, 0);
    // One press more than there are tracks: the extra one is the stop at off, and the last press
    // lands on the first track again.
    for (int press = 1; press <= tracks + 1; ++press) {
        ASSERT_NO_FATAL_FAILURE(Press(*box));
        Step(kFps / 2);
        int expected = first + press;
        // Positions run from 0 to `tracks`, the last meaning off. With 3 tracks and first = 1, the
        // presses give 2, 3 (off, saved as -1), then 4 and 5, which wrap to 0 and 1.
        if (expected > tracks) expected -= tracks + 1;
        const int chosen = expected >= tracks ? -1 : expected;
        ASSERT_EQ(GameManager().saveGame.music, chosen) << "press " << press;
        const int lit = chosen < 0 ? tracks : chosen;
        // Checks the unlit lights as well, so a light left on from the press before is caught.
        for (int i = 0; i <= tracks; ++i) EXPECT_EQ(lights[std::size_t(i)]->activeSelf(), i == lit) << "light " << i;
        if (chosen < 0) {
            EXPECT_FALSE(music->lockerSource->isPlaying()) << "music off";
        } else {
            EXPECT_TRUE(music->lockerSource->isPlaying());
            EXPECT_EQ(music->lockerSource->clip, music->tracks[std::size_t(chosen)].lockerClip);
        }
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// Dragged by the player's hand, the voice knob lets the quarterback say a call in each voice it passes.
TEST_F(LockerPresentationTest, TheVoiceKnobSpeaksASampleInTheVoiceItReaches) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    engine::GameObject* knob = engine::Find("Voice Knob");
    ASSERT_NE(knob, nullptr);
    auto* mouth = engine::Find("Voice Sample")->GetComponent<Mouth>();
    auto* source = mouth->GetComponent<engine::AudioSource>();
    std::set<int> reached, heard;
    std::vector<engine::Vector3> path;
    // The path runs from one side to the other in steps of about a centimetre, in the space of the
    // knob's parent. The knob's own space would not do, since it moves with the knob as it is
    // dragged.
    for (float x = 0.25f; x >= -0.25f; x -= 0.01f) path.push_back(knob->transform().parent()->TransformPoint({x, 0.05f, -0.1f}));
    auto& right = xr().input(engine::xr::Side::Right);
    // The hand is at the knob for a few frames before the trigger closes, so that the grip takes
    // hold of the knob and the drag starts from there.
    ASSERT_NO_FATAL_FAILURE(RightHandAt(knob->transform().position()));
    Step(3);
    right.indexTrigger = 1;
    Step(2);
    for (const engine::Vector3& p : path) {
        ASSERT_NO_FATAL_FAILURE(RightHandAt(p));
        Step();
        // The saved voice is noted after each step, sound or no sound, so `reached` holds the
        // voices passed and `heard` can only be a subset of it.
        reached.insert(GameManager().saveGame.voice);
        if (!source->isPlaying()) continue;
        const Voice& voice = mouth->voices[std::size_t(GameManager().saveGame.voice)];
        // A sample may be the snap or one of the four audibles. Finding the source's clip in the
        // lists of the voice now saved shows that it belongs to this voice and is not left over
        // from the one before.
        for (const ClipList* list : {&voice.snapSounds, &voice.audible0Sounds, &voice.audible1Sounds,
                                     &voice.audible2Sounds, &voice.audible3Sounds}) {
            if (std::find(list->begin(), list->end(), source->clip) != list->end()) heard.insert(GameManager().saveGame.voice);
        }
    }
    right.indexTrigger = 0;
    Step(2);
    EXPECT_EQ(reached.size(), mouth->voices.size()) << "from one end of the track to the other";
    // Since `heard` is a subset, equality fails as soon as one voice was passed without its
    // sample.
    EXPECT_EQ(heard, reached) << "a sample in each voice it passed";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(StadiumPresentationTest, AFieldStaysDarkUntilFourCrowdSectionsHaveMerged) {
    GameManager().NewGame();
    ASSERT_TRUE(LoadFirstScene("Field"));
    // Frame numbers count from 1, and -1 means not seen yet; the loop ends on the first frame with
    // any light or after three seconds.
    int frames = 0, mergedAt = -1, lightAt = -1;
    while (frames < FPS * 3 && lightAt < 0) {
        Step();
        ++frames;
        // The merge is looked at before the fade, so a field that lights up in the very frame of
        // the fourth merge gets equal numbers and passes.
        if (mergedAt < 0 && CrowdCombiner::MergedCrowds() >= 4) mergedAt = frames;
        if (engine::xr::XrDevice::Get().fade().level() < 1.0f) lightAt = frames;
    }
    // Also fails when four sections never merged, as mergedAt is then still -1.
    ASSERT_GT(mergedAt, 1) << "the crowd takes some frames to merge";
    ASSERT_GT(lightAt, 0) << "the field shows in the end";
    EXPECT_GE(lightAt, mergedAt) << "not before the crowd";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(StadiumPresentationTest, ALockerRoomFadeOutReachesSilenceWhileTheCoachSpeaks) {
    ASSERT_TRUE(LoadFirstScene("LockerRoom"));
    Step(FPS * 2);
    ASSERT_NE(engine::FindObjectOfType<Mustache>(), nullptr) << "the coach's voice is in the room";
    // Thirty seconds outlast the rest of the test, about four at most, so the coach is still
    // speaking while the room fades out.
    Mustache::Speak(engine::AudioClip::Silence("a long talk", 30));
    Step(FPS);
    // The ducking has its own mixer parameter and leaves GameVolume at 0. That separation lets the
    // fade below bring GameVolume down to -80 while the ducking is still in force.
    EXPECT_NEAR(Volume(Mustache::DUCK_PARAMETER), -10, 0.1f) << "the game is turned down while he speaks";
    EXPECT_FLOAT_EQ(Volume(), 0);
    ActivateScene("LoadScreen");
    // Stops in the first frame in which another scene is active, so the level is read right where
    // the fade-out has ended.
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() != "LockerRoom"; }, FPS * 3));
    EXPECT_FLOAT_EQ(Volume(), -80) << "the fade-out ends in silence";
}

TEST_F(StadiumPresentationTest, SpeechIsSpokenOnceThenReadFromTheCacheAndABrokenCacheIsSpokenAgain) {
    // Lines kept in memory by an earlier test would otherwise answer the first call, and nothing
    // would be spoken.
    content::ForgetSpokenLines();
    const std::vector<std::string> lines{"Touchdown!", "First down!"};
    const content::SpeechVoice voice{"en+m3", 175, 50};
    const auto spoken = content::SpokenLines(voice, lines);
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_FALSE(content::LastSpeechReport().fromCache);
    EXPECT_GT(spoken[0]->length(), 0.3f);
    float peak = 0;
    for (float s : spoken[0]->samples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.05f) << "a voice, not silence";
    // The file name is built from the voice's three values, with the plus sign of "en+m3" turned
    // into an underscore.
    const std::filesystem::path file = dataDir() / "speech" / "en_m3_175_50.pcm";
    ASSERT_TRUE(std::filesystem::exists(file));

    content::ForgetSpokenLines();
    const auto again = content::SpokenLines(voice, lines);
    EXPECT_TRUE(content::LastSpeechReport().fromCache);
    // Compared exactly, not within a tolerance: going through the file must not change a single
    // sample.
    EXPECT_EQ(again[1]->samples(), spoken[1]->samples());

    // One way to spoil the cache file, with the name that a failed check prints.
    struct Damage {
        const char* what;
        std::function<void()> apply;
    };
    // Taken once while the file is whole; the cut to half its size is the first case, so it works
    // on that same file.
    const auto size = std::filesystem::file_size(file);
    // Each case starts from the good file that the one before it had rebuilt. The last one spoils
    // nothing as such: it has the same voice speak another line, which puts a valid file with the
    // wrong contents under the same name.
    for (const Damage& damage :
         {Damage{"cut short", [&] { std::filesystem::resize_file(file, size / 2); }},
          Damage{"garbage", [&] { std::ofstream(file, std::ios::binary) << "not a speech file at all"; }},
          Damage{"empty", [&] { std::ofstream(file, std::ios::binary).flush(); }},
          Damage{"missing", [&] { std::filesystem::remove(file); }},
          Damage{"other lines", [&] { content::SpokenLines(voice, {"Sacked!"}); }}}) {
        damage.apply();
        // Without this the lines in memory would hide the damage, and the file would not be looked
        // at.
        content::ForgetSpokenLines();
        const auto rebuilt = content::SpokenLines(voice, lines);
        EXPECT_FALSE(content::LastSpeechReport().fromCache) << damage.what;
        ASSERT_EQ(rebuilt.size(), 2u) << damage.what;
        // The length may differ by a tenth, as this checks that the same line was spoken again,
        // not that the two takes are identical.
        EXPECT_NEAR(rebuilt[0]->length(), spoken[0]->length(), 0.1f * spoken[0]->length()) << damage.what;
        // A second round from the file shows that the rebuilt speech was also written back, not
        // just returned.
        content::ForgetSpokenLines();
        content::SpokenLines(voice, lines);
        EXPECT_TRUE(content::LastSpeechReport().fromCache) << damage.what << ": the rebuilt file is read next time";
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(StadiumPresentationTest, ClipsReadFromTheCacheKeepTheirSamplesWhenTheFileIsReplacedBeforeTheyPlay) {
    content::ForgetSpokenLines();
    const std::vector<std::string> lines{"Sacked!", "Picked off!", "Incomplete."};
    const content::SpeechVoice voice{"en+m3", 175, 50};
    std::vector<std::vector<float>> spoken;
    // Copies of the samples as first spoken, to compare with after the file has changed.
    for (const auto& clip : content::SpokenLines(voice, lines)) spoken.push_back(clip->samples());
    const std::filesystem::path file = dataDir() / "speech" / "en_m3_175_50.pcm";
    // The whole file is kept so that the second half of the test can put it back after it was
    // replaced.
    const std::string bytes = *engine::io::ReadFile(file);

    // Read from the file, not yet played; then the file is replaced by one of other lines.
    content::ForgetSpokenLines();
    // The samples of these clips are deliberately not touched here: the point is that they are
    // first asked for after the file has been replaced.
    const auto cached = content::SpokenLines(voice, lines);
    ASSERT_TRUE(content::LastSpeechReport().fromCache);
    content::ForgetSpokenLines();
    // The same voice means the same file name, so this writes one line's speech over the three
    // that `cached` was read from.
    content::SpokenLines(voice, {"Touchdown!"});
    ASSERT_FALSE(content::LastSpeechReport().fromCache);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(cached[i]->frameCount(), int(spoken[i].size())) << lines[i];
        EXPECT_EQ(cached[i]->samples(), spoken[i]) << lines[i] << ": the samples of the file that was checked";
    }

    // A file cut short under a clip not yet played: the clip keeps its length and plays silence.
    ASSERT_TRUE(engine::io::ReplaceFileAtomically(file, bytes));
    // The original three lines are back in the file, and forgetting makes the next call read them
    // from there.
    content::ForgetSpokenLines();
    const auto cut = content::SpokenLines(voice, lines);
    ASSERT_TRUE(content::LastSpeechReport().fromCache);
    // Takes as many bytes off the end as the last clip has samples. That clip must then give zeros
    // throughout, at its full sample count, while the first one still gives its speech.
    std::filesystem::resize_file(file, bytes.size() - spoken.back().size());
    EXPECT_EQ(cut.back()->samples(), std::vector<float>(spoken.back().size(), 0.0f));
    EXPECT_EQ(cut.front()->samples(), spoken.front()) << "the lines still in the file are read";
}

TEST_F(StadiumPresentationTest, TwoSetsOfLinesInOneEspeakVoiceKeepTheirOwnCaches) {
    // The tutorial's coach and a quarterback of the voice knob both speak in "en+m7".
    const content::SpeechVoice coach{"en+m7", 160, 35}, quarterback{"en+m7", 170, 35};
    // The two voices differ in the second value alone, 160 against 170. If files were named after
    // the voice's name only, each set would overwrite the other and be spoken anew every time.
    const std::vector<std::string> coachLines{"Welcome, rookie."}, quarterbackLines{"Hut, hut!"};
    content::ForgetSpokenLines();
    content::SpokenLines(coach, coachLines);
    content::SpokenLines(quarterback, quarterbackLines);
    // The first run shows that both files survived the writing, the second that reading one set
    // does not push out the other.
    for (int run = 0; run < 2; ++run) {
        content::ForgetSpokenLines();
        content::SpokenLines(coach, coachLines);
        EXPECT_TRUE(content::LastSpeechReport().fromCache) << "coach, run " << run;
        content::SpokenLines(quarterback, quarterbackLines);
        EXPECT_TRUE(content::LastSpeechReport().fromCache) << "quarterback, run " << run;
    }
}

TEST_F(StadiumPresentationTest, EveryVoiceOfTheKnobSpeaks) {
    for (int v = 0; v < content::kQuarterbackVoices; ++v) {
        const auto clips = content::SpokenLines(content::QuarterbackVoice(v), {"Hut, hut!"});
        // The loudest sample tells a voice from a clip of silence, which would have a length too
        // but a peak of 0.
        float peak = 0;
        for (float s : clips[0]->samples()) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.05f) << content::QuarterbackVoice(v).name;
    }
    // A warning logged while speaking fails the test even if every clip was audible.
    EXPECT_TRUE(LogLines(engine::LogLevel::Warning).empty()) << LogLines(engine::LogLevel::Warning).front();
}

TEST_F(StadiumPresentationTest, TheFieldHasItsVoicesMusicAndPeopleWired) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bot})));
    Step(FPS);
    engine::GameObject* mouth = engine::Find("Mouth");
    ASSERT_NE(mouth, nullptr);
    EXPECT_EQ(mouth->GetComponent<Mouth>()->voices.size(), 8u);
    for (engine::GameObject* hand : engine::FindObjectsWithTag("Hand")) {
        EXPECT_EQ(hand->GetComponent<Hand>()->mouth.get(), mouth) << hand->name;
    }
    Music* music = MusicStatics().self.get();
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->tracks.size(), 10u);
    EXPECT_TRUE(music->fieldSource->isPlaying());
    // Equal lengths let the two layers loop together; with different ones they would drift apart
    // after the first round.
    EXPECT_EQ(music->fieldSource->clip->length(), music->fireSource->clip->length());
    EXPECT_LT(music->fireSource->volume, 0.01f);
    // After a hot streak: three completions in a row, and the ball on fire.
    GameManager().CompletionStreak = 3;
    // Both conditions are set by hand, then a second is stepped so the fire layer has time to fade
    // in.
    FootballStatics().onFire = true;
    Step(FPS);
    EXPECT_GT(music->fireSource->volume, 0.99f) << "the fire layer comes in with the streak";
    EXPECT_NEAR(music->fireSource->time(), music->fieldSource->time(), 1e-3f) << "in step with the field track";
    // The test resets the streak alone; that onFire goes out as well has to come from the game
    // itself.
    GameManager().CompletionStreak = 0;  // an incompletion puts it out
    Step(FPS);
    EXPECT_FALSE(FootballStatics().onFire);
    EXPECT_LT(music->fireSource->volume, 0.01f);
    for (const char* name : {"Mascot", "Coach", "Cheerleader 1", "Sideline Player 1", "Fan 1", "Announcer", "Crowd Noise"}) {
        EXPECT_NE(engine::Find(name), nullptr) << name;
    }
    EXPECT_TRUE(engine::Find("Murmur")->GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(LogLines(engine::LogLevel::Warning).empty()) << LogLines(engine::LogLevel::Warning).front();
}

// The trigger that snaps the ball from the pocket makes the quarterback call it in his chosen voice.
TEST_F(StadiumPresentationTest, TheSnapByHandIsCalledInTheChosenVoice) {
    GameManager().NewGame();
    // Set before the field loads, so it is in the save from the scene's first frame.
    GameManager().saveGame.voice = 5;
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    auto& right = xr().input(engine::xr::Side::Right);
    // The hand is tracked and held still while the field comes up, with the trigger open, so the
    // later pull is the first press the game sees.
    right.tracked = true;
    right.position = {0.3f, 1.4f, 0.1f};
    Step(FPS * 3);
    ASSERT_EQ(GameManager().state, PlayState::Start);
    auto* mouth = engine::Find("Mouth")->GetComponent<Mouth>();
    mouth->silentSnapFreq = -1;  // never the silent snap
    auto* source = mouth->GetComponent<engine::AudioSource>();
    // Silence before the pull makes sure that what plays afterwards is the call of this snap.
    ASSERT_FALSE(source->isPlaying());
    right.indexTrigger = 1;
    Step(2);
    ASSERT_EQ(GameManager().state, PlayState::Snapped);
    ASSERT_TRUE(source->isPlaying()) << "the snap is called";
    const auto& calls = mouth->voices[5].snapSounds;
    EXPECT_NE(std::find(calls.begin(), calls.end(), source->clip), calls.end()) << "in the chosen voice";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A play's stop raised through the hub, as the play cycle raises it: the people on the sideline, the
// fans, the crowd's noise and the announcer all answer on the real field.
TEST_F(StadiumPresentationTest, ThePlaysOutcomeIsAnsweredByTheSidelineTheCrowdAndTheAnnouncer) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    Step(FPS * 3);
    ASSERT_EQ(GameManager().state, PlayState::Start);
    auto stateOf = [](const char* name) {
        return engine::Find(name)->GetComponent<engine::Animator>()->currentStateName();
    };
    // The outcome and the announcer's list are pointers to members, so one loop body can set a
    // different flag and search a different list in each case.
    struct Case {
        bool EventsRecord::*outcome;
        const char* sideline;   // the state the sideline players and cheerleaders move into
        bool fansCheer;         // the front-row fans, the home side's at a home game
        const char* noise;      // the crowd noise's source that plays at full volume
        ClipList Announcer::*calls;
    };
    for (const Case& c : {Case{&EventsRecord::interception, "fight", false, "Boo", &Announcer::interceptionClips},
                          Case{&EventsRecord::touchdown, "itsgood", true, "Uproar", &Announcer::bigTouchdownClips}}) {
        SCOPED_TRACE(c.sideline);
        GameManager().state = PlayState::Start;
        Step(FPS * 2);  // the fans sit down while the next play is set up
        auto* fan = engine::Find("Fan 1")->GetComponent<engine::Animator>();
        ASSERT_FALSE(fan->GetBool("Cheering"));
        ASSERT_LT(Events().prevFieldPos, 70) << "a long touchdown, from the team's own half";
        auto* announcer = engine::Find("Announcer")->GetComponent<Announcer>();
        // Cuts off a call that may still be running, so the one found below answers this stop.
        announcer->GetComponent<engine::AudioSource>()->Stop();
        GameManager().state = PlayState::Caught;
        // The flag has to be set before PlayStop is raised, because the listeners read the outcome
        // when they are called. The member pointer binds as Events().*(c.outcome).
        Events().*c.outcome = true;
        Events().PlayStop();
        Step(3);
        EXPECT_EQ(stateOf("Sideline Player 1"), c.sideline);
        EXPECT_EQ(fan->GetBool("Cheering"), c.fansCheer);
        auto* noise = engine::Find(c.noise)->GetComponent<engine::AudioSource>();
        EXPECT_TRUE(noise->isPlaying());
        EXPECT_GT(noise->volume, 0.99f);
        EXPECT_TRUE(engine::Find("Whistle")->GetComponent<engine::AudioSource>()->isPlaying()) << "the play is blown dead";
        auto* call = announcer->GetComponent<engine::AudioSource>();
        ASSERT_TRUE(call->isPlaying());
        const ClipList& calls = (*announcer).*c.calls;
        EXPECT_NE(std::find(calls.begin(), calls.end(), call->clip), calls.end());
    }
    // Read after the loop, so this is the answer to the touchdown, the last case.
    EXPECT_EQ(stateOf("Cheerleader 1"), "jump");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(StadiumPresentationTest, BallsThrownAtTheCoachAndTheMascot) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bot})));
    Step(FPS);
    engine::GameObject* coach = engine::Find("Coach");
    auto* hit = coach->GetComponent<CoachHit>();
    ASSERT_EQ(hit->grunts.size(), 3u);
    // Throws a grabbable ball at the target; `watch` runs after every frame of its flight.
    auto throwAt = [&](engine::GameObject& target, const std::function<void()>& watch) {
        engine::GameObject& ball = *engine::GameObject::Create("Thrown");
        ball.tag = "Football";
        // The ball starts 3 units to the side and 1.2 up. At 15 units a second without gravity it
        // flies level and covers the 3 units in 0.2 seconds, about 14 of the 36 frames watched.
        ball.transform().SetPosition(target.transform().position() + engine::Vector3{3, 1.2f, 0});
        auto& body = ball.AddComponent<engine::Rigidbody>();
        body.SetUseGravity(false);
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.15f);
        ball.AddComponent<Pickupable>();
        StartObjects();
        // Freed and pushed after StartObjects, so that nothing the new components set up as they
        // start comes after the throw.
        body.SetIsKinematic(false);
        body.SetVelocity({-15, 0, 0});
        for (int frame = 0; frame < FPS / 2; ++frame) {
            Step();
            watch();
        }
        // The ball is removed, and a frame stepped, before the next throw, so it can't hit the
        // target twice.
        engine::Destroy(&ball);
        Step();
    };
    auto* mustache = hit->mustacheSource.get();
    std::vector<std::string> grunts;
    auto listen = [&] {
        for (const auto& clip : mustache->playingClips()) {
            // A grunt lasts many frames but is noted once: its name is added only when it differs
            // from the last entry or the source has stopped. The "|" added after each throw lets
            // the same name count again.
            if (grunts.empty() || grunts.back() != clip->name() || !mustache->isPlaying()) grunts.push_back(clip->name());
        }
    };
    for (int i = 0; i < 4; ++i) {
        throwAt(*coach, listen);
        Step(FPS);  // the grunt has ended
        grunts.push_back("|");
    }
    // Four throws with three grunts: they come in order, and the fourth throw starts over with the
    // first.
    EXPECT_EQ(grunts, (std::vector<std::string>{"Grunt 1", "|", "Grunt 2", "|", "Grunt 3", "|", "Grunt 1", "|"}));

    engine::GameObject* mascot = engine::Find("Mascot");
    std::set<std::string> states;
    // States are collected in every frame of the flight, as the mascot may have left "hit" again
    // by its end.
    throwAt(*mascot, [&] { states.insert(mascot->GetComponent<engine::Animator>()->currentStateName()); });
    EXPECT_TRUE(states.count("hit")) << "the mascot reels when the ball hits him";
    const auto& achievements = GameManager().saveGame.Achievements;
    EXPECT_EQ(std::count(achievements.begin(), achievements.end(), "IneligibleReceiver"), 1);
}

TEST_F(StadiumPresentationTest, ASlowRenderCameraDrawsItsFramesASecond) {
    RegisterScene("Studio", [] {
        engine::GameObject& cameraObject = *engine::GameObject::Create("slow camera");
        auto& camera = cameraObject.AddComponent<engine::Camera>();
        // The camera draws into a small texture, so its frames are separate from the player's
        // view.
        camera.targetTexture = std::make_shared<engine::Texture>("view", 8, 8);
        auto& pacer = engine::GameObject::Create("pacer")->AddComponent<rendercam>();
        pacer.renderCam = &camera;
        pacer.FPS = 5;
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("Studio"));
    auto* camera = engine::Find("slow camera")->GetComponent<engine::Camera>();
    auto* pacer = engine::Find("pacer")->GetComponent<rendercam>();
    int renders = 0;
    camera->AddRenderedListener(*pacer, [&](engine::Camera&) { ++renders; });
    const int before = renders;
    Step(FPS * 2);
    // Two seconds at 5 a second make 10, with one more or less depending on where the interval
    // falls; drawing every frame would make 144.
    EXPECT_NEAR(renders - before, 10, 1) << "five frames a second, not one a frame";
    EXPECT_FALSE(camera->enabled()) << "off between its frames";
}

}  // namespace
