// Each drill as a player meets it: a hand presses its button in the locker room, the drill's field
// loads through the scene loaders, and the drill ends as it should.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/xr/desktop_xr.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/interaction/hand.h"
#include "game/lockerroom/drill_buttons.h"
#include "game/modes/conference.h"
#include "game/modes/drills.h"
#include "game/presentation/jumbotron.h"
#include "game/scenes/scene_loader.h"
#include "tests/content/locker_room_fixture.h"

namespace {

constexpr int FPS = 72;
using engine::xr::Side;

class DrillTest : public testing_support::LockerRoomTest {
protected:
    // The player's right hand presses the drill's button.
    void PressButton(Drill drill) {
        const DrillButton* button = FindDrillButton(drill);
        ASSERT_NE(button, nullptr) << "the locker room has a button for " << DrillName(drill);
        ASSERT_NO_FATAL_FAILURE(Press(button->gameObject()));
    }

    // Waits for the drill's field to take over from the locker room.
    bool ReachField(Drill drill) {
        const std::string field = DrillSetupOf(drill).scene;
        return StepUntil([&] { return Active().rfind(field, 0) == 0; }, FPS * 5);
    }
};

}  // namespace

struct TimedDrill {
    Drill drill;
    const char* field;
    PlayState startState;
    float ballZ;
};

// Every drill with a clock: it starts from its button on its own field and, when its 30 seconds are
// up, leads back to the locker room with the season where it was (round 3 here, which a league
// match's end would turn into the award ceremony or the next round).
TEST_F(DrillTest, EachTimedDrillStartsFromItsButtonAndEndsBackInTheLockerRoom) {
    const TimedDrill drills[] = {
        {Drill::Practice, "FieldPractice", PlayState::BonusTime, 80},
        {Drill::QBChallenge, "FieldPracticeQBChallenge", PlayState::BonusTime, 20},
        {Drill::FieldGoalChallenge, "FieldPracticeFieldGoalChallenge", PlayState::BonusTime, 70},
        {Drill::ReceiverChallenge, "FieldPracticeReceiverChallenge", PlayState::Snapped, 20},
    };
    for (const TimedDrill& d : drills) {
        SCOPED_TRACE(d.field);
        Conference().round = 3;
        GameManager().saveGame.passAttempts = 5;
        ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
        GameManager().timeLeft = 99;
        ASSERT_NO_FATAL_FAILURE(PressButton(d.drill));
        EXPECT_EQ(GameManager().timeLeft, 99) << "nothing changes in the first half second";
        ASSERT_TRUE(ReachField(d.drill)) << Active();
        EXPECT_EQ(Active(), d.field);
        const GameManagerRecord& gm = GameManager();
        EXPECT_TRUE(gm.practiceMode);
        EXPECT_EQ(gm.state, d.startState);
        EXPECT_EQ(gm.score(), 0);
        EXPECT_EQ(FieldPosition().z, d.ballZ);
        const float clock = gm.timeLeft;
        EXPECT_LE(clock, 30);
        Step(FPS);
        EXPECT_LT(gm.timeLeft, clock) << "the drill's clock runs at once";
        // A player at work: the trigger takes the snap (or, in the receiver challenge, the ball
        // already snapped) and lets it go again, play after play, until the clock runs out.
        auto& trigger = xr().input(Side::Right).indexTrigger;
        int frame = 0;
        std::vector<std::string> scenes{Active()};
        ASSERT_TRUE(StepUntil(
            [&] {
                trigger = ++frame % (FPS * 3 / 2) < FPS ? 1.0f : 0.0f;
                if (Active() != scenes.back()) scenes.push_back(Active());
                return Active() == "LockerRoom";
            },
            FPS * 60))
            << "stuck in " << Active() << " in " << PlayStateName(gm.state);
        trigger = 0;
        EXPECT_EQ(scenes, (std::vector<std::string>{d.field, "LockerRoom"})) << "straight back, no ceremony";
        EXPECT_EQ(Conference().round, 3) << "a drill leaves the season as it was";
        EXPECT_EQ(GameManager().saveGame.passAttempts, 5) << "a drill records nothing in the career";
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The play test runs the selected play on the league's own field, against an opponent out of reach
// and a clock that never runs out: the plays go on until the player leaves.
TEST_F(DrillTest, ThePlayTestRunsOnTheLeaguesFieldAndNeverEnds) {
    GameManager().saveGame.leagueType = static_cast<int>(LeagueType::Amazon);
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    ASSERT_NO_FATAL_FAILURE(PressButton(Drill::PlayTest));
    ASSERT_TRUE(ReachField(Drill::PlayTest)) << Active();
    EXPECT_EQ(Active(), "FieldPlayTestAmazons");
    const GameManagerRecord& gm = GameManager();
    EXPECT_EQ(gm.state, PlayState::Start);
    EXPECT_EQ(gm.score(), 0);
    EXPECT_EQ(gm.opponentScore, 1000000001);
    EXPECT_EQ(YardSticks().down, 1);

    // Play after play: the trigger snaps the ball and lets it go again.
    int plays = 0;
    Events().OnPlayStop.Add(this, "CountPlay", [&plays] { ++plays; });
    auto& trigger = xr().input(Side::Right).indexTrigger;
    int frame = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            trigger = ++frame % (FPS * 3 / 2) < FPS ? 1.0f : 0.0f;
            return plays >= 3;
        },
        FPS * 60))
        << "the plays go on: " << plays << " in " << PlayStateName(gm.state);
    trigger = 0;
    Events().OnPlayStop.Remove(this, "CountPlay");
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Start; }, FPS * 10));
    EXPECT_EQ(Active(), "FieldPlayTestAmazons") << "the play test is never over";
    EXPECT_GT(gm.timeLeft, 1e30f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(DrillTest, ThePracticeButtonAdvancesTheTutorialFromItsStageAndStillStartsPractice) {
    Tutorial().SetStage(PracticeMode::TUTORIAL_STAGE);
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    ASSERT_NO_FATAL_FAILURE(PressButton(Drill::Practice));
    EXPECT_EQ(Tutorial().stage(), PracticeMode::TUTORIAL_STAGE + 1);
    ASSERT_TRUE(ReachField(Drill::Practice)) << Active();

    // At any other stage the button leaves the tutorial alone.
    Tutorial().SetStage(3);
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    ASSERT_NO_FATAL_FAILURE(PressButton(Drill::Practice));
    EXPECT_EQ(Tutorial().stage(), 3);
}

TEST_F(DrillTest, EveryButtonIsInReachAndTheArcadeSignIsOffInThisBuild) {
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    EXPECT_EQ(engine::Find("Arcade Free Play"), nullptr) << "switched off as it started";
    // The desktop's mouse hand reaches 0.9 yd out from the eyes, 0.8 yd below them.
    const engine::Vector3 eyes{0, 1.8f, 0};
    for (int i = 0; i < DRILL_COUNT; ++i) {
        const DrillButton* button = FindDrillButton(static_cast<Drill>(i));
        ASSERT_NE(button, nullptr) << DrillName(static_cast<Drill>(i));
        const engine::Vector3 to = button->transform().position() - eyes;
        EXPECT_LE(std::hypot(to.x, to.z), 0.9f) << DrillName(static_cast<Drill>(i));
        EXPECT_GE(to.y, -0.8f) << DrillName(static_cast<Drill>(i));
    }
}

// In the window: the player turns his head with Tab and the mouse, brings the mouse hand onto the
// button (the wheel sets how far out) and clicks.
TEST_F(DrillTest, ADesktopPlayerClicksADrillButtonWithTheMouseHand) {
    auto desktop = std::make_unique<engine::xr::DesktopXr>();
    desktop->Install(engine());
    ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
    const DrillButton* button = FindDrillButton(Drill::QBChallenge);
    ASSERT_NE(button, nullptr);
    ClickWithTheMouseHand(*desktop, button->gameObject());
    ASSERT_TRUE(ReachField(Drill::QBChallenge)) << "the click started nothing: " << Active();
    EXPECT_TRUE(GameManager().practiceMode);
    desktop.reset();
}
