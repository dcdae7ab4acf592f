// The run after the catch through the physics step: the carrier's end conditions, the pursuit's
// aim against runs it cannot meet, the tackle dive and the pile-on after the whistle.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::GameObject;
using engine::Vector3;
namespace math = engine::math;

class AiCarrier : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        FieldPosition().ResetPosition(20);
        Playbook().GetAssignment(8) = Assignment(AssignmentType::Route, FieldPoint(5, 0), {FieldPoint(0, 10)});
        GameManager().state = PlayState::Caught;
    }

    GameObject& BallHeldBy(GameObject& body) {
        GameObject& ball = AddBall(body.transform().position() + Vector3(0, 1, 0.3f));
        ball.GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
        ball.transform().SetParent(&body.transform(), true);
        return ball;
    }

    // A ball carrier who is no AI player: a body that keeps the velocity it is given.
    GameObject& Runner(const Vector3& at, const Vector3& velocity) {
        GameObject& body = *GameObject::Create("Runner");
        body.tag = "Player";
        body.transform().SetPosition(at);
        auto& rb = body.AddComponent<engine::Rigidbody>();
        rb.SetUseGravity(false);
        rb.SetDetectCollisions(false);
        rb.SetVelocity(velocity);
        BallHeldBy(body);
        return body;
    }

    // New objects start in the next frame, after its physics steps: start them, then run one step.
    void StartAndStep() {
        Step();
        RunSteps(1);
    }

    static ForcedVelocity& Force(PlayerAI& ai, std::function<Vector3(float)> velocity) {
        auto& forced = ai.gameObject().AddComponent<ForcedVelocity>();
        forced.velocity = std::move(velocity);
        return forced;
    }

    // A pursuer who reads the run from where he stands: his step runs, his body stays put.
    PlayerAI& Pursuer(const Vector3& at, float speed) {
        PlayerAI& ai = AddPlayer({.isOffense = false, .index = 9, .position = at, .speed = speed});
        ai.rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        return ai;
    }
};

TEST_F(AiCarrier, RunningBackwardsForTwoSecondsInAllEndsTheRun) {
    PlayerAI& carrier = AddPlayer({.index = 8, .position = {0, 0, 40}});
    BallHeldBy(carrier.gameObject());
    // Back 1.2 s, forward 0.6 s, back again: the watch keeps the first 1.2 s.
    ForcedVelocity& run = Force(carrier, [](float t) { return Vector3(0, 0, t < 1.2f || t >= 1.8f ? -3.0f : 3.0f); });

    ASSERT_TRUE(StepUntil([&] { return run.elapsed >= 2.5f; }, 72 * 4));
    EXPECT_EQ(GameManager().state, PlayState::Caught) << "1.9 s backwards so far";
    ASSERT_TRUE(StepUntil([&] { return GameManager().state != PlayState::Caught; }, 72));
    EXPECT_EQ(GameManager().state, PlayState::Tackled);
    EXPECT_GT(carrier.timeSinceProgress, 2);
    EXPECT_LT(carrier.timeSinceProgress, 2 + 2 * engine::Time::fixedDeltaTime);
    EXPECT_FALSE(carrier.tackled) << "he stops the play on his feet";
}

TEST_F(AiCarrier, StepppingOnTheSidelineEndsTheRunUnlessTheBallIsPassingToThePlayer) {
    for (const bool transferring : {true, false}) {
        SCOPED_TRACE(transferring);
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = PlayState::Caught;
        GameManager().clockStopped = false;
        FootballStatics().transferringPossession = transferring;
        PlayerAI& carrier = AddPlayer({.index = 8, .position = {-26, 0, 40}});
        BallHeldBy(carrier.gameObject());
        Force(carrier, [](float) { return Vector3(-2, 0, 0); });
        Step(72);
        EXPECT_LT(carrier.position().x, -26.663f);
        EXPECT_EQ(GameManager().state, transferring ? PlayState::Caught : PlayState::Tackled);
        EXPECT_EQ(GameManager().clockStopped, !transferring);
    }
}

TEST_F(AiCarrier, AFasterCarrierRunningStraightIsChasedToTheGoalLineAheadOfHim) {
    Runner({5, 0, 50}, {0, 0, 8});
    PlayerAI& pursuer = Pursuer({0, 0, 40}, 0);  // 6.4 yd/s
    StartAndStep();
    ExpectNear(pursuer.moveTarget, {5, 0, 100}, 1e-4f);
    ExpectNear(pursuer.lookTarget, {5, 0, 100}, 1e-4f);
    EXPECT_FALSE(pursuer.tackled);
}

TEST_F(AiCarrier, ADiagonalRunThatReachesTheGoalLineFirstIsChasedToWhereItCrossesIt) {
    // From (20, 90) at (1, 4) the sideline would only come at z = 90 + 4 × 6.663 = 116.7, past the
    // goal line; the run crosses z = 100 at x = 20 + 1 × 10 / 4 = 22.5, wherever along it he is.
    Runner({20, 0, 90}, {1, 0, 4});
    PlayerAI& pursuer = Pursuer({20, 0, 80}, -10);  // 3.9 yd/s, behind a faster carrier
    StartAndStep();
    ExpectNear(pursuer.moveTarget, {22.5f, 0, 100}, 1e-3f);
    ExpectNear(pursuer.lookTarget, {22.5f, 0, 100}, 1e-3f);
}

TEST_F(AiCarrier, ADiagonalRunIsCutOffUpTheSidelineItReachesAt66) {
    // From (10, 50) at (4, 4) the run meets x = 26.663 at z = 50 + 4 × 16.663 / 4 = 66.663. A slow
    // pursuer ahead and across the field cannot meet the straight run; he heads for the point where
    // he meets a runner turned up that sideline, started as far behind that point as the carrier is.
    const Vector3 velocity(4, 0, 4);
    GameObject& runner = Runner({10, 0, 50}, velocity);
    PlayerAI& pursuer = Pursuer({-10, 0, 90}, -10);  // 3.9 yd/s
    StartAndStep();
    // He decided on the carrier where he was before the last step moved him.
    const Vector3 carrier = runner.transform().position() - velocity * engine::Time::fixedDeltaTime;
    const Vector3 sidelinePoint(26.663f, 0, 66.663f);
    const float d = math::Distance(sidelinePoint, carrier);
    const Vector3 expected =
        pursuer.CalculateLead(sidelinePoint - Vector3(0, 0, d), Vector3(0, 0, math::Magnitude(velocity)), {0, 0, 0});
    ASSERT_NEAR(expected.x, 26.663f, 1e-3f) << "a meeting point exists on the sideline";
    ASSERT_LT(expected.z, 100);
    ExpectNear(pursuer.moveTarget, expected, 1e-2f);
}

TEST_F(AiCarrier, APursuerWithinReachDivesAtWhereTheCarrierWillBe) {
    Runner({0, 0, 50}, {4, 0, 0});
    PlayerAI& diver = AddPlayer({.isOffense = false, .index = 4, .position = {0, 0, 51.2f}, .withController = true});
    StartAndStep();
    EXPECT_TRUE(diver.tackled);
    EXPECT_TRUE(AnimatorOf(diver)->GetTrigger("IsTackling"));
    EXPECT_EQ(diver.rb->constraints(), engine::RigidbodyConstraints::None);
    // Towards (0.5, 50), an eighth of a second along the run, and a little up.
    const Vector3 v = diver.rb->velocity();
    EXPECT_GT(v.x, 0.5f);
    EXPECT_LT(v.z, -5);
    EXPECT_GT(v.y, 0);
}

TEST_F(AiCarrier, AfterTheWhistlePlayersNearAStandingCarrierPileOn) {
    struct Case {
        bool carrierDown;
        bool pileOn;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.carrierDown);
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = PlayState::Tackled;
        PlayerAI& carrier = AddPlayer({.index = 8, .position = {0, 0, 40}});
        GameObject& ball = BallHeldBy(carrier.gameObject());
        Hold(carrier);
        carrier.tackled = c.carrierDown;
        const Vector3 at = ball.transform().position();
        // Within 1.5 yards of the ball, clear of the carrier's body.
        PlayerAI& defender = AddPlayer({.isOffense = false, .index = 3, .position = at + Vector3(0.6f, -1, 0.6f)});
        PlayerAI& teammate = AddPlayer({.index = 2, .position = at + Vector3(-0.8f, -1, 0.5f)});
        PlayerAI& far = AddPlayer({.isOffense = false, .index = 6, .position = at + Vector3(0, -1, 4)});
        StartAndStep();
        EXPECT_EQ(defender.tackled, c.pileOn);
        EXPECT_EQ(teammate.tackled, c.pileOn) << "his own team piles on too";
        EXPECT_FALSE(far.tackled);
        ExpectNear(far.moveTarget, Vector3(at.x, 0, at.z), 1e-3f);  // the spot under the ball
    }
}

TEST_F(AiCarrier, AfterTheWhistleTheCarrierRunsOnIntoTheEndZoneHeAttacks) {
    GameManager().state = PlayState::End;
    PlayerAI& offense = AddPlayer({.index = 8, .position = {3, 0, 40}});
    BallHeldBy(offense.gameObject());
    StartAndStep();
    ExpectNear(offense.moveTarget, {3, 0, 105}, 1e-4f);
    EXPECT_EQ(offense.moveTargetVelocity, math::kZero);

    ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
    GameManager().state = PlayState::End;
    PlayerAI& defense = AddPlayer({.isOffense = false, .index = 5, .position = {-2, 0, 40}});
    BallHeldBy(defense.gameObject());
    StartAndStep();
    ExpectNear(defense.moveTarget, {-2, 0, -5}, 1e-4f);
}

TEST_F(AiCarrier, WithoutABallOrAPasserThePlayersKeepTheirSpots) {
    for (const PlayState state : {PlayState::Caught, PlayState::Tackled, PlayState::GameOver}) {
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = state;
        PlayerAI& offense = AddPlayer({.index = 8, .position = {3, 0, 40}});
        PlayerAI& defense = AddPlayer({.isOffense = false, .index = 5, .position = {-3, 0, 42}});
        StartAndStep();
        ExpectNear(offense.moveTarget, {3, 0, 40}, 1e-3f);
        ExpectNear(defense.moveTarget, {-3, 0, 42}, 1e-3f);
        EXPECT_TRUE(Errors().empty());
    }
}

TEST_F(AiCarrier, BlockersTakeTheNearestManAndTurnTheirBackToTheCarrierOnceOnHim) {
    struct Case {
        float defenderZ;
        bool onHim;
    };
    for (const Case c : {Case{46.5f, true}, Case{49, false}}) {
        SCOPED_TRACE(c.defenderZ);
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = PlayState::Caught;
        const GameObject& runner = Runner({0, 0, 40}, {0, 0, 5});
        PlayerAI& blocker = AddPlayer({.index = 3, .position = {0, 0, 45}});
        blocker.rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
        PlayerAI& defender = AddPlayer({.isOffense = false, .index = 4, .position = {1, 0, c.defenderZ}});
        defender.transform().SetRotation(math::Euler(0, 180, 0));
        Hold(defender);
        AddPlayer({.isOffense = false, .index = 5, .position = {-20, 0, 60}});
        StartAndStep();
        ExpectNear(blocker.moveTarget, {1, 0, c.defenderZ}, 1e-3f);
        // His back to where the carrier was when he decided.
        const Vector3 carrier = runner.transform().position() - Vector3(0, 0, 5) * engine::Time::fixedDeltaTime;
        ExpectNear(blocker.lookTarget, c.onHim ? 2.0f * blocker.position() - carrier : Vector3(1, 0, c.defenderZ),
                   1e-3f);
    }
}
