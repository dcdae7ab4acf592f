// A whole pass as the player throws it: the trigger snaps the ball into the right hand, a tracked
// throwing motion releases it, and the ball's play cycle takes it from the release to the spot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/game/football_fixture.h"
#include "tests/game/throw_fixture.h"
#include "tests/support/heard_events.h"

using engine::Vector3;

namespace {

// The slot shared by the playbook's assignment and the receiver on the field; the two have to
// agree for him to be the one who runs the route.
constexpr int RECEIVER = 3;

class PlayCycleThrowTest : public ThrowFieldTest {
protected:
    void SetUp() override {
        ThrowFieldTest::SetUp();
        football_test::LinkTestSlots();
        HandStatics().InPocket = true;
        // Done before any field is loaded, so the receiver's slot already has its route when he is
        // created.
        Playbook().GetAssignment(RECEIVER).type = AssignmentType::Route;
        testing_support::HearAllEvents(this, heard);
    }

    // The throwing field and, when asked, a wall of a receiver across the field ahead.
    void LoadField(bool withReceiver) {
        // Runs as part of the field's own setup, and only a field with a receiver sets `receiver`.
        LoadThrowField([this, withReceiver] {
            if (!withReceiver) return;
            receiver = engine::GameObject::Create("receiver");
            receiver->tag = "Player";
            receiver->transform().SetPosition({0, 1.5f, 7});
            // Centred at a height of 1.5 the box reaches from the ground to 3 and 6 to either
            // side, so the catch does not depend on an exact aim.
            receiver->AddComponent<engine::BoxCollider>().SetSize({12, 3, 0.5f});
            receiver->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
            receiver->AddComponent<football_test::TestSlot>(true, RECEIVER);
        });
    }

    engine::GameObject* receiver = nullptr;
    std::vector<std::string> heard;
};

}  // namespace

TEST_F(PlayCycleThrowTest, AThrowFromTheRightHandFliesSpinningAndFallsIncomplete) {
    // A fatal failure inside a helper ends only that helper, so the wrapper is needed to stop the
    // test here.
    ASSERT_NO_FATAL_FAILURE(LoadField(false));
    FieldPosition().z = 20;
    YardSticks().lineToGain = 30;
    ASSERT_NO_FATAL_FAILURE(SnapAndThrow({0, 2, 5}));
    EXPECT_EQ(GameManager().state, PlayState::Thrown);
    Step();
    EXPECT_EQ(ball->spinDir, -1) << "last held in the right hand";
    const float speed = engine::math::Magnitude(ball->rb->velocity());
    EXPECT_GT(speed, 8) << "the hand's motion, with the throw power";
    // The same rule as speed - 10 + 2: a release at 12 spins 4 times a second, and anything under
    // 10 stays at 2.
    EXPECT_NEAR(ball->spinSpeed, engine::math::Clamp(speed - 8, 2.0f, 22.0f), 0.5f);

    ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, 72 * 3));
    EXPECT_GT(ball->transform().position().z, 3) << "it went forward";
    // The order matters: the play stops first and its outcome follows.
    EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStop", "OnIncomplete"}));
    EXPECT_EQ(GameManager().seriesStats.passAttempts, 1);
    EXPECT_EQ(YardSticks().down, 2);

    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 3));
    EXPECT_EQ(heard.back(), "OnPlayStart");
}

TEST_F(PlayCycleThrowTest, AThrowIntoAReceiverIsCaught) {
    ASSERT_NO_FATAL_FAILURE(LoadField(true));
    ASSERT_NO_FATAL_FAILURE(SnapAndThrow({0, 1, 6}));
    ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, 72 * 2));
    EXPECT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_EQ(ball->transform().parent(), &receiver->transform());
    // No "OnPlayStop", because the play goes on with the receiver carrying the ball.
    EXPECT_EQ(heard, (std::vector<std::string>{"OnCatch"}));
    EXPECT_EQ(GameManager().CompletionStreak, 1);
}
