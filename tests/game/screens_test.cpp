// The leaderboard and statistics screens, the tutorial's presenters, the gaze props and the device
// set-up, each on a small scene of its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/math/math.h"
#include "engine/render/material.h"
#include "engine/render/quality_settings.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/interaction/gaze.h"
#include "game/interaction/pickupable.h"
#include "game/platform/achievement_manager.h"
#include "game/platform/leaderboard.h"
#include "game/platform/leaderboard_screens.h"
#include "game/platform/platform_manager.h"
#include "game/presentation/mustache.h"
#include "game/presentation/tutorial_prompts.h"
#include "game/scenes/device_setup.h"
#include "tests/game/game_fixture.h"

namespace {

using engine::Vector3;

LeaderboardEntry Entry(int rank, std::uint64_t id, const char* name, std::int64_t score) {
    return {rank, {id, name}, score};
}

// The pointers are borrowed from components on the row's game objects, so a test can look at what
// the element wrote to each one.
struct Row {
    LeaderboardUIElement* element;
    engine::TextLabel* rank;
    engine::TextLabel* name;
    engine::TextLabel* score;
    engine::Image* image;
};

class LeaderboardScreenTest : public GameTest {
protected:
    // Builds a complete leaderboard row: the element and its background image on one object, and
    // three labels on child objects of their own.
    Row AddRow(int index, bool header = false) {
        engine::GameObject& object = *engine::GameObject::Create("Row");
        Row row{&object.AddComponent<LeaderboardUIElement>(), nullptr, nullptr, nullptr, &object.AddComponent<engine::Image>()};
        row.element->index = index;
        row.element->isHeader = header;
        // The loop takes the addresses of the pointers, so each new label is stored in the Row
        // itself and not in a copy.
        for (engine::TextLabel** label : {&row.rank, &row.name, &row.score})
            *label = &engine::GameObject::Create("Text", &object.transform())->AddComponent<engine::TextLabel>();
        row.element->rankText = row.rank;
        row.element->gamerTagText = row.name;
        row.element->scoreText = row.score;
        return row;
    }
};

TEST_F(LeaderboardScreenTest, RowsShowTheViewBlankThePastTheEndAndHighlightThePlayer) {
    PlatformIdentity().myID = 42;
    LeaderboardRecord& board = Leaderboard();
    // The list starts at rank 7 while the rows count from 0. A row's index therefore picks a
    // position in the list, and the number shown comes from the entry.
    board.localLeaderboard = {Entry(7, 1, "ann", 900), Entry(8, 42, "me", 850), Entry(9, 3, "cy", 12)};
    board.friendLeaderboard = {Entry(1, 42, "me", 850)};
    board.displayed = LeaderboardView::Local;
    std::vector<Row> rows;
    // Eight rows for three entries leave rows 3 to 7 without anything to show.
    for (int i = 0; i < 8; ++i) rows.push_back(AddRow(i));
    // The header has index 0 as well, so if it were treated as a normal row it would lose its
    // caption to "#7".
    const Row header = AddRow(0, true);
    header.rank->text = "RANK";
    Step();

    EXPECT_EQ(rows[0].rank->text, "#7");
    EXPECT_EQ(rows[0].name->text, "ann");
    EXPECT_EQ(rows[0].score->text, "900");
    EXPECT_EQ(rows[2].score->text, "12");
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(rows[i].rank->text, "") << i;
        EXPECT_EQ(rows[i].name->text, "") << i;
        EXPECT_EQ(rows[i].score->text, "") << i;
    }
    // The colours are read from the element, so the checks hold whatever palette it uses.
    const engine::Color primary = rows[0].element->primary, secondary = rows[0].element->secondary;
    EXPECT_EQ(rows[0].image->color, primary);
    EXPECT_EQ(rows[1].image->color, secondary) << "the player's own row";
    EXPECT_EQ(rows[2].image->color, primary);
    EXPECT_EQ(header.rank->text, "RANK") << "a header shows no entry";
    EXPECT_EQ(header.image->color, primary);

    // In the friends view the player's entry is the first row.
    board.displayed = LeaderboardView::Friends;
    Step();
    EXPECT_EQ(rows[0].image->color, secondary);
    EXPECT_EQ(rows[0].name->text, "me");
    // This row showed the player a moment ago. It has to lose both the text and the highlight, as
    // the friends list has a single entry.
    EXPECT_EQ(rows[1].image->color, primary);
    EXPECT_EQ(rows[1].name->text, "");
}

// A row drawn as a board paints its own copy of the material, and paints it again whenever the
// colour it should show or the material under it changes.
TEST_F(LeaderboardScreenTest, ABoardRowKeepsItsOwnMaterialInTheRowsColour) {
    PlatformIdentity().myID = 42;
    LeaderboardRecord& board = Leaderboard();
    board.localLeaderboard = {Entry(1, 1, "ann", 900)};
    board.displayed = LeaderboardView::Local;
    engine::GameObject& object = *engine::GameObject::Create("Board row");
    auto& element = object.AddComponent<LeaderboardUIElement>();
    auto& mesh = object.AddComponent<engine::MeshRenderer>();
    const auto shared = std::make_shared<engine::Material>("Board");
    mesh.SetSharedMaterial(shared);
    // Remembered before the first step, to show later that painting the row did not reach the
    // material other boards may use.
    const engine::Color white = shared->color();
    Step();
    const engine::Color primary = element.primary, secondary = element.secondary;
    // Asserted, because the checks below would otherwise be reading and changing the shared
    // material.
    ASSERT_NE(mesh.sharedMaterial(), shared) << "the row paints a copy of its own";
    EXPECT_EQ(mesh.sharedMaterial()->color(), primary);
    EXPECT_EQ(shared->color(), white);

    mesh.sharedMaterial()->SetColor({0, 1, 0, 1});
    Step();
    EXPECT_EQ(mesh.sharedMaterial()->color(), primary) << "a colour set from outside is painted over";

    // The same row now holds the entry of player 42, so its colour has to change although neither
    // the mesh nor the material did.
    board.localLeaderboard = {Entry(1, 42, "me", 950)};
    Step();
    EXPECT_EQ(mesh.sharedMaterial()->color(), secondary) << "the player's own row";

    // The new material is shared too, and the row has to notice the swap although the colour it
    // wants is the same as before.
    mesh.SetSharedMaterial(std::make_shared<engine::Material>("Other board"));
    Step();
    EXPECT_EQ(mesh.sharedMaterial()->color(), secondary) << "a material swapped in takes the colour too";
    EXPECT_EQ(shared->color(), white);
}

TEST_F(LeaderboardScreenTest, TheSlideshowCyclesAroundThePlayerFriendsTopAndCoversTheScreenOffline) {
    engine::GameObject& screen = *engine::GameObject::Create("Screen");
    engine::GameObject& offline = *engine::GameObject::Create("Offline", &screen.transform());
    // The panel starts hidden, so that seeing it active is the work of the slideshow.
    offline.SetActive(false);
    auto& slideshow = screen.AddComponent<LeaderboardScreenSlideshow>();
    slideshow.offlineScreen = &offline;
    LeaderboardRecord& board = Leaderboard();
    board.leaderboardInitialized = false;
    Step();
    EXPECT_TRUE(offline.activeSelf()) << "no answer yet: the offline panel covers the screen";
    EXPECT_EQ(board.displayed, LeaderboardView::Local) << "the first view shown is index 1";

    board.leaderboardInitialized = true;
    std::vector<LeaderboardView> seen;
    const float start = engine::Time::time;
    // 15.5 seconds leave room for exactly three changes of view, enough to see the cycle come back
    // to where it began.
    while (engine::Time::time - start < 15.5f) {
        Step();
        // Notes a view when it differs from the last one, which turns hundreds of steps into the
        // order of the slides.
        if (seen.empty() || seen.back() != board.displayed) seen.push_back(board.displayed);
    }
    EXPECT_FALSE(offline.activeSelf());
    const std::vector<LeaderboardView> expected{LeaderboardView::Local, LeaderboardView::Friends, LeaderboardView::Global,
                                                LeaderboardView::Local};
    EXPECT_EQ(seen, expected);

    board.leaderboardInitialized = false;
    Step();
    EXPECT_TRUE(offline.activeSelf()) << "the panel comes back when the board is gone";
}

TEST_F(LeaderboardScreenTest, StatDisplayersShowTheirStatisticAndFollowItOnlyWithActiveUpdates) {
    SaveGame& save = GameManager().saveGame;
    save.passAttempts = 0;
    save.passesCompleted = 0;
    struct Case {
        bool activeUpdates;
        const char* atStart;
        const char* after;
    };
    // 7 completions in 9 attempts are 77.77...%, shown as 77.8%. Without attempts the text is "0",
    // with no division by zero. The displayer without active updates keeps its first text.
    for (const Case c : {Case{true, "0", "77.8%"}, Case{false, "0", "0"}}) {
        // The case before left 9 and 7 behind, and each displayer has to start from zero again.
        save.passAttempts = 0;
        save.passesCompleted = 0;
        engine::GameObject& object = *engine::GameObject::Create("Stat");
        auto& text = object.AddComponent<engine::TextLabel>();
        auto& shown = object.AddComponent<StatDisplayer>();
        shown.displayedStat = Stat::CompletionPercentage;
        shown.activeUpdates = c.activeUpdates;
        Step();
        EXPECT_EQ(text.text, c.atStart);
        save.passAttempts = 9;
        save.passesCompleted = 7;
        Step();
        EXPECT_EQ(text.text, c.after) << "activeUpdates " << c.activeUpdates;
        engine::Destroy(&object);
        // The destroyed object is gone once a frame has ended, so it cannot take part in the next
        // case.
        Step();
    }
}

class TutorialPromptTest : public GameTest {
protected:
    // Builds one tutorial stage with a hidden prompt below it. The presenter is returned, and the
    // prompt comes back through the last parameter for the test to watch.
    TutorialStage& AddStage(int stage, bool repeats, float duration, engine::GameObject** prompt) {
        engine::GameObject& object = *engine::GameObject::Create("Stage");
        *prompt = engine::GameObject::Create("Prompt", &object.transform());
        (*prompt)->SetActive(false);
        auto& presenter = object.AddComponent<TutorialStage>();
        presenter.stage = stage;
        presenter.repeats = repeats;
        presenter.duration = duration;
        // 480 samples at 48000 per second make a silent clip of 10 milliseconds, far shorter than
        // any stage used here.
        presenter.soundClip = std::make_shared<engine::AudioClip>("line", std::vector<float>(480), 48000, 1);
        presenter.objects.push_back(*prompt);
        return presenter;
    }
};

TEST_F(TutorialPromptTest, ATimedStageShowsItsPromptSpeaksAndAdvancesAfterItsDuration) {
    // The stage is set before the first step, so that the presenter for stage 4 finds its turn
    // already there.
    Tutorial().SetStage(4);
    engine::GameObject* prompt = nullptr;
    engine::GameObject* other = nullptr;
    AddStage(4, false, 2, &prompt);
    // The second stage repeats, so it does not move the tutorial on while the first one is being
    // checked.
    AddStage(5, true, 2, &other);
    Step();
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_FALSE(other->activeSelf());
    EXPECT_TRUE(MustacheStatics().startSpeaking) << "the coach was asked to speak";
    const float start = engine::Time::time;
    // Steps for at most 3 seconds at 72 steps a second. The loop sits in a lambda so that reaching
    // stage 5 and running out of time give one result to assert.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 72 * 3; ++i) {
            Step();
            if (Tutorial().stage() == 5) return true;
        }
        return false;
    }());
    EXPECT_NEAR(engine::Time::time - start, 2, 0.05f);
    // The stage changed during the last step; one more lets both presenters react to it.
    Step();
    EXPECT_FALSE(prompt->activeSelf()) << "a stage's prompt goes when the stage has passed";
    EXPECT_TRUE(other->activeSelf());
    EXPECT_NE(ReadSave().find("<tutorialStage>5</tutorialStage>"), std::string::npos) << "saved at once";
}

TEST_F(TutorialPromptTest, ARepeatingStageSpeaksAgainEveryDurationAndNeverAdvancesByItself) {
    Tutorial().SetStage(3);
    engine::GameObject* prompt = nullptr;
    AddStage(3, true, 1, &prompt);
    int spoken = 0;
    // 370 steps are a little over 5 seconds. With a duration of 1 the line is due at 0, 1, 2, 3, 4
    // and 5 seconds, which makes 6.
    for (int i = 0; i < 72 * 5 + 10; ++i) {
        // Cleared before each step, so that a request is counted in the step that made it and not
        // again afterwards.
        MustacheStatics().startSpeaking = false;
        Step();
        spoken += MustacheStatics().startSpeaking ? 1 : 0;
    }
    EXPECT_EQ(spoken, 6) << "once at first, then every second";
    EXPECT_EQ(Tutorial().stage(), 3);
    EXPECT_TRUE(prompt->activeSelf());
}

// Completing the tutorial moves the stage from 16 to 17, the value the save file uses for a
// finished one. Practice mode must not hold back this achievement.
TEST_F(TutorialPromptTest, NextStageFromSixteenCompletesAndUnlocksMadeVarsityInPractice) {
    GameManager().practiceMode = true;
    Tutorial().SetStage(16);
    Tutorial().NextStage();
    Pump(3);
    EXPECT_TRUE(Tutorial().complete());
    EXPECT_TRUE(AchievementManager::IsUnlocked("MadeVarsity"));
    EXPECT_NE(ReadSave().find("<tutorialStage>17</tutorialStage>"), std::string::npos);
}

TEST_F(TutorialPromptTest, TheRestartButtonSkipsAnUnfinishedTutorialAndRestartsAFinishedOne) {
    engine::GameObject& object = *engine::GameObject::Create("Restart");
    auto& button = object.AddComponent<TutorialRestart>();
    struct Case {
        int before;
        int after;
        bool silenced;
    };
    // A finished tutorial (17) goes back to 0 and the coach may go on speaking. An unfinished one,
    // even the unstarted -1, jumps to 17, and the coach is told to stop.
    for (const Case c : {Case{17, 0, false}, Case{5, 17, true}, Case{-1, 17, true}}) {
        Tutorial().SetStage(c.before);
        MustacheStatics().stopSpeaking = false;
        button.OnClick();
        EXPECT_EQ(Tutorial().stage(), c.after) << "from " << c.before;
        EXPECT_EQ(MustacheStatics().stopSpeaking, c.silenced) << "from " << c.before;
        // The click saves the new stage at once, so it is in the file before any further step.
        EXPECT_NE(ReadSave().find("<tutorialStage>" + std::to_string(c.after) + "</tutorialStage>"), std::string::npos);
    }
}

TEST_F(TutorialPromptTest, TheNotebookTurnsItsPagesRoundAgain) {
    engine::GameObject& object = *engine::GameObject::Create("Notebook");
    engine::GameObject& pages = *engine::GameObject::Create("Pages", &object.transform());
    std::vector<engine::GameObject*> page;
    for (int i = 0; i < 3; ++i) {
        page.push_back(engine::GameObject::Create("Page", &pages.transform()));
        // All pages start hidden, so the first one visible after the step was shown by the
        // notebook.
        page.back()->SetActive(false);
    }
    auto& tips = object.AddComponent<NotebookTips>();
    tips.tipsContainer = &pages.transform();
    Step();
    std::vector<int> shown;
    // The visible page is noted before each click, so four rounds record the first page and the
    // result of three clicks: 0, 1, 2 and round to 0.
    for (int click = 0; click < 4; ++click) {
        int visible = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (page[i]->activeSelf()) visible = i, ++count;
        // Guards against an old page staying up beside the new one, which the recorded index alone
        // would not show.
        EXPECT_EQ(count, 1);
        shown.push_back(visible);
        tips.OnClick();
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0}));
}

class GazeTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::GameObject& camera = *engine::GameObject::Create("Camera");
        // The hint test hands OnLookingAt no camera, so the tag marks which one is the main view.
        // AnimateOnLookAt is given its head directly.
        camera.tag = "MainCamera";
        cam = &camera.transform();
    }
    // Turns the camera so the object at (0, 0, 2) is `degrees` off its view.
    void LookAway(float degrees) { cam->SetRotation(engine::math::AngleAxis(degrees, {0, 1, 0})); }
    // Borrowed from the camera object, which SetUp creates anew for each test.
    engine::Transform* cam = nullptr;
};

TEST_F(GazeTest, TheHintFadesWithHowDirectlyTheObjectIsLookedAtAndHidesWhileHeld) {
    engine::GameObject& object = *engine::GameObject::Create("Prop");
    object.transform().SetPosition({0, 0, 2});
    auto& picture = engine::GameObject::Create("Hint", &object.transform())->AddComponent<engine::SpriteRenderer>();
    picture.color = {1, 0.5f, 0.25f, 1};
    auto& sound = object.AddComponent<engine::AudioSource>();
    sound.clip = std::make_shared<engine::AudioClip>("hum", std::vector<float>(48000), 48000, 1);
    // A looping clip does not run out, so isPlaying() changes because of the gaze and not because
    // the one-second sound ended.
    sound.loop = true;
    auto& look = object.AddComponent<OnLookingAt>();
    look.lookingAtVisual = &picture;
    look.lookingAtAudio = &sound;
    LookAway(90);
    Step();
    EXPECT_EQ(picture.color.a, 0) << "transparent from the start";
    EXPECT_EQ(picture.color.r, 1) << "colour kept";

    struct Case {
        float degrees;
        float strength;
        bool shown;
    };
    // The strength rises from 0 at a cosine of 0.9 to 1 at a cosine of 1, as (cos - 0.9) / 0.1. A
    // cosine of 0.95, about 18.2 degrees, therefore gives 0.5.
    const float at95 = engine::math::kRad2Deg * std::acos(0.95f);
    // The extra hundredth of a degree puts the angle just outside the edge at about 25.84 degrees,
    // so rounding cannot tip the case.
    const float at90 = engine::math::kRad2Deg * std::acos(0.9f) + 0.01f;
    for (const Case c : {Case{0, 1, true}, Case{at95, 0.5f, true}, Case{at90, 0, false}, Case{10, 0.0f, true}}) {
        LookAway(c.degrees);
        Step();
        // The strength listed for 10 degrees is not used. It is worked out here instead: the
        // cosine is about 0.985, which gives roughly 0.85.
        const float expected = c.degrees == 10 ? (std::cos(10 * engine::math::kDeg2Rad) - 0.9f) / 0.1f : c.strength;
        EXPECT_NEAR(picture.color.a, expected, 1e-3f) << c.degrees;
        EXPECT_EQ(look.isLookingAtVisual, c.shown) << c.degrees;
        EXPECT_EQ(sound.isPlaying(), c.shown) << c.degrees;
        if (c.shown) {
            EXPECT_NEAR(sound.volume, expected, 1e-3f) << c.degrees;
        }
    }

    // Held, the hint goes at once even when looked at straight; let go, the gaze counts again.
    auto& pickup = object.AddComponent<Pickupable>();
    engine::GameObject& hand = *engine::GameObject::Create("Hand");
    // The new Pickupable gets a step of its own before the hint is tied to it.
    Step();
    look.pickupable = &pickup;
    LookAway(0);
    // An actor makes the object count as held, and clearing it below lets go again.
    pickup.actor = &hand.transform();
    Step();
    EXPECT_EQ(picture.color.a, 0);
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_FALSE(look.isHearingAudio);
    pickup.actor = nullptr;
    Step();
    EXPECT_NEAR(picture.color.a, 1, 1e-3f);
    EXPECT_TRUE(sound.isPlaying());
}

TEST_F(GazeTest, LookedAtIsOnInsideTheConeOnly) {
    engine::GameObject& object = *engine::GameObject::Create("Trophy");
    object.transform().SetPosition({0, 0, 2});
    auto& animator = object.AddComponent<engine::Animator>();
    auto& look = object.AddComponent<AnimateOnLookAt>();
    look.animator = &animator;
    look.head = cam;
    // The edge at 20 degrees belongs to the outside: 19.9 still turns the flag on and 20.0 does
    // not. The order also makes the flag go off after it has been on.
    for (const auto& [degrees, on] : std::vector<std::pair<float, bool>>{{0, true}, {19.9f, true}, {20.0f, false}, {-45, false}}) {
        LookAway(degrees);
        Step();
        EXPECT_EQ(animator.GetBool(AnimateOnLookAt::LOOKED_AT), on) << degrees;
    }
}

class DeviceSetupTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::QualitySettings::ResetForTesting();
        // The physics step and the quality level are global, so they are saved or reset here and
        // put back in TearDown. Otherwise a test's settings would leak into the ones after it.
        savedStep = engine::Time::fixedDeltaTime;
    }
    void TearDown() override {
        engine::Time::fixedDeltaTime = savedStep;
        engine::Time::timeScale = 1;
        engine::QualitySettings::ResetForTesting();
        GameTest::TearDown();
    }
    float savedStep = 0.02f;
};

TEST_F(DeviceSetupTest, TheHeadsetChoosesItsQualityLevelAndLogsWhatItFound) {
    struct Case {
        const char* processor;
        int width;
        int level;  // -1: left as it was
        const char* prefix;
    };
    // An ARM64 processor leads to a level by screen width: 2880 gives level 0 and 3664 gives level
    // 1. The x86_64 case has the width of the first one, so it shows that the processor is looked
    // at too.
    for (const Case c : {Case{"ARM64 SOC", 2880, 0, "Quest Quality Setting."}, Case{"ARM64 SOC", 3664, 1, "Quest2 Quality Setting."},
                         Case{"x86_64", 2880, -1, nullptr}}) {
        // 3 is not a level any case expects to be chosen, so a level left alone can be told from
        // one that was set.
        engine::QualitySettings::SetQualityLevel(3);
        engine::xr::DeviceInfo info = engine::xr::ScriptedXr::DefaultInfo();
        info.processorType = c.processor;
        info.systemMemorySize = 5888;
        info.eyeTextureWidth = 1440;
        info.eyeTextureHeight = 1584;
        engine::xr::ScriptedXr device(info);
        engine::NullRenderDevice screen({c.width, 1600, 72});
        log.clear();
        // SetPlatform does its work while it is being added, so the scripted device and screen
        // have to exist before this line and no step is needed.
        engine::GameObject::Create("Setup")->AddComponent<SetPlatform>();
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.level < 0 ? 3 : c.level) << c.processor << c.width;
        std::vector<std::string> lines;
        // Other information may be logged too, so the lines about quality are picked out before
        // their text and order are compared.
        for (const auto& line : LogLines(engine::LogLevel::Info))
            if (line.find("Quality Setting") != std::string::npos) lines.push_back(line);
        if (!c.prefix) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        const std::string p = c.prefix;
        const std::vector<std::string> expected{p + " Memory size: 5888",       p + " Processor type: ARM64 SOC",
                                                p + " Screen Resolution: " + std::to_string(c.width) + " x 1600 @ 72Hz",
                                                p + " XR Resolution Width: 1440", p + " XR Resolution Height: 1584",
                                                p + " XR Resolution Scale: 1.000000", p + " XR Device Name: ScriptedXr"};
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(DeviceSetupTest, QualityDependentObjectsGoOrSwapWhenTheyWake) {
    struct Case {
        int level;
        bool lowKept, quest1Kept;
        bool firstShown, secondShown;
    };
    // At level 0 both unloaders remove their objects, at level 1 only the low-settings one does,
    // and from level 2 both stay. The offense pair swaps between levels 0 and 1, and at level 2
    // both are left showing.
    for (const Case c : {Case{0, false, false, true, false}, Case{1, false, true, false, true}, Case{2, true, true, true, true}}) {
        engine::QualitySettings::SetQualityLevel(c.level);
        // Weak handles: an unloaded object is gone by the end of the frame, not just marked.
        const engine::Ref<engine::GameObject> low = engine::GameObject::Create("Low");
        low->AddComponent<LowSettingsUnload>();
        const engine::Ref<engine::GameObject> quest1 = engine::GameObject::Create("Quest1");
        quest1->AddComponent<Quest1Unload>();
        engine::GameObject* first = engine::GameObject::Create("Quest1 Offense");
        engine::GameObject* second = engine::GameObject::Create("Quest2 Offense");
        engine::GameObject& lodObject = *engine::GameObject::Create("LOD");
        auto& lod = lodObject.AddComponent<QuestPlayersLOD>();
        lod.Quest1Offense = first;
        lod.Quest2Offense = second;
        // The two objects are assigned after the component was added, so Awake is called by hand
        // to make the swap with both in place.
        lod.Awake();
        // The frame has to end before the weak handles can tell a removed object from a kept one.
        Step();
        EXPECT_EQ(bool(low), c.lowKept) << c.level;
        EXPECT_EQ(bool(quest1), c.quest1Kept) << c.level;
        EXPECT_EQ(first->activeSelf(), c.firstShown) << c.level;
        EXPECT_EQ(second->activeSelf(), c.secondShown) << c.level;
    }
}

TEST_F(DeviceSetupTest, ThePhysicsStepFollowsTheHeadsetType) {
    // Types without an entry of their own get 0.0125, including 0, -1 and direct neighbours of
    // listed ones such as 9 and 4100. A change to a range check would show there.
    const std::vector<std::pair<int, float>> cases{{1, 0.0167f},    {6, 0.0167f},    {7, 0.0138f},  {8, 0.0138f},
                                                   {4096, 0.0111f}, {4099, 0.0111f}, {4100, 0.0125f}, {9, 0.0125f},
                                                   {0, 0.0125f},    {4101, 0.0125f}, {-1, 0.0125f}};
    for (const auto& [type, step] : cases) {
        engine::xr::DeviceInfo info = engine::xr::ScriptedXr::DefaultInfo();
        info.headsetType = type;
        engine::xr::ScriptedXr device(info);
        engine::GameObject::Create("Step")->AddComponent<XRDeviceTimeStep>();
        EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime, step) << type;
    }
}

TEST_F(DeviceSetupTest, SlowMotionHalvesTimeAtOnceAndComesBackOverASecond) {
    // Deliberately not the fixture's starting value, so the check at the end can tell a restored
    // step from a fixed default.
    engine::Time::fixedDeltaTime = 0.0138f;
    engine::GameObject& object = *engine::GameObject::Create("Time");
    auto& time = object.AddComponent<TimeManager>();
    Step();
    time.DoSlowmotion();
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);
    // Half speed comes with a physics step of 0.01, set in the same call and not at the next
    // frame.
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime, 0.01f);
    // Measured in unscaled time, since scaled time is itself slowed while the recovery runs.
    const float start = engine::Time::unscaledTime;
    while (engine::Time::timeScale < 1 && engine::Time::unscaledTime - start < 3) Step();
    EXPECT_NEAR(engine::Time::unscaledTime - start, 1, 0.03f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime, 0.0138f) << "the step before the slowdown is back";
}

TEST(ScreenShotPathTest, NamedByTheLocalDateAndTime) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    // Months count from 0 in std::tm, so 2 is March. With the day 4 this tells the order in the
    // name apart: 04-03 is day first, then month.
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 5;
    when.tm_min = 6;
    when.tm_sec = 7;
    // -1 leaves it to mktime to find out whether daylight saving applies, so 05:06:07 stays the
    // same local time in any time zone the test runs in.
    when.tm_isdst = -1;
    EXPECT_EQ(ScreenShot::PathFor(std::mktime(&when)), "Assets/Screenshots/Screenshot_04-03-2026-05-06-07.png");
}

}  // namespace
