// Plays on a real league field: the ball falls through the turf or hits the stadium, the play ends
// incomplete, and the next down is set up with the ball back on its spot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/scripted_xr.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/resetable.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/heard_events.h"

namespace {

// Every test starts from a fresh game on the same field, with the ball found, its resting place
// noted and an empty record of events. Tests that need a throw either call Pass, which skips the
// hand, or drive the scripted controller.
class PlayCycleFieldTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GameManager().NewGame();
        ASSERT_NO_FATAL_FAILURE(
            LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bruiser})));
        // One second lets the ball come to rest before restingAt is taken; later checks measure
        // against that place.
        Step(72);
        engine::GameObject* object = engine::FindWithTag("Football");
        ASSERT_NE(object, nullptr);
        ball = object->GetComponent<Football>();
        ASSERT_NE(ball, nullptr);
        ASSERT_NE(object->GetComponent<Resetable>(), nullptr);
        restingAt = object->transform().position();
        // Listening starts last, so events raised while the scene loaded and settled do not show
        // up in the exact lists the tests compare.
        testing_support::HearAllEvents(this, heard);
    }

    // A pass from above the ball's spot.
    void Pass(const engine::Vector3& velocity) {
        // A kinematic body is not carried by its velocity or by gravity, so the ball has to be
        // freed before it can fly.
        ball->GetComponent<engine::Rigidbody>()->SetIsKinematic(false);
        // The start is fixed at z 20 and does not follow FieldPosition, even when an earlier play
        // has moved the spot.
        ball->GetComponent<engine::Rigidbody>()->SetPosition({0, 1.5f, 20});
        // The landing is judged by the play state, so the ball must count as thrown although no
        // hand let it go.
        GameManager().state = PlayState::Thrown;
        GameManager().clockStopped = false;
        ball->GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
    }

    Football* ball = nullptr;
    engine::Vector3 restingAt{0.0f};
    std::vector<std::string> heard;
};

TEST_F(PlayCycleFieldTest, TheBallWaitsOnItsSpotForTheSnap) {
    EXPECT_LT(engine::math::Distance(ball->transform().position(), restingAt), 1e-3f);
    Step(72 * 2);
    // Compared with the same resting place after two more seconds, so slow sinking or drifting
    // shows up too.
    EXPECT_LT(engine::math::Distance(ball->transform().position(), restingAt), 1e-3f);
}

// Wherever a play was spotted, the next snap is taken from there: the ball waits over the new spot,
// as it waited over the first one.
TEST_F(PlayCycleFieldTest, TheNextPlaysBallWaitsOverItsNewSpot) {
    // Taking away the spot's x and z leaves the offset from spot to ball, with the height kept in
    // y. Added to any later spot, it tells where the ball should wait.
    const engine::Vector3 aboveTheSpot = restingAt - engine::Vector3(FieldPosition().x(), 0, FieldPosition().z);
    struct Spot {
        const char* what;
        float yards, lateral;
    };
    const Spot spots[] = {{"a gain of 17.5 to the right", 17.5f, 3}, {"a loss back to the left hash", -9, -8}};
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.what);
        // Takes the play out of Start. Otherwise the wait below could be met at once by the state
        // left from the play before, with nothing set up anew.
        Pass({0, 6, 12});
        Football::SpotBall(spot.yards, spot.lateral, 1);
        ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 3));
        // The spot is read back from FieldPosition after the reset, so the check holds for
        // whatever place SpotBall worked out from its arguments.
        const engine::Vector3 over = engine::Vector3(FieldPosition().x(), 0, FieldPosition().z) + aboveTheSpot;
        EXPECT_LT(engine::math::Distance(ball->transform().position(), over), 0.05f)
            << "the ball lies at " << ball->transform().position().z << ", the spot is " << FieldPosition().z;
    }
}

TEST_F(PlayCycleFieldTest, APassThatFallsToTheTurfIsIncompleteAndTheNextDownIsSetUp) {
    // From 1.5 up, rising at 6, the ball comes down after about 1.4 seconds; at 12 along the field
    // that is some 17 on, near z 37. After half a second it is still above 3.
    Pass({0, 6, 12});
    Step(36);
    EXPECT_EQ(GameManager().state, PlayState::Thrown) << "still in the air half a second on";
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::End; }, 72 * 3));
    EXPECT_GT(ball->transform().position().z, 30) << "it came down some 15 yards on";
    // The whole list is compared, so the order counts, and a catch or a second stop in between
    // would fail the test.
    EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStop", "OnIncomplete"}));
    EXPECT_EQ(YardSticks().down, 2);
    // An incomplete pass costs the down but leaves the ball where it was snapped.
    EXPECT_FLOAT_EQ(FieldPosition().z, 20);

    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 3));
    EXPECT_EQ(heard.back(), "OnPlayStart");
    EXPECT_LT(engine::math::Distance(ball->transform().position(), restingAt), 0.05f)
        << "the ball is back where the scene put it for the snap";
    // front() needs a list that is not empty. That holds here because gtest evaluates the streamed
    // message only when the check has failed.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(PlayCycleFieldTest, APassIntoTheSidelineWallIsIncomplete) {
    // At 30 sideways the ball passes x 30 after one second, still about 1.6 above the ground. It
    // would not land until x is near 38, so the wall has to stop it first.
    Pass({30, 5, 0});
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::End; }, 72 * 3));
    EXPECT_GT(ball->transform().position().x, 30) << "it ended at the wall";
    // Still above the ground, which tells a hit on the wall from a fall to the turf.
    EXPECT_GT(ball->transform().position().y, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStop", "OnIncomplete"}));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(PlayCycleFieldTest, AReceiverOnTheFieldCatchesAPassThrownAtHim) {
    PlayerAI* receiver = nullptr;
    for (engine::GameObject* body : engine::FindObjectsWithTag("Player")) {
        PlayerAI* player = body->GetComponent<PlayerAI>();
        // The assignment is looked up only once the player is known to be on offense, since the
        // playbook's assignments are indexed by offensive players.
        if (player && player->isOffense && Playbook().GetAssignment(player->index).type == AssignmentType::Route) {
            receiver = player;
            break;
        }
    }
    ASSERT_NE(receiver, nullptr) << "the play has a receiver on a route";
    const engine::Vector3 at = receiver->transform().position();
    ball->GetComponent<engine::Rigidbody>()->SetIsKinematic(false);
    // Starts 2.5 behind the receiver at about chest height. At 15 along the field the ball reaches
    // him in a sixth of a second, some 12 frames, before he has run far.
    ball->GetComponent<engine::Rigidbody>()->SetPosition(at + engine::Vector3{0, 1.2f, -2.5f});
    GameManager().state = PlayState::Thrown;
    ball->GetComponent<engine::Rigidbody>()->SetVelocity({0, 1, 15});
    // Waits for any way out of Thrown rather than for Caught, so a dropped pass fails at once on
    // the next line and shows the state it ended in.
    ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, 72));
    EXPECT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_TRUE(ball->transform().IsChildOf(receiver->transform())) << "he carries it";
    EXPECT_EQ(heard, (std::vector<std::string>{"OnCatch"}));
    EXPECT_EQ(GameManager().CompletionStreak, 1);
}

TEST_F(PlayCycleFieldTest, APlayerSnapsAndThrowsAndTheNextPlayIsSetUp) {
    engine::xr::ControllerState& hand = xr().input(engine::xr::Side::Right);
    hand.tracked = true;
    hand.position = {0.25f, 1.3f, 0.25f};
    // The teams line up and stand still before the snap is allowed.
    Step(72 * 6);
    ASSERT_EQ(GameManager().state, PlayState::Start);
    hand.indexTrigger = 0.9f;
    Step();
    ASSERT_EQ(GameManager().state, PlayState::Snapped) << "the trigger snaps the ball";
    // Spiked into the turf at his feet, out of everybody's reach.
    for (int frame = 0; frame < 12; ++frame) {
        // Unscaled time moves the hand at its own speed even if the game's time scale changes.
        // Twelve frames lower it by about a third, from 1.3 to just under 1.
        hand.position += engine::Vector3{0, -2, 0.3f} * engine::Time::unscaledDeltaTime;
        Step();
    }
    // The trigger need not open fully: easing it from 0.9 to 0.5 already lets the ball go.
    hand.indexTrigger = 0.5f;
    // Thrown must be seen before waiting for it to end. While the state is still Snapped, the
    // second wait would be met at once.
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Thrown; }, 10));
    ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, 72 * 4));
    EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStop", "OnIncomplete"}));
    EXPECT_EQ(YardSticks().down, 2);
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 4));
    EXPECT_LT(engine::math::Distance(ball->transform().position(), restingAt), 0.05f);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
