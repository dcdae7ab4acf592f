/*
 * Checks the stadium screen, the score panel and their helpers by building them in code, writing
 * to the shared game state, stepping frames and reading back labels, active flags and the
 * requested scene. A frame lasts 1/72 s, so step counts stand for time: 72 steps are one second.
 * The jumbotron also changes the game, since it runs the clocks and ends the bonus round, while
 * the panel only displays what it finds. State has to be set before the step that is meant to show
 * it. The text and colour helpers are tested as plain functions, without the fixture.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/score_panel.h"
#include "game/presentation/team_colors.h"
#include "game/scenes/scene_loader.h"
#include "tests/game/game_fixture.h"

namespace {

// Despite the name, no parent is set: the object stands on its own in the scene.
engine::GameObject& Child(const char* name) { return *engine::GameObject::Create(name); }

engine::TextLabel& Label(const char* name) { return Child(name).AddComponent<engine::TextLabel>(); }

class JumboTronTest : public GameTest {
protected:

    // Fills in the objects the screen switches on and off before the caller steps a frame. A test
    // without this call has no running match clock.
    JumboTron& AddJumboTron() {
        auto& screen = Child("jumbotron");
        auto& jumbo = screen.AddComponent<JumboTron>();
        jumbo.breakEffect = &Child("break effect");
        jumbo.awardOverlay = &Child("award overlay");
        jumbo.underAwardOverlay = &Child("score panel");
        jumbo.jumboCamScreen = &Child("live screen");
        return jumbo;
    }

    // Fills in the references the panel writes to. `playClock` is left unset; the test that reads
    // it adds its own label.
    ScorePanel& AddScorePanel() {
        auto& panelObject = Child("panel");
        auto& panel = panelObject.AddComponent<ScorePanel>();
        panel.backgroundO = &panelObject.AddComponent<engine::Image>();
        panel.backgroundD = &Child("d").AddComponent<engine::Image>();
        panel.nameO = &Label("nameO");
        panel.nameD = &Label("nameD");
        panel.scoreO = &Label("scoreO");
        panel.scoreD = &Label("scoreD");
        panel.clock = &Label("clock");
        panel.downAndDist = &Label("downAndDist");
        panel.total = &Label("total");
        panel.record = &Label("record");
        panel.round = &Label("round");
        return panel;
    }

    // Runs frames until the scene loader has been asked for `scene`; the number of frames it
    // took, or -1.
    int FramesUntilScene(const std::string& scene, int maxFrames) {
        // Counting starts at 1 because the loader is looked at after the step, so a request made
        // in the first frame gives 1.
        for (int i = 1; i <= maxFrames; ++i) {
            Step();
            const SceneLoaderGlobals& loader = SceneLoaderStatics();
            // The loader holds the resolved scene name, so the expected name goes through the same
            // Resolve() before the two are compared.
            if (loader.activating && loader.sceneName == SceneLoader::Resolve(scene)) return i;
        }
        return -1;
    }
};

}  // namespace

TEST_F(JumboTronTest, RunsTheMatchClockOnlyWhileItExists) {
    auto& gm = GameManager();
    gm.state = PlayState::Snapped;
    gm.clockStopped = false;
    gm.timeLeft = 120;
    Step(72);
    EXPECT_FLOAT_EQ(gm.timeLeft, 120) << "no jumbotron, no clock";

    AddJumboTron();
    Step(72);
    // 72 frames take one second off the clock. The tolerance of 0.02 s leaves room for one frame
    // of 1/72 s, about 0.014 s.
    EXPECT_NEAR(gm.timeLeft, 119, 0.02f);
    gm.state = PlayState::Start;
    gm.playClock = 25;
    gm.clockStopped = true;
    // 36 frames are half a second: the play clock goes from 25 to 24.5 while the stopped match
    // clock keeps its value.
    Step(36);
    EXPECT_NEAR(gm.timeLeft, 119, 0.02f) << "stopped clock";
    EXPECT_NEAR(gm.playClock, 24.5f, 0.02f) << "the play clock runs before the snap";
}

TEST_F(JumboTronTest, AHundredPointsBreaksTheBoard) {
    JumboTron& jumbo = AddJumboTron();
    ScorePanel& panel = AddScorePanel();
    Step();
    EXPECT_EQ(panel.scoreO->text, "0");
    EXPECT_FALSE(jumbo.breakEffect->activeSelf());
    GameManager().SetScore(100);
    Step();
    EXPECT_EQ(panel.scoreO->text, "ER");
    EXPECT_TRUE(jumbo.breakEffect->activeSelf());
    std::string opponent = Conference().opponent().name;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold.
    for (char& c : opponent) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(panel.nameD->text, opponent);
    // Guards the check above: with a name already in capitals, it would pass even if the panel
    // changed nothing.
    EXPECT_NE(panel.nameD->text, Conference().opponent().name) << "names show in upper case";
    EXPECT_EQ(panel.round->text, "1st");
    EXPECT_TRUE(Errors().empty());
}

// The panel formats and writes a text only when what it shows changes: a text overwritten in
// between stays as it is until its own figure moves, and then only that text is written again.
TEST_F(JumboTronTest, ThePanelWritesATextOnlyWhenWhatItShowsChanges) {
    ScorePanel& panel = AddScorePanel();
    panel.scoreboard = true;
    panel.playClock = &Label("playClock");
    auto& gm = GameManager();
    gm.state = PlayState::Start;
    // Clocks show whole seconds rounded down, so 75.5 reads 1:15 and 25.5 reads 25. The distance
    // is 30 - 20 = 10.
    gm.timeLeft = 75.5f;
    gm.playClock = 25.5f;
    FieldPosition().z = 20;
    YardSticks().lineToGain = 30;
    YardSticks().down = 1;
    Step();
    const std::pair<const char*, engine::TextLabel*> texts[] = {
        {"scoreO", panel.scoreO.get()}, {"scoreD", panel.scoreD.get()},       {"total", panel.total.get()},
        {"record", panel.record.get()}, {"clock", panel.clock.get()},         {"playClock", panel.playClock.get()},
        {"downAndDist", panel.downAndDist.get()}};
    EXPECT_EQ(panel.clock->text, "1:15");
    EXPECT_EQ(panel.playClock->text, "25");
    EXPECT_EQ(panel.downAndDist->text, "1st & 10");
    EXPECT_EQ(panel.total->text, "Total: " + std::to_string(gm.totalScore));
    const auto overwriteAll = [&] {
        // The dash is a marker no figure produces, so a label that still shows it was not written
        // in the last step.
        for (const auto& [field, label] : texts) label->text = "-";
    };
    overwriteAll();
    // Moves that change no shown figure.
    gm.timeLeft = 75.1f;
    // 75.1 and 25.05 still round down to 75 and 25, and 30 - 20.4 = 9.6 rounds up to 10, so every
    // text stays the same. No jumbotron exists here, so the step does not move the match clock
    // either.
    gm.playClock = 25.05f;
    FieldPosition().z = 20.4f;
    Step();
    for (const auto& [field, label] : texts) EXPECT_EQ(label->text, "-") << field << " written again unchanged";

    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and reach the state through the
        // global accessors.
        void (*change)();
        const char* field;
        std::string shown;
    };
    // The rows build on each other and their order matters. "down" still measures from 20.4,
    // giving 10; "spot" keeps the second down and gives 30 - 23 = 7; "goal to go" then moves the
    // line to 100.
    const Case cases[] = {
        {"clock", [] { GameManager().timeLeft = 74.9f; }, "clock", "1:14"},
        {"play clock", [] { GameManager().playClock = 9.5f; }, "playClock", "09"},
        {"score", [] { GameManager().SetScore(7); }, "scoreO", "7"},
        {"score past a hundred", [] { GameManager().SetScore(120); }, "scoreO", "ER"},
        {"opponent's score", [] { GameManager().opponentScore = 3; }, "scoreD", "3"},
        {"total", [] { GameManager().totalScore = 12; }, "total", "Total: 12"},
        {"record", [] { GameManager().saveGame.highScore = 40; }, "record", "Record: 40"},
        {"down", [] { YardSticks().down = 2; }, "downAndDist", "2nd & 10"},
        {"spot", [] { FieldPosition().z = 23; }, "downAndDist", "2nd & 7"},
        {"goal to go", [] { YardSticks().lineToGain = 100; }, "downAndDist", "2nd & Goal"},
    };
    for (const Case& c : cases) {
        overwriteAll();
        c.change();
        Step();
        for (const auto& [field, label] : texts) {
            // Checks every label for every change: the named one has the new text and all the
            // others still carry the marker.
            EXPECT_EQ(label->text, std::string(field) == c.field ? c.shown : "-") << c.what << ": " << field;
        }
    }
    // A second score past a hundred still reads "ER": nothing to write.
    overwriteAll();
    // The score itself moves from 120 to 130, so this shows that the shown text is compared, not
    // the number behind it.
    gm.SetScore(130);
    Step();
    EXPECT_EQ(panel.scoreO->text, "-");
}

TEST_F(JumboTronTest, LiveCameraFollowsTheState) {
    JumboTron& jumbo = AddJumboTron();
    struct Case {
        PlayState state;
        bool shown;
    };
    // One screen goes through all the states in turn, so OpponentDrive after Award also checks
    // that the overlay goes away again.
    for (const Case c : {Case{PlayState::Start, false}, Case{PlayState::Snapped, true}, Case{PlayState::GameOver, true},
                         Case{PlayState::Award, false}, Case{PlayState::OpponentDrive, false}}) {
        GameManager().state = c.state;
        Step();
        ASSERT_TRUE(jumbo.jumboCamScreen);
        EXPECT_EQ(jumbo.jumboCamScreen->activeSelf(), c.shown) << PlayStateName(c.state);
        EXPECT_EQ(jumbo.awardOverlay->activeSelf(), c.state == PlayState::Award) << PlayStateName(c.state);
        EXPECT_EQ(jumbo.underAwardOverlay->activeSelf(), c.state != PlayState::Award)
            << PlayStateName(c.state) << ": the panel under the overlay is hidden while it shows";
    }
    GameManager().state = PlayState::BonusTime;
    // Time is left on the clock so that the bonus round does not end during these steps. This part
    // comes last because the live screen is removed for good, not merely hidden.
    GameManager().timeLeft = 30;
    Step(2);
    EXPECT_FALSE(jumbo.jumboCamScreen) << "bonus time removes the live screen";
}

TEST_F(JumboTronTest, TheBonusRoundEndsOnTimeAndLeadsToTheNextOpponentAfterAPause) {
    AddJumboTron();
    Conference().round = 2;
    auto& gm = GameManager();
    gm.state = PlayState::BonusTime;
    gm.clockStopped = false;
    gm.timeLeft = 0.5f;
    // The limit of 8 s leaves room beyond the 5.5 s expected, which is 36 frames of clock and 360
    // of pause.
    const int frames = FramesUntilScene("LoadScreen", 72 * 8);
    EXPECT_EQ(gm.state, PlayState::GameOver);
    EXPECT_EQ(Conference().round, 3);
    // 0.5 s of clock, then the 5 s pause.
    EXPECT_NEAR(frames / 72.0f, 5.5f, 0.05f);
}

TEST_F(JumboTronTest, SkipEndsTheBonusRoundAtOnce) {
    AddJumboTron();
    Step();
    auto& gm = GameManager();
    gm.state = PlayState::BonusTime;
    gm.clockStopped = false;
    gm.timeLeft = 0;
    // With the clock at 0 the round is over anyway; the flag cuts the 5 s pause, which alone would
    // take 360 frames. It is used up by the skip, so it cannot cut a later pause.
    JumboTronGlobals().skip = true;
    EXPECT_LE(FramesUntilScene("LoadScreen", 3), 2);
    EXPECT_FALSE(JumboTronGlobals().skip);
}

TEST_F(JumboTronTest, TheLastRoundLeadsToTheAwardCeremony) {
    AddJumboTron();
    // Rounds count from 0, so this is the last one. Ending it moves the round to ROUND_COUNT, one
    // past the last, and asks for the field instead of the loading screen.
    Conference().round = ConferenceRecord::ROUND_COUNT - 1;
    auto& gm = GameManager();
    gm.SetScore(20);
    gm.totalScore = 900;
    gm.state = PlayState::BonusTime;
    gm.timeLeft = 0;
    JumboTronGlobals().skip = true;
    // FramesUntilScene() gives -1 when the scene is never requested, which fails here before the
    // state is examined.
    ASSERT_GT(FramesUntilScene("Field", 3), 0);
    EXPECT_EQ(gm.state, PlayState::Award);
    // The match score is cleared for the ceremony, while the total of 900 is kept as the new
    // record.
    EXPECT_EQ(gm.score(), 0);
    EXPECT_EQ(gm.saveGame.highScore, 900);
    EXPECT_EQ(Conference().round, ConferenceRecord::ROUND_COUNT);
}

TEST(ScorePanelText, ClockAndDownAndDistance) {
    EXPECT_EQ(ScorePanel::ClockText(75), "1:15");
    // Under a minute the minutes digit gives way to a space, which keeps the text four characters
    // long. Fractions are dropped, so 0.4 s reads as zero.
    EXPECT_EQ(ScorePanel::ClockText(45), " :45");
    EXPECT_EQ(ScorePanel::ClockText(120), "2:00");
    EXPECT_EQ(ScorePanel::ClockText(0.4f), " :00");
    struct Case {
        int down;
        float lineToGain, ball;
        const char* text;
    };
    // Distance rounds up: 34.2 - 30 = 4.2 reads 5. The 55.55 row guards against float error, where
    // a difference a hair over 10 must not become 11. A line to gain at 100 reads Goal, and downs
    // outside 1 to 4 read as 1st.
    for (const Case c : {Case{1, 100, 95, "1st & Goal"}, Case{3, 34.2f, 30, "3rd & 5"}, Case{2, 30, 20, "2nd & 10"},
                         Case{4, 52, 50, "4th & 2"}, Case{1, 55.55f + 10, 55.55f, "1st & 10"},
                         Case{0, 30, 20, "1st & 10"}, Case{7, 30, 20, "1st & 10"}}) {
        EXPECT_EQ(ScorePanel::DownAndDistanceText(c.down, c.lineToGain, c.ball), c.text);
    }
    EXPECT_EQ(TextClock::Format(9, 5), "09:05");
}

TEST_F(JumboTronTest, ALerpedClockCountsDownAJumpAtSixtyClockSecondsASecond) {
    auto& panelObject = Child("panel");
    auto& panel = panelObject.AddComponent<ScorePanel>();
    panel.lerpClockTime = true;
    panel.clock = &Label("clock");
    GameManager().timeLeft = 100;
    // The first frame puts the shown time at 100, the starting point for the countdown below.
    Step();
    GameManager().timeLeft = 90;  // a safety's penalty
    Step(6);                      // 6/72 s: 5 clock seconds
    EXPECT_NEAR(panel.displayClockTime, 95, 0.01f);
    // At 60/72 of a clock second a frame, 7 frames could cover 5.83, but only 5 are left: the
    // display has to stop at 90 and not run past it.
    Step(7);
    EXPECT_FLOAT_EQ(panel.displayClockTime, 90);
    EXPECT_EQ(panel.clock->text, "1:30");
}

TEST_F(JumboTronTest, ScoreCounterRunsUpOverTheRoundNumberOfSeconds) {
    auto& counterObject = Child("counter");
    auto& label = counterObject.AddComponent<engine::TextLabel>();
    counterObject.AddComponent<ScoreCounter>();
    GameManager().totalScore = 400;
    Conference().round = 2;
    // In round 2 the count takes 2 s after a 1 s delay, so 2 s in it is half way, at 200. It moves
    // by about 2.8 a frame, and the tolerance of 6 allows for two frames.
    Step(72 * 2);  // 1 s delay, then half way
    EXPECT_NEAR(std::stoi(label.text), 200, 6);
    Step(72 * 2);
    EXPECT_EQ(label.text, "400");

    // Round 0 gives the count no duration. The label must read 0 at once, although the total is
    // still 400.
    Conference().round = 0;
    Step();
    EXPECT_EQ(label.text, "0");
}

TEST_F(JumboTronTest, PanelsShowOneOutcomeAndFallBackToTheDefault) {
    auto& events = Child("events").AddComponent<JumboEvents>();
    // Pointers to the references themselves, so that one list serves both to fill the panels in
    // and to inspect them later.
    engine::Ref<engine::GameObject>* panels[] = {
        &events.defaultAnim,   &events.touchdownAnim,  &events.safetyAnim,     &events.interceptionAnim,
        &events.turnOverAnim,  &events.fourthDownAnim, &events.sackAnim,       &events.incompleteAnim,
        &events.hotStreakAnim, &events.firstDownAnim,  &events.completionAnim, &events.youLoseAnim,
        &events.youWinAnim,    &events.bonusAnim};
    for (auto* panel : panels) *panel = &Child("panel");
    auto shown = [&] {
        int active = 0;
        engine::GameObject* which = nullptr;
        for (auto* panel : panels) {
            if ((*panel)->activeSelf()) {
                ++active;
                which = panel->get();
            }
        }
        // Null when no panel or more than one is active, so each comparison below also proves that
        // nothing else is showing.
        return active == 1 ? which : nullptr;
    };
    Step(2);
    EXPECT_EQ(shown(), events.defaultAnim.get());

    GameManager().SetScore(13);
    GameManager().opponentScore = 6;
    // The panel is checked straight after Raise(), with no step between: the handlers run inside
    // the call.
    Events().OnTouchdown.Raise();
    EXPECT_EQ(shown(), events.youWinAnim.get()) << "a winning touchdown in a league match";
    GameManager().exhibitionMode = true;
    Events().OnTouchdown.Raise();
    EXPECT_EQ(shown(), events.touchdownAnim.get());
    // 216 frames are 3 s, still inside the 3.333 s (240 frames) a panel stays up; 40 more make 256
    // and pass it.
    Step(72 * 3);
    EXPECT_EQ(shown(), events.touchdownAnim.get());
    Step(40);
    EXPECT_EQ(shown(), events.defaultAnim.get()) << "after 3.333 s";

    // No event is raised for this one: the panel follows from the play state alone.
    GameManager().state = PlayState::BonusTime;
    Step();
    EXPECT_EQ(shown(), events.bonusAnim.get());
}

TEST(ColorDiffTest, TellsTeamColoursApart) {
    struct Case {
        engine::Color a, b;
        bool differ;
    };
    // A red that differs by 0.2 counts as the same colour and one that differs by 0.6 does not, so
    // the limit lies between. The last row shows that alpha is ignored.
    for (const Case c : {Case{{1, 0, 0, 1}, {1, 0, 0, 1}, false}, Case{{1, 0, 0, 1}, {0.4f, 0, 0, 1}, true},
                         Case{{1, 0, 0, 1}, {0.8f, 0, 0, 1}, false}, Case{{1, 0, 0, 1}, {0, 0, 1, 1}, true},
                         Case{{1, 0, 0, 1}, {1, 0, 0, 0.5f}, false}}) {
        EXPECT_EQ(ColorDiff(c.a, c.b), c.differ) << c.a.r << " vs " << c.b.r;
    }
}

TEST_F(JumboTronTest, AFollowingCameraStaysOnItsLineAtZoomDistance) {
    auto& target = Child("ball");
    target.transform().SetPosition({0, 0, 50});
    auto& cameraObject = Child("cam");
    cameraObject.transform().SetPosition({0, 10, 0});
    auto& cam = cameraObject.AddComponent<JumboCam>();
    cam.trackTarget = &target.transform();
    Step(200);
    // The camera should stop 12 units from the target on the line back to where it started. The
    // direction (0, 10, -50) has length 50.99, which puts the camera at about (0, 2.35, 38.23).
    const engine::Vector3 expected = engine::Vector3{0, 0, 50} + 12.0f * engine::math::Normalized({0, 10, -50});
    EXPECT_NEAR(engine::math::Distance(cameraObject.transform().position(), expected), 0, 1e-3f);
    EXPECT_LT(engine::math::Angle(cameraObject.transform().forward(), engine::Vector3{0, 0, 50} - expected), 0.5f);
}

TEST_F(JumboTronTest, TheOpponentsPanelTakesItsSecondColourWhenItsFirstClashesWithThePlayers) {
    const Team& opponent = Conference().opponent();
    // The test needs an opponent whose own two colours can be told apart; otherwise the switch to
    // the second could not be seen.
    ASSERT_TRUE(ColorDiff(opponent.color, opponent.color2));
    struct Case {
        engine::Color primary, expectedD;
    };
    // Picks a player colour that does not clash: green, or magenta when the opponent's first
    // colour is too close to green.
    const engine::Color unlike =
        ColorDiff(opponent.color, {0, 1, 0, 1}) ? engine::Color{0, 1, 0, 1} : engine::Color{1, 0, 1, 1};
    for (const Case c : {Case{opponent.color, opponent.color2}, Case{unlike, opponent.color}}) {
        GameManager().SetPrimaryColor(c.primary);
        auto& panelObject = Child("panel");
        // Filled in while asleep, as a scene holds it, so it starts with everything it needs.
        panelObject.SetActive(false);
        auto& panel = panelObject.AddComponent<ScorePanel>();
        panel.backgroundO = &Child("o").AddComponent<engine::Image>();
        panel.backgroundD = &Child("d").AddComponent<engine::Image>();
        for (auto* label : {&panel.nameO, &panel.nameD, &panel.scoreO, &panel.scoreD, &panel.clock, &panel.downAndDist,
                            &panel.total, &panel.record, &panel.round}) {
            *label = &Label("label");
        }
        panelObject.SetActive(true);
        Step();
        EXPECT_EQ(panel.backgroundO->color, GameManager().primaryColor());
        EXPECT_EQ(panel.backgroundD->color, c.expectedD) << "primary " << c.primary.r << "," << c.primary.g;
        // Destroy() takes effect with the following step, so the old panel is gone before the next
        // case builds its own.
        engine::Destroy(&panelObject);
        Step();
    }
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
}
