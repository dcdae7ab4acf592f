// Exhibition games as a player meets them on the real scenes: kicks at the far posts, the
// opponent's drive shown on the field, the delay of game, the switch and button in the locker room,
// a single game's end and the twenty-minute series to its award.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/desktop_xr.h"
#include "engine/xr/scripted_xr.h"
#include "game/ai/opponent_offense.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/exhibition_mode.h"
#include "game/modes/conference.h"
#include "game/modes/drills.h"
#include "game/platform/achievement_manager.h"
#include "game/scenes/scene_loader.h"
#include "tests/content/locker_room_fixture.h"

namespace {

// Drives exhibition games and the field-goal drill through their real scenes by writing values
// into the shared GameManager record and then stepping frames until the state, score or active
// scene answers. Waits are frame budgets at 72 frames to the second, so FPS * 3 allows three
// seconds. Tests start either straight on a field or in the locker room, and let the scene fade in
// before they act on it. Helpers that assert are wrapped in ASSERT_NO_FATAL_FAILURE, because a
// fatal assertion leaves just the helper and the test would otherwise run on.
constexpr int FPS = 72;
using engine::Vector3;
using engine::xr::Side;

class ExhibitionTest : public testing_support::LockerRoomTest {
protected:
    // An exhibition game under way on its field, the ball on yard line z.
    void OnTheField(float z) {
        // The record is filled in before the scene loads, so whatever starts up with the field
        // finds the score, the clocks and the ball's position already set.
        GameManagerRecord& gm = GameManager();
        gm.practiceMode = gm.exhibitionMode = true;
        gm.state = PlayState::Start;
        gm.timeLeft = 600;
        gm.playClock = 25;
        gm.SetScore(0);
        gm.opponentScore = 0;
        // The ball is placed before the new first down, since FirstDown is given no position of
        // its own.
        FieldPosition().ResetPosition(z);
        YardSticks().FirstDown();
        // The scene is looked up through GetSceneName, and tests that compare Active() with this
        // field must use the same lookup.
        ASSERT_NO_FATAL_FAILURE(LoadScene(SceneLoader::GetSceneName("FieldExhibitionGame")));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 10)) << "the field fades in";
    }

    // The kicked ball in flight from `from` at `velocity`.
    static void Kick(const Vector3& from, const Vector3& velocity) {
        GameManagerRecord& gm = GameManager();
        gm.fieldGoalTry = true;
        // Thrown marks the ball as in flight; the kick test takes the leaving of this state as the
        // moment the kick is decided.
        gm.state = PlayState::Thrown;
        engine::GameObject* ball = engine::FindWithTag("Football");
        ASSERT_NE(ball, nullptr);
        // The ball is detached before it is placed, so that no parent's movement carries it along
        // during the flight.
        ball->transform().SetParent(nullptr, true);
        ball->transform().SetPosition(from);
        auto* body = ball->GetComponent<engine::Rigidbody>();
        // The body stops being kinematic before it gets its velocity, because physics does not fly
        // a kinematic body.
        body->SetIsKinematic(false);
        body->SetDetectCollisions(true);
        body->SetVelocity(velocity);
    }

    static bool Shown(const char* name) {
        const engine::GameObject* object = engine::Find(name);
        // A missing object counts as not shown, so a false result does not tell an inactive object
        // from an absent one.
        return object && object->activeInHierarchy();
    }
};

TEST_F(ExhibitionTest, AKickSplittingThePostsScoresAndShowsTheBannerOneOffAPostDoesNot) {
    struct Case {
        const char* what;
        Vector3 from, velocity;
        bool good;
    };
    // No kick has sideways velocity, so the starting x is also the x at the posts: 2.6 passes
    // inside the upright that 3.083 strikes, and -4.5 misses on the left.
    const Case cases[] = {
        {"through the middle", {0, 5, 100}, {0, 3, 15}, true},
        {"inside the right upright", {2.6f, 5, 100}, {0, 3, 15}, true},
        {"off the right upright", {3.083f, 6, 104}, {0, 0.5f, 15}, false},
        {"under the crossbar", {0, 2.2f, 104}, {0, 0.2f, 15}, false},
        {"wide left", {-4.5f, 6, 104}, {0, 0.5f, 15}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The field is set up afresh for each kick, which puts the score back to 0; the expected
        // score is therefore 3 or 0 and does not add up over the cases.
        ASSERT_NO_FATAL_FAILURE(OnTheField(70));
        ASSERT_FALSE(Shown("Kick Good Banner"));
        ASSERT_NO_FATAL_FAILURE(Kick(c.from, c.velocity));
        ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, FPS * 3));
        const GameManagerRecord& gm = GameManager();
        EXPECT_EQ(gm.score(), c.good ? 3 : 0);
        EXPECT_EQ(Shown("Kick Good Banner"), c.good);
        EXPECT_EQ(engine::Find("Field Goal Points") != nullptr, c.good);
        // Good or not, the opponent has the ball: at its 20 after a score, at the spot after a miss.
        EXPECT_EQ(gm.state, PlayState::OpponentDrive);
        // The opponent's position is counted from the other goal line: a miss with the ball on 70
        // gives it 100 - 70 = 30.
        EXPECT_FLOAT_EQ(OpponentOffenseStatics().startingFieldPosition, c.good ? 20 : 30);
        // This demands a cleared flag after a good kick only; after a miss the expression is false
        // whatever the flag holds.
        EXPECT_FALSE(gm.fieldGoalTry && c.good);
        if (c.good) {
            Step(FPS * 2 + 2);
            EXPECT_FALSE(Shown("Kick Good Banner")) << "the banner goes after two seconds";
        }
    }
}

TEST_F(ExhibitionTest, TheOpponentsDriveIsShownPointByPointAndHandsTheBallBack) {
    ASSERT_NO_FATAL_FAILURE(OnTheField(100));
    GameManagerRecord& gm = GameManager();
    int drives = 0;
    int scored = 0;
    // Drives from the player's 10 score most of the time; the seed picks a few outcomes.
    for (int attempt = 0; attempt < 12; ++attempt) {
        gm.state = PlayState::OpponentDrive;
        // The clock is filled up again for each drive, so that twelve drives in a row cannot run
        // it out.
        gm.timeLeft = 900;
        const int before = gm.opponentScore;
        OpponentOffense::OpponentOffenseStarts(90);
        int last = before;
        int biggestStep = 0;
        ASSERT_TRUE(StepUntil(
            [&] {
                // Sampled every frame against the frame before, starting from the score before the
                // drive, so the first point is measured too. A touchdown has to appear as seven
                // rises of one, not one rise of seven.
                biggestStep = std::max(biggestStep, gm.opponentScore - last);
                last = gm.opponentScore;
                return gm.state != PlayState::OpponentDrive;
            },
            FPS * 12))
            << "the presentation ends the drive";
        ++drives;
        const std::string result = OpponentOffenseStatics()._instance->lastDrive.result;
        // A result other than these three must leave the score as it was.
        const int points = result == "FieldGoal" ? 3 : result == "Touchdown" ? 7 : result == "Conversion" ? 8 : 0;
        EXPECT_EQ(gm.opponentScore - before, points) << result;
        EXPECT_LE(biggestStep, 1) << "one point at a time";
        EXPECT_EQ(gm.state, PlayState::End);
        if (points > 0) ++scored;
        // The player's team gets the ball back for its next play.
        ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Start; }, FPS * 5));
    }
    EXPECT_EQ(drives, 12);
    // At least five of the twelve drives must score, a loose bound that leaves room for chance
    // outcomes.
    EXPECT_GT(scored, 4);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ExhibitionTest, DelayOfGameAtTheEightAndAtTheThirty) {
    struct Case {
        float z, after;
    };
    // The loss is five yards, but no more than half the distance to the goal: from 8 half is 4,
    // which leaves 4, while from 30 the full five leave 25.
    for (const Case c : {Case{8, 4}, Case{30, 25}}) {
        SCOPED_TRACE(c.z);
        ASSERT_NO_FATAL_FAILURE(OnTheField(c.z));
        // Set after the field is ready, because OnTheField begins a first down.
        YardSticks().down = 2;
        GameManagerRecord& gm = GameManager();
        ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Start; }, FPS * 5));
        // At 72 frames a second this runs out in about four frames, well inside the ten allowed
        // below.
        gm.playClock = 0.05f;
        ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::End; }, 10));
        EXPECT_TRUE(Shown("Delay Overlay"));
        ASSERT_TRUE(StepUntil([&] { return !Shown("Delay Overlay"); }, FPS * 2));
        EXPECT_FLOAT_EQ(FieldPosition().z, c.after);
        EXPECT_EQ(YardSticks().down, 3) << "the down is used up";
        ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Start; }, FPS * 4));
        EXPECT_FLOAT_EQ(gm.playClock, 25);
    }
}

TEST_F(ExhibitionTest, TheSwitchPicksTheSeriesRightOfHalfwayAndSnapsToItsEnd) {
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    engine::GameObject* knob = engine::Find("Exhibition Switch Knob");
    engine::GameObject* rig = engine::Find("CameraRig");
    ASSERT_TRUE(knob && rig);
    const engine::Transform& track = *knob->transform().parent();
    EXPECT_FLOAT_EQ(knob->transform().localPosition().x, ExhibitionModeSlider::SINGLE_POSITION);
    auto& right = xr().input(Side::Right);
    // Puts the hand at x along the knob's track, keeping the knob's own height and depth. The
    // point goes from the track to the world and then into the camera rig's space, where hand
    // positions are given.
    const auto handAt = [&](float x) {
        const Vector3 local = knob->transform().localPosition();
        right.position = rig->transform().InverseTransformPoint(track.TransformPoint({x, local.y, local.z}));
    };
    struct Case {
        float releasedAt;
        bool series;
    };
    // The expected ends alternate, starting from the single-game end, so each release has to
    // change the setting and a knob that stayed put would fail.
    for (const Case c : {Case{0.091f, true}, Case{0.05f, false}, Case{0.3f, true}, Case{-0.2f, false}}) {
        SCOPED_TRACE(c.releasedAt);
        // The open hand reaches the knob first and the trigger is pulled afterwards, so the grip
        // begins on the knob.
        handAt(knob->transform().localPosition().x);
        Step(3);
        right.indexTrigger = 1;
        Step(2);
        handAt(c.releasedAt);
        Step(3);
        const float held = knob->transform().localPosition().x;
        // While held, the knob must stay between its two ends wherever the hand goes, as with 0.3
        // or -0.2; the snap is checked after the release.
        EXPECT_GE(held, ExhibitionModeSlider::SINGLE_POSITION);
        EXPECT_LE(held, ExhibitionModeSlider::SERIES_POSITION);
        right.indexTrigger = 0;
        Step(2);
        EXPECT_EQ(GameManager().saveGame.playingZEBS, c.series);
        EXPECT_FLOAT_EQ(knob->transform().localPosition().x,
                        c.series ? ExhibitionModeSlider::SERIES_POSITION : ExhibitionModeSlider::SINGLE_POSITION);
    }
}

TEST_F(ExhibitionTest, ASingleGameFromTheButtonWonUnlocksExhibitionistAndEndsInTheLockerRoom) {
    // Length and difficulty are saved before the button is pressed; they come back below as the
    // clock and the conference round.
    GameManager().saveGame.exhibitionModeLength = 2400;
    GameManager().saveGame.exhibitionModeDifficulty = 4;
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    const engine::GameObject* button = engine::Find("Exhibition Mode Button");
    ASSERT_NE(button, nullptr);
    ASSERT_NO_FATAL_FAILURE(Press(*button));
    ASSERT_TRUE(StepUntil([&] { return Active() == "LoadScreenExhibition"; }, FPS * 3)) << Active();
    const std::string field = SceneLoader::GetSceneName("FieldExhibitionGame");
    ASSERT_TRUE(StepUntil([&] { return Active() == field; }, FPS * 8)) << Active();
    GameManagerRecord& gm = GameManager();
    EXPECT_TRUE(gm.exhibitionMode && gm.practiceMode);
    EXPECT_EQ(Conference().round, 4) << "the difficulty is played as the round";
    EXPECT_FLOAT_EQ(gm.timeLeft, 2400);
    ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 10));
    // The lead is in place before the clock is cut short, so time runs out on a 10 to 3 win.
    gm.SetScore(10);
    gm.opponentScore = 3;
    gm.timeLeft = 0.5f;
    ASSERT_TRUE(StepUntil([&] { return Shown("Win Overlay"); }, FPS * 3));
    ASSERT_TRUE(StepUntil([&] { return Active() == "LockerRoom"; }, FPS * 8)) << Active();
    EXPECT_TRUE(AchievementManager::IsUnlocked("Exhibitionist"));
}

TEST_F(ExhibitionTest, ASeriesStartsAtRoundZeroAndSevenWinsEndInTheExhibitionAward) {
    // Leftovers from earlier play: pressing the button must clear both the round and the series
    // statistics, which is checked before any field has loaded.
    Conference().round = 3;
    GameManager().saveGame.playingZEBS = true;
    GameManager().seriesStats.passAttempts = 9;
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    ASSERT_NO_FATAL_FAILURE(Press(*engine::Find("Exhibition Mode Button")));
    EXPECT_EQ(Conference().round, 0);
    EXPECT_EQ(GameManager().seriesStats.passAttempts, 0);
    GameManagerRecord& gm = GameManager();
    std::vector<std::string> fields;
    for (int game = 0; game < ExhibitionMode::SERIES_GAMES; ++game) {
        SCOPED_TRACE(game);
        // rfind with position 0 tests for a prefix, so any scene whose name begins with Field will
        // do.
        ASSERT_TRUE(StepUntil([&] { return Active().rfind("Field", 0) == 0 && SceneLoader::doneFading(); }, FPS * 15))
            << Active();
        fields.push_back(Active());
        EXPECT_EQ(Conference().round, game);
        // Read after the fade, so the game clock must not have run while the field faded in.
        EXPECT_FLOAT_EQ(gm.timeLeft, 1200) << "every series game has twenty minutes";
        EXPECT_EQ(gm.score(), 0);
        EXPECT_TRUE(gm.exhibitionMode);
        gm.SetScore(14);
        gm.opponentScore = 7;
        gm.timeLeft = 0;
        // Waits until this field is left; otherwise the next pass would find the old field still
        // active and count it as the next game.
        ASSERT_TRUE(StepUntil([&] { return Active() != fields.back(); }, FPS * 10));
    }
    ASSERT_TRUE(StepUntil([&] { return Active().rfind("Field", 0) == 0; }, FPS * 10));
    EXPECT_EQ(Active(), SceneLoader::GetSceneName("FieldExhibitionGame"));
    EXPECT_EQ(gm.state, PlayState::Award);
    EXPECT_EQ(Conference().round, 7);
    EXPECT_FALSE(AchievementManager::IsUnlocked("Exhibitionist")) << "series wins do not count";
    // One entry is added per game, so this also pins SERIES_GAMES to seven.
    EXPECT_EQ(fields.size(), 7u);
}

TEST_F(ExhibitionTest, ATieInASeriesShowsTheTieBannerAndEndsInTheLockerRoom) {
    GameManager().saveGame.playingZEBS = true;
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    ASSERT_NO_FATAL_FAILURE(Press(*engine::Find("Exhibition Mode Button")));
    ASSERT_TRUE(StepUntil([&] { return Active().rfind("Field", 0) == 0 && SceneLoader::doneFading(); }, FPS * 15));
    GameManagerRecord& gm = GameManager();
    gm.SetScore(7);
    gm.opponentScore = 7;
    gm.timeLeft = 0;
    ASSERT_TRUE(StepUntil([&] { return Shown("Tie Overlay"); }, FPS * 3));
    ASSERT_TRUE(StepUntil([&] { return Active() == "LockerRoom"; }, FPS * 8)) << Active();
    // A tie does not advance the series: the round is still that of the first game.
    EXPECT_EQ(Conference().round, 0);
}

// At the desktop: Tab and the mouse turn to the board, the mouse and the wheel bring the hand onto
// the button, a click starts the series; on the field, R held punts and F held sets up the kick.
TEST_F(ExhibitionTest, ADesktopPlayerStartsTheSeriesAndPuntsWithTheKeyboard) {
    using engine::xr::DesktopEvent;
    GameManager().saveGame.playingZEBS = true;
    auto desktop = std::make_unique<engine::xr::DesktopXr>();
    desktop->Install(engine());
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    const engine::GameObject* button = engine::Find("Exhibition Mode Button");
    ASSERT_NE(button, nullptr);
    ClickWithTheMouseHand(*desktop, *button);
    // A series goes through LoadScreen, whereas the single game goes through LoadScreenExhibition.
    ASSERT_TRUE(StepUntil([&] { return Active() == "LoadScreen"; }, FPS * 3)) << "the click started nothing: " << Active();
    ASSERT_TRUE(StepUntil([&] { return Active().rfind("Field", 0) == 0 && SceneLoader::doneFading(); }, FPS * 15));
    GameManagerRecord& gm = GameManager();
    EXPECT_EQ(Conference().round, 0);
    EXPECT_TRUE(gm.exhibitionMode);
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Start; }, FPS * 5));
    Step(FPS);
    Queue(*desktop, DesktopEvent::Kind::KeyDown, "F");
    ASSERT_TRUE(StepUntil([&] { return gm.fieldGoalTry; }, FPS)) << "F held sets up the field goal";
    Queue(*desktop, DesktopEvent::Kind::KeyUp, "F");
    Step(FPS * 2);
    // The setup outlasts the key: two seconds after F is released the try still stands.
    EXPECT_TRUE(gm.fieldGoalTry);
    Queue(*desktop, DesktopEvent::Kind::KeyDown, "R");
    // A quarter of a second is 18 frames, too short a hold to punt; the wait below grants the same
    // unbroken hold up to 72 more.
    Step(FPS / 4);
    EXPECT_EQ(gm.state, PlayState::Start) << "a brush of the key does not punt";
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::OpponentDrive; }, FPS)) << "R held punts";
    // R is released during the opponent's drive, so the hold does not carry over into the next
    // play.
    Queue(*desktop, DesktopEvent::Kind::KeyUp, "R");
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Start; }, FPS * 12)) << "the opponent's drive ends";
    desktop.reset();
}

// The field-goal challenge is a bonus-time drill: every ball through the posts scores, and the
// drill goes on.
TEST_F(ExhibitionTest, TheFieldGoalChallengeScoresEveryBallThroughThePosts) {
    PrepareDrill(Drill::FieldGoalChallenge);
    ASSERT_NO_FATAL_FAILURE(LoadScene(DrillSetupOf(Drill::FieldGoalChallenge).scene));
    ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 10));
    for (int kick = 1; kick <= 2; ++kick) {
        engine::GameObject& ball = *engine::GameObject::Create("Kicked Ball");
        ball.tag = "Football";
        // The layer is copied from the scene's own football so that the new ball collides as that
        // one does. The lookup is by name, so it does not pick up the ball just created.
        ball.layer = engine::Find("Football")->layer;
        ball.transform().SetPosition({0, 5, 100});
        ball.AddComponent<engine::Rigidbody>().SetVelocity({0, 3, 15});
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        // The score adds up within the drill: 3 after the first ball and 6 after the second.
        ASSERT_TRUE(StepUntil([&] { return GameManager().score() == 3 * kick; }, FPS * 2)) << "kick " << kick;
        EXPECT_TRUE(Shown("Kick Good Banner"));
        EXPECT_EQ(GameManager().state, PlayState::BonusTime);
        // Unlike in a game, a good kick leaves the try standing, ready for the next ball.
        EXPECT_TRUE(GameManager().fieldGoalTry);
        // The scored ball is removed so that the next pass has just its own ball in flight.
        engine::Destroy(&ball);
    }
}

}  // namespace
