#include <gtest/gtest.h>

#include <cmath>

#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;
namespace math = engine::math;

class AiRoles : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        FieldPosition().z = 20;
        GameManager().state = PlayState::Start;
    }

    // Lines the players up (state Start) until each stands still on his spot.
    void LineUp(std::initializer_list<PlayerAI*> players) {
        GameManager().state = PlayState::Start;
        Step(2);  // at least one step sets the targets
        ASSERT_TRUE(StepUntil(
            [&] {
                for (PlayerAI* ai : players) {
                    if (ai->rb->velocity() != math::kZero || ai->position() != ai->moveTarget) return false;
                }
                return true;
            },
            600));
    }
};

TEST_F(AiRoles, AReceiverLinesUpRunsHisWaypointsSkipsOneOffTheFieldAndRunsOnStraight) {
    // From the spot 5 yards right of the ball: up 5, out to x = 27 (off the field), up 10 in all.
    Playbook().GetAssignment(8) =
        Assignment(AssignmentType::Route, FieldPoint(5, 0), {FieldPoint(0, 5), FieldPoint(22, 5), FieldPoint(0, 10)});
    PlayerAI& receiver = AddPlayer({.index = 8, .position = {3, 0, 17}, .withController = true});
    ASSERT_NO_FATAL_FAILURE(LineUp({&receiver}));
    EXPECT_EQ(receiver.position(), Vector3(5, 0, 20));
    EXPECT_TRUE(receiver.pac->HasRoute());
    Step(3);
    EXPECT_EQ(receiver.routeStart, Vector3(5, 0, 20));

    GameManager().state = PlayState::Snapped;
    float widest = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            widest = std::max(widest, std::abs(receiver.moveTarget.x));
            return receiver.routeIndex == 3;
        },
        600));
    EXPECT_LT(widest, 26) << "the waypoint off the field was targeted";
    EXPECT_NEAR(receiver.position().z, 29, 0.2f) << "he passes the last waypoint a yard short of it";

    // Past the last waypoint: straight on down the field.
    const Vector3 passed = receiver.position();
    Step(60);
    EXPECT_GT(receiver.position().z, passed.z + 3);
    EXPECT_NEAR(receiver.position().x, 5, 0.1f);
    EXPECT_NEAR(receiver.moveTarget.z, receiver.position().z + 1, 0.2f);

    // The next set-up starts the route over.
    GameManager().state = PlayState::Start;
    Step(2);
    EXPECT_EQ(receiver.routeIndex, 0);
}

TEST_F(AiRoles, AReceiverWithoutARouteHoldsHisSpot) {
    Playbook().GetAssignment(7) = Assignment(AssignmentType::Route, FieldPoint(-8, 0), {});
    PlayerAI& receiver = AddPlayer({.index = 7, .position = {-8, 0, 20}});
    ASSERT_NO_FATAL_FAILURE(LineUp({&receiver}));
    GameManager().state = PlayState::Snapped;
    Step(30);
    EXPECT_EQ(receiver.position(), Vector3(-8, 0, 20));
}

TEST_F(AiRoles, TheLiningUpSpotFollowsTheBallAndTheMirror) {
    Playbook().GetAssignment(9) = Assignment(AssignmentType::Route, FieldPoint(10, -1), {FieldPoint(0, 5)});
    FieldPosition().SetX(3);
    PlayerAI& receiver = AddPlayer({.index = 9, .position = {0, 0, 15}});
    ASSERT_NO_FATAL_FAILURE(LineUp({&receiver}));
    EXPECT_EQ(receiver.position(), Vector3(13, 0, 19));

    GameManager().saveGame.playFlipped = true;
    ASSERT_NO_FATAL_FAILURE(LineUp({&receiver}));
    EXPECT_EQ(receiver.position(), Vector3(-7, 0, 19));
}

TEST_F(AiRoles, ADownedPlayerGetsUpOnlyAfterACatchWithAMomentOfImmunity) {
    PlayerAI& ai = AddPlayer({.index = 2, .position = {0, 0, 20}});
    Step();
    ai.tackled = true;
    ai.getUpTimer = 0;
    ai.rb->SetConstraints(engine::RigidbodyConstraints::None);

    GameManager().state = PlayState::Thrown;
    Step(100);
    EXPECT_TRUE(ai.tackled) << "nobody gets up while the ball is in the air";

    GameManager().state = PlayState::Caught;
    ASSERT_TRUE(StepUntil([&] { return !ai.tackled; }, 400));
    EXPECT_NEAR(ai.getUpTimer, ai.getUpTime, 0.03f);
    EXPECT_NEAR(ai.immunity, 1, 1e-5f);
    EXPECT_EQ(ai.rb->constraints(),
              engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
}
