/*
 * Tests how a player moves once he has a target, and the geometry he uses to choose one when
 * carrying the ball. For movement, a SteeringDriver supplies the inputs and StepsOf counts the
 * physics steps it really drove, so expected speeds can be worked out from the fixed time step.
 * For the choices, the tests place two or three players, let them start and then call Angle,
 * BestAngle or TimeTillCollision directly. Several tests switch a player off after its case so
 * that he does not disturb the next one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;
namespace math = engine::math;

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

}  // namespace

class AiLocomotion : public AiTest {
protected:
    // Steps until the driver has steered n times.
    void StepsOf(SteeringDriver& driver, int n) {
        const int until = driver.steps + n;
        // A frame need not contain a physics step, so the limit allows three frames for each
        // wanted step and a few to spare.
        ASSERT_TRUE(StepUntil([&] { return driver.steps >= until; }, n * 3 + 3));
    }
};

TEST_F(AiLocomotion, RunsToAStillTargetWithinTopSpeedAndStopsOnIt) {
    PlayerAI& ai = AddPlayer({.position = {0, 0, 20}});
    engine::GameObject& marker = *engine::GameObject::Create("Marker");
    ai.moveTargetIndicator = &marker.transform();
    SteeringDriver& driver = Drive(ai, Vector3(3, 0, 32));
    // Lets the components start before his top speed is read.
    Step();
    const float top = ai.maxSpeed();

    float fastest = 0;
    // Comparing positions exactly works because he is snapped onto a still target at the end;
    // merely slowing down near it would seldom hit the same floats.
    for (int i = 0; i < 400 && Body(ai).position() != driver.moveTarget; ++i) {
        StepsOf(driver, 1);
        fastest = std::max(fastest, math::Magnitude(Body(ai).velocity()));
    }
    EXPECT_EQ(Body(ai).position(), driver.moveTarget);
    EXPECT_EQ(Body(ai).velocity(), math::kZero);
    // The marker floats 1.5 above the target.
    EXPECT_EQ(marker.transform().position(), Vector3(3, 1.5f, 32));
    EXPECT_GT(fastest, top * 0.9f) << "he never got going";
    // Down the line of the target he is held to top speed; the sideways drift he cancels adds little.
    EXPECT_LE(fastest, top * 1.01f);

    // Once there he stays there.
    StepsOf(driver, 20);
    EXPECT_EQ(Body(ai).position(), driver.moveTarget);
}

TEST_F(AiLocomotion, SnapsOntoAStillTargetButNeverOntoAMovingOne) {
    PlayerAI& still = AddPlayer({.index = 1, .position = {0, 0, 20}});
    PlayerAI& chasing = AddPlayer({.index = 2, .position = {10, 0, 20}});
    SteeringDriver& toStill = Drive(still, Vector3(0.05f, 0, 20));
    SteeringDriver& toMoving = Drive(chasing, Vector3(10.05f, 0, 20));
    // Both players begin 0.05 from their targets and neither target really moves. The stated
    // velocity alone tells the two cases apart.
    toMoving.moveTargetVelocity = Vector3(0.4f, 0, 0);  // squared length 0.16

    StepsOf(toStill, 1);
    EXPECT_EQ(Body(still).position(), Vector3(0.05f, 0, 20));
    EXPECT_EQ(Body(still).velocity(), math::kZero);

    // Thirty steps rather than one, so that a late snap would show up as well.
    StepsOf(toMoving, 30);
    EXPECT_NE(Body(chasing).position(), toMoving.moveTarget);
}

TEST_F(AiLocomotion, TargetsStayOnTheFieldBeforeTheThrow) {
    struct Case {
        const char* name;
        bool isOffense;
        PlayState state;
        Vector3 body;
        Vector3 target;
        Vector3 expected;
    };
    // Ball at the 20; the defender's top speed is 8, so he may go no deeper than 110 - 8 * 4.5.
    const Case cases[] = {
        {"defender deep before the snap", false, PlayState::Start, {0, 0, 30}, {0, 0, 90}, {0, 0, 74}},
        {"defender deep after the snap", false, PlayState::Snapped, {0, 0, 30}, {0, 0, 90}, {0, 0, 74}},
        {"defender deep in the air", false, PlayState::Thrown, {0, 0, 30}, {0, 0, 90}, {0, 0, 90}},
        {"offense not held short", true, PlayState::Start, {0, 0, 30}, {0, 0, 90}, {0, 0, 90}},
        {"offense beyond the end line", true, PlayState::Snapped, {0, 0, 30}, {0, 0, 120}, {0, 0, 110}},
        {"standing past the sideline", true, PlayState::Start, {-27, 0, 40}, {-30, 0, 40}, {-26, 0, 40}},
        {"crossing the sideline", true, PlayState::Start, {0, 0, 20}, {-30, 0, 50}, {-26, 0, 46}},
        {"behind the back line", true, PlayState::Start, {0, 0, 0}, {0, 0, -20}, {0, 0, -10}},
        {"sideline first, then end line", true, PlayState::Snapped, {0, 0, 100}, {30, 0, 130}, {10, 0, 110}},
        {"no limits in the air", true, PlayState::Thrown, {0, 0, 20}, {-30, 0, 50}, {-30, 0, 50}},
    };
    FieldPosition().z = 20;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager().state = c.state;
        // A speed of 6.4 gives a top speed of 6.4 + 6.4 / 4 = 8, the figure behind the 74 in the
        // table. The remainder keeps the index below ten.
        PlayerAI& ai = AddPlayer({.isOffense = c.isOffense, .index = index++ % 10, .position = c.body, .speed = 6.4f});
        SteeringDriver& driver = Drive(ai, c.target);
        StepsOf(driver, 1);
        // Reads the player's target, where the clipping is done, and not the driver's, which keeps
        // the raw value.
        ExpectNear(ai.moveTarget, c.expected);
        driver.steering = false;
        ai.gameObject().SetActive(false);
    }
}

TEST_F(AiLocomotion, AVelocityChangeThatIsNotANumberIsSkippedAndLogged) {
    // An endless top speed pushes infinitely hard straight across: the change has 0 × ∞ along z.
    PlayerAI& ai = AddPlayer({.position = {0, 0, 20}, .speed = INF});
    SteeringDriver& driver = Drive(ai, Vector3(5, 0, 20));
    StepsOf(driver, 1);

    // Had the change been applied, the velocity would no longer be a number, and the position
    // would follow on the next step.
    EXPECT_EQ(Body(ai).velocity(), math::kZero);
    ASSERT_EQ(Errors().size(), 1u);
    // Brake amount, brake direction, push and direction to the target.
    EXPECT_THAT(Errors()[0], testing::EndsWith("0 | (0.00, 0.00, 0.00) | inf | (1.00, 0.00, 0.00)"));
}

TEST_F(AiLocomotion, RunningAwayFromTheTargetBrakesAtTheDecelerationRate) {
    PlayerAI& ai = AddPlayer({.position = {0, 0, 20}});
    SteeringDriver& driver = Drive(ai, Vector3(0, 0, 10));
    // The first step only starts the objects. With steering off he gets no push, so the velocity
    // set below is exactly what the braking begins from.
    driver.steering = false;
    Step();
    Body(ai).SetVelocity(Vector3(0, 0, 5));
    // ETA reads the player's own target, which the idle driver has not passed on yet.
    ai.moveTarget = driver.moveTarget;
    EXPECT_EQ(ai.ETA(), INF);

    driver.steering = true;
    StepsOf(driver, 1);
    // At a top speed of 6.4 the deceleration is 6.4 / 0.3 = 21.33, so one step of 0.02 takes off
    // 0.427 and leaves about 4.573.
    const float braked = 5 - ai.deceleration() * engine::Time::fixedDeltaTime;
    EXPECT_NEAR(Body(ai).velocity().z, braked, 1e-3f);
    EXPECT_NEAR(Body(ai).velocity().x, 0, 1e-5f);
}

TEST_F(AiLocomotion, TimeTillCollisionCountsStepsWhileClosingAndIsMinusOneApart) {
    PlayerAI& a = AddPlayer({.isOffense = true, .position = {0, 0, 20}});
    PlayerAI& b = AddPlayer({.isOffense = false, .position = {0, 0, 30}});
    Step();
    struct Case {
        Vector3 va, vb;
        float expected;
    };
    // The meeting point is a yard in front of b: 9 yards away, closed at (|va| + |vb|) × 0.02 per step.
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, -5}, 45},
        {{0, 0, 5}, {0, 0, 0}, 90},
        {{0, 0, -5}, {0, 0, 5}, -1},
        {{0, 0, 0}, {0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        // No step runs between setting the velocities and asking, so the 10 yards between the
        // players hold for the whole table. Two players standing still count as apart, not as an
        // endless wait.
        Body(a).SetVelocity(c.va);
        Body(b).SetVelocity(c.vb);
        EXPECT_NEAR(a.TimeTillCollision(b.transform()), c.expected, 0.05f);
    }
}

TEST_F(AiLocomotion, AngleRunsFromOneTacklerToWhereHeCannotCatchUp) {
    struct Case {
        const char* name;
        Vector3 tackler;
        float carrierSpeed, tacklerSpeed;
        // Whether some point of that sideline is reached by both at once.
        bool meetOnSideline;
    };
    const Case cases[] = {
        {"equal speeds, tackler ahead to the right", {4, 0, 40}, 4, 4, true},
        {"carrier faster, tackler ahead to the left", {-3, 0, 38}, 8, 4, false},
        {"tackler faster, tackler ahead", {2, 0, 45}, 2, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerAI& carrier = AddPlayer({.isOffense = true, .position = {0, 0, 30}, .speed = c.carrierSpeed});
        PlayerAI& tackler = AddPlayer({.isOffense = false, .position = c.tackler, .speed = c.tacklerSpeed});
        Step();
        const Vector3 s = carrier.position();
        // The tackler is credited with a yard of reach towards the carrier. From (4, 40) against a
        // carrier at (0, 30) that starts him at about (3.63, 39.07).
        const Vector3 reach = c.tackler + math::Normalized(s - c.tackler);
        const Vector3 aim = carrier.Angle(tackler.transform());

        EXPECT_FLOAT_EQ(aim.x, c.tackler.x > 0 ? -26.663f : 26.663f) << "the sideline away from him";
        EXPECT_GT(aim.z, s.z);
        // Distance over top speed is the time each needs. When the carrier is the faster one, no
        // such shared moment is required of the aim point.
        if (c.meetOnSideline) {
            // Both get there at the same moment.
            EXPECT_NEAR(math::Distance(aim, s) / carrier.maxSpeed(), math::Distance(aim, reach) / tackler.maxSpeed(),
                        1e-3f);
        }
        carrier.gameObject().SetActive(false);
        tackler.gameObject().SetActive(false);
    }
}

TEST_F(AiLocomotion, AngleGoesStraightForTheEndZoneOncePastASlowerTackler) {
    engine::Time::timeScale = 0.0f;  // started, never stepped: both stay where they were put
    PlayerAI& carrier = AddPlayer({.isOffense = true, .position = {3, 0, 50}, .speed = 4});
    PlayerAI& tackler = AddPlayer({.isOffense = false, .position = {1, 0, 45}, .speed = 2});
    Step();
    // He is 5 yards past the tackler with a top speed of 7.4 against 6.9, so he keeps his x of 3
    // and does not veer to a sideline.
    EXPECT_EQ(carrier.Angle(tackler.transform()), Vector3(3, 0, 105));
}

TEST_F(AiLocomotion, BestAngleWithoutAClosingOpponentRunsStraightDownTheField) {
    FieldPosition().z = 20;
    PlayerAI& carrier = AddPlayer({.isOffense = true, .position = {10, 0, 40}});
    PlayerAI& chaser = AddPlayer({.isOffense = false, .position = {10, 0, 30}});
    Step();
    Body(carrier).SetVelocity(Vector3(0, 0, 6));
    Body(chaser).SetVelocity(Vector3(0, 0, 3));  // falling behind
    // The chaser loses 3 yards a second and so puts no bend in the run; the aim is exactly one
    // yard ahead.
    EXPECT_EQ(carrier.BestAngle(), carrier.position() + Vector3(0, 0, 1));

    // A tackler closing from ahead and to the left turns him to the right.
    Body(chaser).SetVelocity(math::kZero);
    // The tackler is given no speed of his own, as the carrier running at him does the closing.
    // His x of 6 is left of the carrier's 10, so the way round him is towards +x.
    chaser.rb->SetPosition(Vector3(6, 0, 48));
    Step();
    EXPECT_GT(carrier.BestAngle().x, carrier.position().x);
}

TEST_F(AiLocomotion, TurnsGraduallyTowardsTheLookTargetAndIgnoresOneThatIsNotANumber) {
    PlayerAI& ai = AddPlayer({.position = {0, 0, 20}});
    // The target is the spot he stands on, which leaves turning as the only thing to watch.
    SteeringDriver& driver = Drive(ai, Vector3(0, 0, 20));
    driver.lookTarget = Vector3(10, 5, 20);  // its height does not count

    StepsOf(driver, 1);
    const float first = math::Angle(ai.transform().forward(), math::kForward);
    // The full turn is 90 degrees. The bounds rule out both a player who does not turn and one who
    // snaps round in a single step.
    EXPECT_GT(first, 5);
    EXPECT_LT(first, 60);
    StepsOf(driver, 40);
    ExpectNear(ai.transform().forward(), math::kRight);

    const engine::Quaternion before = ai.transform().rotation();
    driver.lookTarget = Vector3(std::nanf(""), 0, 0);
    StepsOf(driver, 3);
    // Exact equality, since even one step with the bad target would spoil the rotation for good.
    EXPECT_EQ(ai.transform().rotation(), before);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(AiLocomotion, AnAirborneBodyIsPulledBackToTheGroundEvenWhenDown) {
    for (const bool down : {false, true}) {
        SCOPED_TRACE(down ? "down" : "on his feet");
        // His height must be free, or the pull to the ground could not show. The different x keeps
        // the second player clear of the first, who stays in the scene.
        PlayerAI& ai = AddPlayer({.position = {down ? 5.0f : 0.0f, 1, 20}, .frozenUpright = false});
        // A target at his own height, so the steering itself moves him level.
        SteeringDriver& driver = Drive(ai, Vector3(0, 1, 40));
        ai.tackled = down;
        StepsOf(driver, 1);
        // The pull is 20 yards a second, so one step of 0.02 brings him from 1 down to 0.6.
        EXPECT_NEAR(Body(ai).position().y, 1 - 20 * engine::Time::fixedDeltaTime, 1e-3f);
        driver.steering = false;
    }
}

TEST_F(AiLocomotion, OffensivePlayersReportWhetherTheyMoveAndADownedOneKeepsHisLastReport) {
    PlayerAI& runner = AddPlayer({.index = 3, .position = {0, 0, 20}});
    PlayerAI& stander = AddPlayer({.index = 4, .position = {5, 0, 20}});
    PlayerAI& defender = AddPlayer({.isOffense = false, .index = 5, .position = {-5, 0, 20}});
    SteeringDriver& run = Drive(runner, Vector3(0, 0, 40));
    Drive(stander, Vector3(5, 0, 20));
    Drive(defender, Vector3(-5, 0, 40));
    StepsOf(run, 10);

    // A reference to the live table, so the check after the tackle sees whatever was written in
    // between.
    const auto& inMotion = PlayerAIStatics().inMotion;
    EXPECT_TRUE(inMotion[3]);
    EXPECT_FALSE(inMotion[4]);
    EXPECT_FALSE(inMotion[5]) << "a defender's index is not the offense's";
    EXPECT_EQ(PlayerAIStatics().MovingCount(), 1);
    EXPECT_TRUE(AnimatorOf(runner)->GetBool("isBouncing"));
    EXPECT_FALSE(AnimatorOf(stander)->GetBool("isBouncing"));

    // Knocked down and sliding to a stop: his last report stands.
    runner.tackled = true;
    // Aiming at his own position makes him brake. Stopping from top speed takes about 0.3 s and
    // the 60 steps last 1.2 s, so he has long been still when the table is read.
    run.moveTarget = runner.position();
    StepsOf(run, 60);
    EXPECT_TRUE(inMotion[3]);
}

TEST_F(AiLocomotion, TackleBoxAndFrontTests) {
    engine::Time::timeScale = 0.0f;  // started, never stepped: each stays where he was put
    FieldPosition().z = 30;
    FieldPosition().SetX(2);
    struct Case {
        Vector3 position;
        bool inBox;
    };
    // The ball is at (2, 30) and the box reaches 6 yards to either side: 7.9 is 5.9 away and
    // inside, 8.1 is 6.1 away and outside. A player level with the ball or beyond it is not in the
    // box.
    const Case cases[] = {
        {{2, 0, 25}, true},     {{7.9f, 0, 25}, true}, {{8.1f, 0, 25}, false},
        {{-3.9f, 0, 29}, true}, {{2, 0, 30}, false},   {{2, 0, 35}, false},
    };
    for (const Case& c : cases) {
        PlayerAI& ai = AddPlayer({.position = c.position});
        Step();
        EXPECT_EQ(ai.IsInTacklBox(), c.inBox) << c.position.x << ", " << c.position.z;
        ai.gameObject().SetActive(false);
    }

    // The target faces down the field: a player ahead of him is in front, one behind is not.
    PlayerAI& ahead = AddPlayer({.position = {0, 0, 50}});
    PlayerAI& behind = AddPlayer({.position = {0, 0, 40}});
    PlayerAI& target = AddPlayer({.isOffense = false, .position = {3, 0, 45}});
    Step();
    EXPECT_TRUE(ahead.IsInFrontOf(target.transform()));
    EXPECT_FALSE(behind.IsInFrontOf(target.transform()));
}

TEST_F(AiLocomotion, BestAngleKeepsToTheRouteBehindTheLineOnly) {
    FieldPosition().z = 30;
    // Waypoints are offsets from the route's start at (2, 20), giving (2, 20.5), (29, 23) and (6,
    // 26).
    Playbook().GetAssignment(9) =
        Assignment(AssignmentType::Route, FieldPoint(0, 0), {FieldPoint(0, 0.5f), FieldPoint(27, 3), FieldPoint(4, 6)});
    PlayerAI& carrier = AddPlayer({.isOffense = true, .index = 9, .position = {2, 0, 20}});
    // A defender with the ball behind the line has no route to follow.
    PlayerAI& returner = AddPlayer({.isOffense = false, .index = 10, .position = {-2, 0, 22}});
    Step();
    // Switched off so that their own steps cannot move them or overwrite the route fields set
    // below; BestAngle can still be called directly.
    carrier.SetEnabled(false);
    returner.SetEnabled(false);
    carrier.routeStart = Vector3(2, 0, 20);
    carrier.routeIndex = 0;

    // The first waypoint is within a yard and the second off the field: he aims at the third.
    EXPECT_EQ(carrier.BestAngle(), Vector3(6, 0, 26));
    // BestAngle advances the index itself as it skips waypoints, so asking for the angle changes
    // the player's state.
    EXPECT_EQ(carrier.routeIndex, 2);

    // Past the line of scrimmage the route no longer counts.
    carrier.rb->SetPosition(Vector3(2, 0, 31));
    Step();
    EXPECT_EQ(carrier.BestAngle(), carrier.position() + Vector3(0, 0, 1));
    EXPECT_EQ(returner.BestAngle(), returner.position() + Vector3(0, 0, 1));
    EXPECT_TRUE(Errors().empty());
}
