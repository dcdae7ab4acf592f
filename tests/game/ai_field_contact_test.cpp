// Contact on a real league field: the rush sacks a passer who holds on to the ball, and a receiver
// who has caught the ball is run down, tackled and spotted where he went down.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/scripted_xr.h"
#include "game/ai/player_ai.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;
namespace math = engine::math;

namespace {

// Plays on the league field with both teams, whose own steps do the running. Each test begins from
// a settled formation and sets the play state by hand in place of a real snap, then lets the
// players act until the state changes.
class AiFieldContact : public LeagueFieldTest {
protected:
    void SetUp() override {
        // A fatal failure in the base class returns from that function alone. The wrapper stops
        // this one too, before it uses a field that did not load.
        ASSERT_NO_FATAL_FAILURE(LeagueFieldTest::SetUp());
        engine::GameObject* ballObject = engine::FindWithTag("Football");
        ASSERT_TRUE(ballObject);
        ball = ballObject->GetComponent<Football>();
        ASSERT_TRUE(ball);
        Events().OnSack.Add(this, "Sack", [this] { ++sacks; });
        // Lined up and still, so the play starts from the formation.
        Step();
        ASSERT_TRUE(StepUntil([&] { return PlayerAIStatics().MovingCount() == 0; }, 72 * 10));
        // Half a second more, so that any remaining motion dies down.
        Step(36);
    }

    // Finds the first route runner by assignment, since which index runs a route depends on the
    // playbook. Returns null if nobody does, which the callers check.
    PlayerAI* Receiver() const {
        for (PlayerAI* ai : offense) {
            if (Playbook().GetAssignment(ai->index).type == AssignmentType::Route) return ai;
        }
        return nullptr;
    }

    engine::Ref<Football> ball;
    int sacks = 0;
};

TEST_F(AiFieldContact, APasserWhoHoldsOnToTheBallIsSacked) {
    GameManager().state = PlayState::Snapped;
    // Nothing in the test throws the ball, so the rush has to end the play within 15 seconds.
    ASSERT_TRUE(StepUntil([&] { return GameManager().state != PlayState::Snapped; }, 72 * 15));
    EXPECT_EQ(GameManager().state, PlayState::End);
    EXPECT_EQ(sacks, 1);
    int tacklers = 0;
    // More than one defender may be marked in the pile, so the check asks for at least one.
    for (PlayerAI* ai : defense) tacklers += ai->tackled ? 1 : 0;
    EXPECT_GE(tacklers, 1);
    EXPECT_LE(std::abs(FieldPosition().x()), FieldPositionRecord::MAX_X);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(AiFieldContact, ACaughtBallIsRunDownTackledAndSpottedWhereTheCarrierWentDown) {
    GameManager().state = PlayState::Snapped;
    Step(72);
    PlayerAI* receiver = Receiver();
    ASSERT_TRUE(receiver);
    // The catch, as the ball makes it when it reaches a receiver.
    ball->AttachTo(receiver->gameObject(), receiver->position() + Vector3(0, 1.2f, 0.3f));
    GameManager().state = PlayState::Caught;
    // Kept from before the run, to show later that the spot really moved.
    const float line = FieldPosition().z;

    ASSERT_TRUE(StepUntil([&] { return GameManager().state != PlayState::Caught; }, 72 * 30));
    ASSERT_EQ(GameManager().state, PlayState::Tackled) << "the run ends in the field of play";
    // Read as soon as the tackle is seen. The spot is checked later, once the state has moved on
    // from Tackled, and he may slide or fall forward in between.
    const Vector3 down = ball->transform().position();
    ASSERT_TRUE(StepUntil([&] { return GameManager().state != PlayState::Tackled; }, 72));
    EXPECT_EQ(GameManager().state, PlayState::End);
    // Spotted where he went down, or a little further on if he fell forward.
    EXPECT_GE(FieldPosition().z, std::min(down.z, 100.0f) - 1e-3f);
    EXPECT_LT(FieldPosition().z, down.z + 3);
    EXPECT_NE(FieldPosition().z, line);
    EXPECT_EQ(sacks, 0);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(AiFieldContact, ARunnerBesideTheHandWithTheBallReachesForTheHandoff) {
    // The hands held out wide on either side.
    for (const auto side : {engine::xr::Side::Left, engine::xr::Side::Right}) {
        engine::xr::ControllerState& hand = xr().input(side);
        hand.tracked = true;
        // Five units apart, so a runner beside one hand is out of reach of the other. The distance
        // check below confirms the hands really got there.
        hand.position = {side == engine::xr::Side::Left ? -2.5f : 2.5f, 1.2f, 0.3f};
    }
    Step(3);
    std::vector<engine::GameObject*> hands = engine::FindObjectsWithTag("Hand");
    ASSERT_EQ(hands.size(), 2u);
    // The search by tag promises no order, so the hands are told apart by their x.
    const bool firstRight = hands[0]->transform().position().x > hands[1]->transform().position().x;
    engine::GameObject& holding = *hands[firstRight ? 0 : 1];
    engine::GameObject& empty = *hands[firstRight ? 1 : 0];
    ASSERT_GT(math::Distance(holding.transform().position(), empty.transform().position()), 4);
    ball->AttachTo(holding, holding.transform().position());
    GameManager().state = PlayState::Snapped;
    PlayerAI* runner = Receiver();
    ASSERT_TRUE(runner);
    // Puts the runner half a unit to the side of a hand, then steps so that the physics can report
    // the new overlap before the flag is read.
    const auto standBeside = [&](const engine::GameObject& hand) {
        const Vector3 at = hand.transform().position();
        runner->rb->SetPosition({at.x + 0.5f, 0, at.z});
        Step(3);
    };
    standBeside(empty);
    EXPECT_FALSE(runner->handoff) << "the empty hand holds nothing to hand off";
    standBeside(holding);
    EXPECT_TRUE(runner->handoff);
    EXPECT_LT(math::Distance(runner->moveTarget, ball->transform().position()), 0.01f) << "he goes for the ball";
    // Far from both hands, so the reach must be given up again.
    runner->rb->SetPosition({20, 0, 30});
    Step(3);
    EXPECT_FALSE(runner->handoff);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
