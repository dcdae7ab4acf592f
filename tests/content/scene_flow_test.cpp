/*
 * Drives scene changes one frame at a time and checks where they lead, how view and volume fade
 * meanwhile, and what outlives the old scene. A test sets the game records first, since the
 * league, round and state in them decide which scene a request resolves to, then loads a scene,
 * requests a change and steps until the active scene differs. Requests pass through static loader
 * state, with a separate set for the title, so several tests check flags there as well as the
 * scene reached. Some tests run on small registered scenes that record their builds, others on the
 * game's real ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/render/text_label.h"
#include "engine/core/time.h"
#include "engine/xr/scripted_xr.h"
#include "engine/xr/xr_device.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_manager.h"
#include "game/presentation/jumbotron.h"
#include "game/scenes/scene_flow.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"

namespace {

// Turns seconds into frames for Step and StepUntil: FPS * 3 is 216 frames or three seconds, FPS /
// 2 is 36 frames or half a second.
constexpr int FPS = 72;

// Adds three tiny scenes and a volume reading to the shared scene fixture. The registered builders
// capture this, so they may run only while the test object lives.
class SceneFlowTest : public testing_support::SceneTest {
protected:
    // Test scenes: "From" holds a loader set up by `setUp`; "To" and "Other" count their builds.
    void RegisterFlowScenes(std::function<void(SceneLoader&)> setUp) {
        // autoActivate is switched off before setUp runs, so From stays put unless a test turns it
        // on again, as the automatic and timed loader tests do. setUp is captured by value because
        // the builder runs long after RegisterFlowScenes has returned.
        RegisterScene("From", [this, setUp] {
            auto& loader = engine::GameObject::Create("Scene Loader")->AddComponent<SceneLoader>();
            loader.autoActivate = false;
            setUp(loader);
        });
        // Both scenes get a loader of their own that does not lead on, so a test that arrives in
        // one stays there and builds shows exactly the changes it asked for.
        for (const char* name : {"To", "Other"})
            RegisterScene(name, [this, name] {
                builds.push_back(name);
                engine::GameObject::Create("Scene Loader")->AddComponent<SceneLoader>().autoActivate = false;
            });
    }

    // Reads the mixer's level in decibels, where 0 is full volume and -80 is the silence these
    // tests expect. The starting value 1 matches none of the expected levels, so a read that fills
    // in nothing makes the checks fail.
    float Volume() const {
        float decibels = 1;
        GameAudio().mixer->GetFloat("GameVolume", decibels);
        return decibels;
    }

    std::vector<std::string> builds;
};

// --- names ------------------------------------------------------------------------------------------

TEST_F(SceneFlowTest, RequestsResolveByLeagueRoundAndState) {
    // One request with the league, round and state it is made in, and the scene name it must
    // resolve to. award picks PlayState::Award, otherwise the state is Start.
    struct Case {
        const char* requested;
        int league;
        int round;
        bool award;
        std::string loaded;
    };
    // The team has to be fixed before home is built, because the player's own field takes its name
    // from that team. With team 0, round 1 is played at teams[2], which is why away1 uses that
    // entry.
    GameManager().saveGame.team = 0;
    const std::string home = "Field" + Conference().teams[0].name;
    const std::string away1 = "Field" + Conference().teams[2].name;
    // A resolved name is a field followed by a league word. League 4 in round 1 gives "Field", the
    // name of teams[2], then "Pros"; rounds 2, 4 and 6 replace the team's field with a bonus
    // stadium or the bowl. An award overrides the round, so round 6 goes home instead of to the
    // bowl. Practice, loading screen and locker room keep their names whatever the league.
    const Case cases[] = {
        {"Field", 1, 0, false, home},
        {"Field", 0, 0, false, home + "Dummies"},
        {"Field", 4, 1, false, away1 + "Pros"},
        {"Field", 2, 2, false, "FieldBonusStadium1Bruisers"},
        {"Field", 3, 4, false, "FieldBonusStadium2Amazons"},
        {"Field", 7, 6, false, "FieldChampBowlAmerican"},
        {"Field", 5, 5, true, home + "Bonus"},  // the award ceremony is on the player's own field
        {"Field", 1, 6, true, home},
        {"Field", 99, 0, false, home},  // no league of that number: no word
        {"FieldPlayTest", 6, 3, false, "FieldPlayTestNational"},
        {"FieldExhibitionGame", 1, 0, false, "FieldExhibitionGame"},
        {"FieldExhibitionGame", 0, 0, false, "FieldExhibitionGameDummies"},
        {"FieldPractice", 0, 0, false, "FieldPractice"},
        {"FieldPractice", 4, 3, false, "FieldPractice"},
        {"FieldPracticeQBChallenge", 2, 0, false, "FieldPracticeQBChallenge"},
        {"LoadScreen", 3, 2, false, "LoadScreen"},
        {"LockerRoom", 0, 5, true, "LockerRoom"},
    };
    for (const Case& c : cases) {
        GameManager().saveGame.leagueType = c.league;
        Conference().round = c.round;
        GameManager().state = c.award ? PlayState::Award : PlayState::Start;
        const std::string resolved = SceneLoader::Resolve(c.requested);
        EXPECT_EQ(resolved, c.loaded) << c.requested << " in league " << c.league << ", round " << c.round;
        // Matching the table is not enough: the name must also be registered, or the request would
        // end in the locker room instead.
        EXPECT_TRUE(engine().scenes().Has(resolved)) << resolved << " is no scene";
    }
}

TEST_F(SceneFlowTest, TheTitleResolvesTheFieldWithoutTheLeagueWord) {
    // League 0 adds "Dummies" to a field resolved by SceneLoader, so a league word slipping into
    // the title's name would show here.
    GameManager().saveGame.leagueType = 0;
    SceneLoaderTitle::Activate("Field");
    EXPECT_EQ(SceneLoaderTitleStatics().sceneName, Conference().fieldName());
    EXPECT_TRUE(SceneLoaderTitleStatics().activating);
    EXPECT_FALSE(SceneLoaderStatics().activating) << "the title's flags are its own";
}

// --- one change per request ---------------------------------------------------------------------------

TEST_F(SceneFlowTest, TwoRequestsMakeOneFadeOutAndLoadTheNameGivenLast) {
    RegisterFlowScenes([](SceneLoader&) {});
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    // Lets From's own fade-in finish first, so that doneFading turning false below can only come
    // from the new request.
    Step(FPS * 3);
    ASSERT_TRUE(SceneLoader::doneFading());
    // Starts the change; the later requests only replace its target. The names go Other, To,
    // Other, To, so To must win although Other was asked for first and again during the fade.
    ActivateScene("Other");
    Step();
    ActivateScene("To");
    EXPECT_FALSE(SceneLoader::doneFading()) << "a change under way is no faded-in scene";
    Step(FPS / 2);
    EXPECT_TRUE(engine::xr::XrDevice::Get().fade().isFading()) << "the view fades out";
    ActivateScene("Other");  // during the fade-out: only the name changes
    ActivateScene("To");
    // Waits for any scene other than From, not for To, so a wrong target is reported by name in
    // the next check instead of as a timeout.
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() != "From"; }, FPS * 2));
    EXPECT_EQ(engine().scenes().activeSceneName(), "To");
    EXPECT_EQ(builds, (std::vector<std::string>{"To"}));
    // Three more seconds would give a leftover request time to build a second scene; builds must
    // still hold the single To.
    Step(FPS * 3);
    EXPECT_EQ(builds, (std::vector<std::string>{"To"}));
}

TEST_F(SceneFlowTest, AnAutomaticLoaderStartsItsChangeOnItsFirstFrame) {
    RegisterFlowScenes([](SceneLoader& loader) {
        loader.scene = "To";
        loader.autoActivate = true;
        loader.autoActivateTime = 0;
    });
    // Loads through the engine directly, so that the one Step below is the loader's first frame
    // and a wait time of 0 has to take effect in it.
    ASSERT_TRUE(engine().scenes().LoadScene("From"));
    Step();  // the loader's first frame
    EXPECT_TRUE(SceneLoaderStatics().activating);
    EXPECT_TRUE(engine::FindObjectOfType<SceneLoader>()->activated);
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "To"; }, FPS * 2));
}

TEST_F(SceneFlowTest, ATimedLoaderWaitsItsTime) {
    RegisterFlowScenes([](SceneLoader& loader) {
        loader.scene = "To";
        loader.autoActivate = true;
        loader.autoActivateTime = 2;
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    // Two seconds are 144 frames. The flag is checked after 140 and again after 148, which leaves
    // four frames on either side for start-up and rounding.
    Step(FPS * 2 - 4);
    EXPECT_FALSE(SceneLoaderStatics().activating);
    Step(8);
    EXPECT_TRUE(SceneLoaderStatics().activating);
}

TEST_F(SceneFlowTest, APreloadIsReadyAtFullProgressAndLoadsItsOwnScene) {
    RegisterFlowScenes([](SceneLoader& loader) {
        loader.scene = "To";
        loader.preload = true;
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    // With preload set the target is loaded in the background within these two frames, yet nothing
    // becomes active: progress reads 1 while From is still the scene a second later.
    Step(2);
    EXPECT_FLOAT_EQ(SceneLoader::LoadPercentage(), 1.0f);
    Step(FPS);
    EXPECT_EQ(engine().scenes().activeSceneName(), "From") << "held back until the change";
    ActivateScene("Other");  // a preloaded loader's target was fixed when it started
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() != "From"; }, FPS * 2));
    EXPECT_EQ(engine().scenes().activeSceneName(), "To");
}

TEST_F(SceneFlowTest, AnUnknownSceneLeadsToTheLockerRoomWithOneLine) {
    RegisterFlowScenes([](SceneLoader&) {});
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    ActivateScene("Nowhere");
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "LockerRoom"; }, FPS * 2));
    // Asserted, not just expected, because the next line reads Errors()[0] and would go out of
    // bounds on an empty list.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("Nowhere"), std::string::npos) << Errors()[0];
}

// --- fades --------------------------------------------------------------------------------------------

TEST_F(SceneFlowTest, AFieldIsDarkUntilItsFadeInAndThenPlayable) {
    // A new game fixes the round and state first, since "Field" resolves through them.
    GameManager().NewGame();
    ASSERT_TRUE(LoadFirstScene("Field"));
    Step();
    EXPECT_EQ(engine::xr::XrDevice::Get().fade().level(), 1.0f) << "dark on the first frame";
    EXPECT_FALSE(SceneFadeDone());
    ASSERT_TRUE(StepUntil([] { return SceneFadeDone(); }, FPS * 3));
    EXPECT_EQ(engine::xr::XrDevice::Get().fade().level(), 0.0f);
    EXPECT_GE(engine::Time::time, 1.0f) << "the view fades in over 1 s";
}

TEST_F(SceneFlowTest, VolumeFadesEndInSilenceAndAtFullVolume) {
    RegisterFlowScenes([](SceneLoader&) {});
    // Starts from silence so that the fade-in has a full range to climb and reaching 0 proves that
    // it ran.
    GameAudio().mixer->SetFloat("GameVolume", -80);
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    Step(FPS * 2);
    EXPECT_FLOAT_EQ(Volume(), 0.0f) << "the fade-in ends at full volume";
    ActivateScene("To");
    // 38 frames, just over half a second into the fade-out; the level must by then have dropped
    // past -40, half of the way down to -80.
    Step(FPS / 2 + 2);
    EXPECT_LT(Volume(), -40.0f);
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "To"; }, FPS * 2));
    // Read in the very frame To becomes active, since To has a loader too, and its fade-in would
    // raise the level again on further steps.
    EXPECT_FLOAT_EQ(Volume(), -80.0f) << "the fade-out ends in silence";
}

TEST_F(SceneFlowTest, AVolumeAlreadyNearFullIsLeftAsItIs) {
    RegisterFlowScenes([](SceneLoader&) {});
    // Half a decibel below full. The exact comparison a second later shows that no fade ran,
    // whereas a fade-in from -80 ends at 0.
    GameAudio().mixer->SetFloat("GameVolume", -0.5f);
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    Step(FPS);
    EXPECT_FLOAT_EQ(Volume(), -0.5f);
}

// --- the title ----------------------------------------------------------------------------------------

TEST_F(SceneFlowTest, TheTitleTriggerCountsOnlyAFreshPullOnceLoaded) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("Title"));
    auto* loader = engine::FindObjectOfType<SceneLoaderTitle>();
    ASSERT_NE(loader, nullptr);
    // Without this the title would lead on by itself, and activating would prove nothing about the
    // trigger.
    loader->autoActivate = false;
    // A reference to the live scripted input: each assignment below is what the loader sees from
    // the next step on.
    auto& trigger = xr().input(engine::xr::Side::Right).indexTrigger;
    trigger = 0.9f;  // held from before the load was ready
    Step(FPS / 4);
    // Makes sure the pull really began before the load was complete; otherwise the check further
    // down would test something else.
    EXPECT_LT(SceneLoaderTitle::LoadPercentage(), 1.0f);
    ASSERT_TRUE(StepUntil([] { return SceneLoaderTitle::LoadPercentage() >= 1; }, FPS * 3));
    Step(FPS / 4);
    EXPECT_FALSE(SceneLoaderTitleStatics().activating) << "a pull made before the load counts for nothing";
    // Going from 0.9 to 0.75 and back is no new pull, because the trigger has to fall below the
    // lower threshold to count as released. 0.5 is low enough, so the 0.9 after it starts the
    // change within a single frame.
    trigger = 0.75f;  // between the thresholds: still held
    Step(3);
    trigger = 0.9f;
    Step(3);
    EXPECT_FALSE(SceneLoaderTitleStatics().activating);
    trigger = 0.5f;
    Step(3);
    trigger = 0.9f;
    Step();
    EXPECT_TRUE(SceneLoaderTitleStatics().activating);
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "LockerRoom"; }, FPS * 2));
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list. The other tests ending in this line rely on the same thing.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(SceneFlowTest, TheTitleLeadsOnByItselfAndItsFadeLeavesTheFieldsFlag) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("Title"));
    // Only the title's own doneFading may turn true here; code waiting on SceneLoader's flag must
    // not take the title's fade for a field that is ready to play.
    ASSERT_TRUE(StepUntil([] { return SceneLoaderTitleStatics().doneFading; }, FPS * 3));
    EXPECT_FALSE(SceneLoader::doneFading());
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "LockerRoom"; }, FPS * 12));
}

// --- what outlives a scene ----------------------------------------------------------------------------

TEST_F(SceneFlowTest, ThePlatformBootstrapOfTheFirstSceneLivesThroughEveryChange) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("Title"));
    // Keeps hold of the first scene's instance, so each later scene can be checked for that same
    // object and not merely for some platform manager.
    const engine::Ref<PlatformManager> first = PlatformIdentity().instance;
    ASSERT_TRUE(first);
    for (const char* next : {"LockerRoom", "LoadScreen", "Field"}) {
        SCOPED_TRACE(next);
        GameManager().NewGame();
        ActivateScene(next);
        // Field becomes a team's field name, so the wait compares with the resolved name. NewGame
        // has already run in this pass, which keeps round and state the same for the request and
        // for this call.
        const std::string resolved = SceneLoader::Resolve(next);
        ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == resolved; }, FPS * 12));
        Step(2);
        EXPECT_EQ(PlatformIdentity().instance, first);
        int platforms = 0;
        // Destroyed objects can still be in the engine's list, so they are skipped; otherwise a
        // duplicate that has already been removed would be counted.
        for (const auto& object : engine().objects())
            if (!object->destroyed() && object->GetComponent<PlatformManager>()) ++platforms;
        EXPECT_EQ(platforms, 1);
    }
    EXPECT_NE(PlatformIdentity().myID, 0u) << "signed in on the local store";
    EXPECT_TRUE(Leaderboard().IsInitialized()) << "the three views were fetched";

    // What a match does on the field reaches the store and the save game.
    GameManager().totalScore = 777;
    // Posts the 777 as the new best. The steps that follow give the store's answers frames to
    // arrive before anything is read back, and the board is then fetched anew, since the views
    // fetched at sign-in predate this score.
    GameManager().UpdateHighScore();
    AchievementManager::Unlock("GotTheW");
    Step(3);
    EXPECT_TRUE(AchievementManager::IsUnlocked("GotTheW"));
    EXPECT_EQ(Leaderboard().currentUserHighScore, 777);
    Leaderboard().GetLeaderboardResults();
    Step(3);
    ASSERT_FALSE(Leaderboard().globalLeaderboard.empty());
    EXPECT_EQ(Leaderboard().globalLeaderboard.front().score, 777) << "the board holds the posted best";
}

// --- small scene-flow components ------------------------------------------------------------------------

TEST_F(SceneFlowTest, ThePauseButtonShowsTheControlsWhileHeld) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
    engine::GameObject *display = nullptr, *words = nullptr;
    // Walks the whole object list, which includes inactive objects; the display is inactive at
    // this point.
    for (const auto& object : engine().objects()) {
        if (object->name == "ControlDisplay") display = object.get();
        if (object->name == "Controls Text") words = object.get();
    }
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->activeSelf());
    // Escape opens this menu in the window too: each control names the key or button that stands in for it.
    ASSERT_NE(words, nullptr);
    const std::string& text = words->GetComponent<engine::TextLabel>()->text;
    for (const char* key : {"left button", "right button", "arrows", "W A S D", "Escape"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in:\n" << text;
    engine::ScriptedInput pause;
    // The input keeps using this local object, as the later Set calls show, so it must be removed
    // before the test returns. Only EXPECT is used in between, because a failing ASSERT would
    // return early and leave the source registered.
    engine::Input::AddSource(pause);
    pause.Set("Pause", true);
    Step();
    EXPECT_TRUE(display->activeSelf());
    pause.Set("Pause", false);
    Step();
    EXPECT_FALSE(display->activeSelf());
    engine::Input::RemoveSource(pause);
}

TEST_F(SceneFlowTest, PersistentObjectsAndSkipAndNewGame) {
    // These objects are built beside From's loader. Kept must survive the change to To, while New
    // Game resets the score as the scene starts.
    RegisterFlowScenes([](SceneLoader&) {
        engine::GameObject::Create("Kept")->AddComponent<Persistent>();
        engine::GameObject::Create("New Game")->AddComponent<NewGame>();
    });
    // A score other than zero beforehand, so that reading 0 after the load proves the reset.
    GameManager().SetScore(30);
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    EXPECT_EQ(GameManager().score(), 0) << "the scene began a new game";
    ActivateScene("To");
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "To"; }, FPS * 2));
    EXPECT_NE(engine::Find("Kept"), nullptr);

    GameManager().timeLeft = 20;
    // OnClick is called directly and no frame is stepped, so the time left and the skip flag must
    // be set by the click itself.
    engine::GameObject::Create("Skip")->AddComponent<SkipButton>().OnClick();
    EXPECT_EQ(GameManager().timeLeft, 0);
    EXPECT_TRUE(JumboTronGlobals().skip);
}

}  // namespace

namespace {

TEST_F(SceneFlowTest, TheLoadingScreenBeginsTheNextLeagueMatchButNotASeriesGame) {
    for (const bool series : {false, true}) {
        SCOPED_TRACE(series ? "a series game" : "a league match");
        // Set again in each pass, as are state, time left and mode, so the second pass does not
        // depend on what the first one left behind.
        Conference().round = 4;
        GameManagerRecord& gm = GameManager();
        gm.state = PlayState::GameOver;
        // A league match arrives with its clock run out and gets a fresh 120. A series game
        // arrives with 1200 already set, and the loading screen must leave that alone.
        gm.timeLeft = series ? 1200 : 0;
        gm.exhibitionMode = series;
        ASSERT_TRUE(LoadFirstScene("LoadScreen"));
        Step();
        EXPECT_EQ(gm.exhibitionMode, series);
        if (!series) {
            EXPECT_EQ(gm.state, PlayState::Start);
            EXPECT_EQ(gm.timeLeft, 120);
            EXPECT_EQ(gm.opponentScore, 13) << "round 4's opponent starts at 13";
        } else {
            EXPECT_EQ(gm.timeLeft, 1200);
        }
        // Resolved only after the loading screen's first frame, because that frame may change the
        // state the name depends on. No request is made: the loading screen has to lead on by
        // itself.
        const std::string field = SceneLoader::Resolve("Field");
        ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == field; }, FPS * 6));
    }
}

}  // namespace

namespace {

// Every scene a request can lead to builds without an error and holds the one loader that fades
// it in and out, so no change ever strands the player in a scene that cannot be left.
TEST_F(SceneFlowTest, EveryRegisteredSceneHasOneLoader) {
    for (const content::SceneEntry& entry : content::SceneTable()) {
        SCOPED_TRACE(entry.name);
        // Done before each load, so every scene is reached from the same round and state and its
        // name resolves the same way in the check below.
        GameManager().NewGame();
        ASSERT_TRUE(LoadFirstScene(entry.name));
        // A single frame, so that a loader which leads on by itself has not yet left the scene
        // being examined.
        Step();
        int loaders = 0;
        // Looks up the base class, so loaders of different derived types are added together, and
        // counts components rather than objects, so two loaders on one object would give 2.
        for (const auto& object : engine().objects())
            if (!object->destroyed()) loaders += static_cast<int>(object->GetComponents<SceneLoaderBase>().size());
        EXPECT_EQ(loaders, 1);
        EXPECT_EQ(engine().scenes().activeSceneName(), SceneLoader::Resolve(entry.name));
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace

namespace {

// The same way taken again (a run started over in the same process, as the sim's next match is)
// goes just as the first time.
TEST_F(SceneFlowTest, TheSameChangeWorksEveryTime) {
    RegisterFlowScenes([](SceneLoader&) {});
    // The loader's flags are static and outlast a scene, so a change still marked as under way
    // after the first pass would block or misdirect the second.
    for (int time = 0; time < 3; ++time) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(LoadFirstScene("From"));
        Step(FPS * 2);
        ActivateScene("To");
        ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "To"; }, FPS * 3));
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace

namespace {

// The bonus round's skip button waits at the right hand; pressed, the round ends and the next
// opponent's loading screen follows without the pause.
TEST_F(SceneFlowTest, TheSkipButtonEndsTheBonusRoundFromTheHand) {
    GameManager().NewGame();
    ASSERT_TRUE(LoadFirstScene("Field"));
    ASSERT_TRUE(StepUntil([] { return SceneFadeDone(); }, FPS * 4));
    engine::GameObject* button = nullptr;
    // The button is found while it is still inactive, and the pointer is kept to watch it appear
    // once the bonus round begins.
    for (const auto& object : engine().objects())
        if (object->name == "Skip Button") button = object.get();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->activeInHierarchy()) << "no skipping a match";

    GameManagerRecord& gm = GameManager();
    // Puts the match straight into a running bonus round; the button reacts to the state in the
    // next few frames.
    gm.state = PlayState::BonusTime;
    gm.timeLeft = 30;
    gm.clockStopped = false;
    Step(3);
    ASSERT_TRUE(button->activeInHierarchy());
    auto& hand = xr().input(engine::xr::Side::Right);
    hand.tracked = true;
    // Places the tracked right hand at the waiting button. The hand gets five frames there before
    // the trigger is pulled, so the pull comes with the button already at hand.
    hand.position = {0.45f, 1.15f, 0.45f};
    Step(5);
    hand.indexTrigger = 1;
    Step(2);
    EXPECT_TRUE(SceneLoaderStatics().activating);
    EXPECT_EQ(SceneLoaderStatics().sceneName, "LoadScreen");
    // A range instead of exactly 0, because the clock is running and the two frames after the pull
    // may still take a little off: 2 / 72 is about 0.03 s. Starting from 30, anything within a
    // second of 0 means the round was ended.
    EXPECT_GT(gm.timeLeft, -1.0f);
    EXPECT_LT(gm.timeLeft, 1.0f);
}

}  // namespace

namespace {

// A control that loads ahead (BeginLoad) and an animation event that starts the change
// (LoadSceneEvent) lead to the loader's own scene, built once.
TEST_F(SceneFlowTest, ABegunLoadAndALoadSceneEventLeadToTheLoadersScene) {
    // From's loader neither activates by itself nor preloads, so progress stays at 0 until
    // BeginLoad is called.
    RegisterFlowScenes([](SceneLoader& loader) {
        loader.scene = "To";
        engine::GameObject::Create("Event")->AddComponent<LoadSceneEvent>();
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("From"));
    EXPECT_EQ(SceneLoader::LoadPercentage(), 0.0f);
    SceneLoader::BeginLoad();
    Step();
    EXPECT_FLOAT_EQ(SceneLoader::LoadPercentage(), 1.0f);
    // A full second with the load complete shows that loading ahead alone never changes the scene;
    // it takes the event's LoadNextScene.
    Step(FPS);
    EXPECT_EQ(engine().scenes().activeSceneName(), "From");
    engine::FindObjectOfType<LoadSceneEvent>()->LoadNextScene();
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "To"; }, FPS * 2));
    // Time for a second build to show itself: the scene loaded ahead must be the one activated,
    // not built again.
    Step(FPS);
    EXPECT_EQ(builds, (std::vector<std::string>{"To"}));
}

}  // namespace
