/*
 * Tests what players decide to do in each phase of a play: lining up, running routes, blocking,
 * blitzing, covering, playing a zone and going for a pass. Most tests write an assignment into the
 * playbook or the defense globals, let the coordinators start, hold the players who must stay put
 * and then change the play state. The result is read from moveTarget and lookTarget, or from where
 * the player ends up. Timing matters: roles are written after the coordinators have started, and
 * exact decisions are checked by calling FixedUpdate once on a held player.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics.h"
#include "game/ai/defense.h"
#include "game/ai/offense.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/play/hit_box.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;
namespace math = engine::math;

class AiRoles : public AiTest {
protected:
    void SetUp() override {
        // The scene has to be loaded first; the ball's line and the play state are then set for
        // the test about to run.
        AiTest::SetUp();
        FieldPosition().z = 20;
        GameManager().state = PlayState::Start;
    }

    // Lines the players up (state Start) until each stands still on his spot.
    void LineUp(std::initializer_list<PlayerAI*> players) {
        GameManager().state = PlayState::Start;
        // Without these steps a second call would return at once, because the players still stand
        // exactly on their old targets.
        Step(2);  // at least one step sets the targets
        ASSERT_TRUE(StepUntil(
            [&] {
                for (PlayerAI* ai : players) {
                    // Exact comparison is enough, since a player close to a still target is
                    // snapped onto it and his velocity becomes zero.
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
    // The start of the route is recorded while he is lined up, so a few more steps let it take the
    // exact spot he has just reached.
    Step(3);
    EXPECT_EQ(receiver.routeStart, Vector3(5, 0, 20));

    GameManager().state = PlayState::Snapped;
    float widest = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            // Watched throughout the route, because the bad waypoint might be aimed at for a
            // single step.
            widest = std::max(widest, std::abs(receiver.moveTarget.x));
            // An index equal to the number of waypoints means the route is finished.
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
    // The target keeps moving one yard ahead of him, so he does not slow down to stop on it.
    EXPECT_NEAR(receiver.moveTarget.z, receiver.position().z + 1, 0.2f);

    // The next set-up starts the route over.
    GameManager().state = PlayState::Start;
    Step(2);
    EXPECT_EQ(receiver.routeIndex, 0);
}

TEST_F(AiRoles, AReceiverWithoutARouteHoldsHisSpot) {
    // With no waypoints the route is finished from the start, yet he must not run on straight as a
    // receiver does after his last waypoint.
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
    // The offset is added to the ball's place: 3 + 10 across and 20 - 1 deep.
    EXPECT_EQ(receiver.position(), Vector3(13, 0, 19));

    GameManager().saveGame.playFlipped = true;
    ASSERT_NO_FATAL_FAILURE(LineUp({&receiver}));
    // Only the offset is mirrored, not the ball's own x: 3 - 10 = -7.
    EXPECT_EQ(receiver.position(), Vector3(-7, 0, 19));
}

TEST_F(AiRoles, ADownedPlayerGetsUpOnlyAfterACatchWithAMomentOfImmunity) {
    PlayerAI& ai = AddPlayer({.index = 2, .position = {0, 0, 20}});
    Step();
    // Puts him in the state of a tackled player by hand, with his wait already over and his body
    // free to topple, so the play state is all that can keep him down.
    ai.tackled = true;
    ai.getUpTimer = 0;
    ai.rb->SetConstraints(engine::RigidbodyConstraints::None);

    GameManager().state = PlayState::Thrown;
    Step(100);
    EXPECT_TRUE(ai.tackled) << "nobody gets up while the ball is in the air";

    GameManager().state = PlayState::Caught;
    ASSERT_TRUE(StepUntil([&] { return !ai.tackled; }, 400));
    // The timer is wound back for the next fall. The tolerance covers about one step of 0.02 that
    // may have passed since.
    EXPECT_NEAR(ai.getUpTimer, ai.getUpTime, 0.03f);
    EXPECT_NEAR(ai.immunity, 1, 1e-5f);
    // Upright again, he needs his height and rotation frozen as before, or the next contact could
    // tip him over.
    EXPECT_EQ(ai.rb->constraints(),
              engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
}

TEST_F(AiRoles, DefendersOnTheSameSpotStackUpByIndex) {
    PlayerAI& d0 = AddPlayer({.isOffense = false, .index = 0, .position = {-6, 0, 24}});
    PlayerAI& d1 = AddPlayer({.isOffense = false, .index = 1, .position = {0, 0, 26}});
    PlayerAI& d2 = AddPlayer({.isOffense = false, .index = 2, .position = {6, 0, 28}});
    // Lined up, players pass through each other, as on the field.
    constexpr int LINED_UP = 9;
    for (PlayerAI* ai : {&d0, &d1, &d2}) ai->model->gameObject().layer = LINED_UP;
    engine::Physics::IgnoreLayerCollision(LINED_UP, LINED_UP);
    AddCoordinators();
    Step();
    // Three linemen given the same gap share one spot.
    auto& assignments = DefenseGlobals().assignments;
    assignments[1].gap = assignments[0].gap;
    assignments[2].gap = assignments[0].gap;
    ASSERT_NO_FATAL_FAILURE(LineUp({&d0, &d1, &d2}));

    const Vector3 spot = Defense::StartPosition(0);
    // A defender moves one yard back for each lower-numbered teammate on the spot, so index 0
    // keeps it, 1 stands at +1 and 2 at +2.
    EXPECT_LT(math::Distance(d0.position(), spot), 0.01f);
    EXPECT_LT(math::Distance(d1.position(), spot + Vector3(0, 0, 1)), 0.01f);
    EXPECT_LT(math::Distance(d2.position(), spot + Vector3(0, 0, 2)), 0.01f);
    // Defenders face the offense.
    EXPECT_LT(d0.transform().forward().z, -0.99f);
    // The rule belongs to the physics as a whole and not to these players, so it is put back for
    // later tests.
    engine::Physics::IgnoreLayerCollision(LINED_UP, LINED_UP, false);
}

TEST_F(AiRoles, ABlockerTakesHisManButStaysWithinThreeYardsOfThePasser) {
    Playbook().GetAssignment(3) = Assignment(AssignmentType::Block, FieldPoint(0, -1), {});
    AddQuarterback({0, 0, 15});
    PlayerAI& blocker = AddPlayer({.index = 3, .position = {0, 0, 17}});
    PlayerAI& rusher = AddPlayer({.isOffense = false, .index = 1, .position = {0, 0, 20}});
    AddCoordinators();
    // The players start before the rusher is held, so the coordinators can find him. Holding him
    // then fixes the 5 yards the result depends on.
    StartObjects();
    Hold(rusher);

    GameManager().state = PlayState::Snapped;
    Step(120);
    // His lead point is the rusher himself, 5 yards from the passer: held at 3.
    EXPECT_LT(math::Distance(blocker.position(), Vector3(0, 0, 18)), 0.05f);
    EXPECT_EQ(OffenseGlobals().assignments[3].responsibility.get(), &rusher.transform());
    EXPECT_GT(blocker.transform().forward().z, 0.99f) << "he faces away from the passer";
}

TEST_F(AiRoles, ABlitzerGoesThroughHisGapThenForThePasser) {
    // The passer straight behind the lineman, the blitzer straight in front of him.
    AddQuarterback({-1.5f, 0, 14});
    PlayerAI& lineman = AddPlayer({.index = 2, .position = {-1.5f, 0, 20}});
    PlayerAI& blitzer = AddPlayer({.isOffense = false, .index = 4, .position = {-1.5f, 0, 23}});
    AddCoordinators();
    StartObjects();
    Hold(lineman);
    // The role and the gap are written after the start, in place of whatever the coordinators
    // chose.
    DefenseGlobals().assignments[4].role = DefenderRole::Blitz;
    DefenseGlobals().assignments[4].gap = 2;
    // The gap point follows from this length: 1.5 to the -x side of the lineman at -1.5 gives -3.
    Defense::package().gapLength.value = 1.5f;
    // A gap numbered below 4 lies to -x of the lineman, seen from in front of him.
    const Vector3 gapPoint(-3, 0, 20);

    GameManager().state = PlayState::Snapped;
    Step(2);
    EXPECT_LT(math::Distance(blitzer.moveTarget, gapPoint), 1e-3f);

    // Until he switches he aims beside the lineman, a gap length off his line to him.
    float widestMiss = 0;
    // The condition also keeps a record. Until the aim jumps to the passer, it notes how far the
    // distance between aim point and lineman strays from 1.5. That distance must hold even as the
    // blitzer's line to him turns.
    ASSERT_TRUE(StepUntil(
        [&] {
            if (math::Distance(blitzer.moveTarget, Vector3(-1.5f, 0, 14)) < 1e-3f) return true;
            widestMiss = std::max(widestMiss, std::abs(math::Distance(blitzer.moveTarget, lineman.position()) - 1.5f));
            return false;
        },
        300));
    EXPECT_LT(widestMiss, 1e-3f);
    EXPECT_LT(blitzer.position().z, 21.0f) << "not before he reached the line";
    // The result is not checked here because the expectation below reports the failure.
    StepUntil([&] { return blitzer.position().z < 16; }, 300);
    EXPECT_LT(blitzer.position().z, 16) << "he comes on for the passer";
}

TEST_F(AiRoles, ACoverPlayerOnAStandingReceiverStaysWhereHeIs) {
    Playbook().GetAssignment(9) = Assignment(AssignmentType::Route, FieldPoint(12, 0), {});
    PlayerAI& receiver = AddPlayer({.index = 9, .position = {12, 0, 20}});
    PlayerAI& corner = AddPlayer({.isOffense = false, .index = 8, .position = {12, 0, 27}});
    AddCoordinators();
    StartObjects();
    // A held receiver has no velocity, so nothing draws the corner away from his place 7 yards
    // deeper.
    Hold(receiver);
    DefenseGlobals().assignments[8].role = DefenderRole::Cover;
    DefenseGlobals().assignments[8].man = &receiver.transform();

    GameManager().state = PlayState::Snapped;
    Step(60);
    // A target velocity of zero lets the corner come to rest on his spot. With a moving target he
    // would not be snapped to it.
    EXPECT_EQ(corner.moveTargetVelocity, math::kZero);
    EXPECT_LT(math::Distance(corner.position(), Vector3(12, 0, 27)), 1e-3f);
    EXPECT_LT(corner.transform().forward().z, -0.99f) << "he watches his man";
}

TEST_F(AiRoles, ACoverPlayerStaysWithAReceiverWhoRunsDeep) {
    Playbook().GetAssignment(9) = Assignment(AssignmentType::Route, FieldPoint(12, 0), {FieldPoint(0, 40)});
    PlayerAI& receiver = AddPlayer({.index = 9, .position = {12, 0, 20}});
    PlayerAI& back = AddPlayer({.isOffense = false, .index = 8, .position = {14.5f, 0, 26}});
    AddCoordinators();
    Step(3);  // a step before the snap takes his spot as the route's start
    GameManager().state = PlayState::Snapped;
    Step();
    DefenseGlobals().assignments[8].role = DefenderRole::Cover;
    DefenseGlobals().assignments[8].man = &receiver.transform();
    Step(200);  // about 2.8 s
    // Reaching 6.4 yards a second takes about 1 s and 3.2 yards. The other 1.8 s add some 11.5,
    // for a depth near 34.7, so 33 proves he really ran the route.
    EXPECT_GT(receiver.position().z, 33);
    EXPECT_LT(math::Distance(back.position(), receiver.position()), 6) << "he kept with the receiver";
    // Being near is not enough: a defender trailing by more than a yard has been beaten deep.
    EXPECT_GT(back.position().z, receiver.position().z - 1) << "he stays on top of him";
}

TEST_F(AiRoles, AZoneDefenderSitsOverHisReceiversAndNotShallowerThanTheLinebackersInTheBox) {
    struct Case {
        const char* name;
        std::vector<Vector3> receivers;
        Vector3 expected;
    };
    // Ball at (0, 20); zone creep 4, linebacker depth 5: the box floor is z = 25.
    const Case cases[] = {
        {"two wide apart", {{-10, 0, 30}, {14, 0, 26}}, {2, 0, 34}},
        {"two shallow in the box", {{-2, 0, 19}, {2, 0, 18}}, {0, 0, 25}},
        {"three deep", {{-20, 0, 40}, {-10, 0, 30}, {0, 0, 35}}, {-10, 0, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the roles, zones and players of the previous case. The ball's line is global as
        // well and has to be set again afterwards.
        ResetGlobalsForTesting();
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        FieldPosition().z = 20;
        std::vector<PlayerAI*> receivers;
        for (size_t i = 0; i < c.receivers.size(); ++i) {
            receivers.push_back(&AddPlayer({.index = 7 + static_cast<int>(i), .position = c.receivers[i]}));
        }
        PlayerAI& safety = AddPlayer({.isOffense = false, .index = 9, .position = {0, 0, 40}});
        AddCoordinators();
        StartObjects();
        for (PlayerAI* r : receivers) Hold(*r);
        GameManager().state = PlayState::Snapped;
        Defense::package().zoneCreep.value = 4;
        Defense::package().linebackerOffset.value = 5;
        auto& assignment = DefenseGlobals().assignments[9];
        assignment.role = DefenderRole::Zone;
        // Only the safety plays a zone, so every receiver nobody covers is his.
        for (auto& other : DefenseGlobals().assignments) {
            if (&other != &assignment) other.role = DefenderRole::Blitz;
        }
        Step(3);
        // Checked first, because the expected spot means nothing if the zone holds a different set
        // of receivers.
        ASSERT_EQ(assignment.zone.size(), c.receivers.size());
        ExpectNear(safety.moveTarget, c.expected);
    }
}

TEST_F(AiRoles, CalculateLeadMeetsAMovingTargetOrFallsBack) {
    PlayerAI& chaser = AddPlayer({.isOffense = false, .position = {0, 0, 20}});  // top speed 6.4
    Step();
    // Far from any real meeting point, so it cannot be mistaken for a computed one.
    const Vector3 fallback(99, 0, 99);
    struct Case {
        const char* name;
        Vector3 target, velocity;
        bool meets;
    };
    // Matching speeds in a straight chase count as no meeting, since the gap of 5 yards never
    // shrinks.
    const Case cases[] = {
        {"standing", {5, 0, 30}, {0, 0, 0}, true},
        {"running across", {-10, 0, 30}, {5, 0, 0}, true},
        {"running at him", {0, 0, 40}, {0, 0, -8}, true},
        {"slower, running away", {0, 0, 25}, {0, 0, 4}, true},
        {"faster, running away", {0, 0, 25}, {0, 0, 8}, false},
        {"as fast, running away", {0, 0, 25}, {0, 0, 6.4f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector3 lead = chaser.CalculateLead(c.target, c.velocity, fallback);
        if (!c.meets) {
            EXPECT_EQ(lead, fallback);
            continue;
        }
        const float speed = math::Magnitude(c.velocity);
        if (speed == 0) {
            // Returned here because the time below divides by the target's speed.
            EXPECT_EQ(lead, c.target);
            continue;
        }
        // Both reach the point at the same moment, the chaser at his top speed.
        const float t = math::Distance(lead, c.target) / speed;
        EXPECT_NEAR(math::Distance(lead, chaser.position()), chaser.maxSpeed() * t, 1e-3f);
        EXPECT_GT(glm::dot(lead - c.target, c.velocity), 0) << "ahead of the target";
    }
}

TEST_F(AiRoles, ClosestOpponentAndTeammateInSpot) {
    PlayerAI& me = AddPlayer({.isOffense = false, .index = 5, .position = {0, 0, 30}});
    PlayerAI& lower = AddPlayer({.isOffense = false, .index = 3, .position = {4, 0, 30}});
    AddPlayer({.isOffense = false, .index = 7, .position = {-4, 0, 30}});
    PlayerAI& near = AddPlayer({.isOffense = true, .index = 1, .position = {1, 0, 25}});
    PlayerAI& tie = AddPlayer({.isOffense = true, .index = 2, .position = {-1, 0, 25}});
    StartObjects();
    for (PlayerAI* ai : {&me, &lower, &near, &tie}) Hold(*ai);

    // Distance is measured from the point passed in, not from the player who asks. Both opponents
    // are 1 yard from this one.
    EXPECT_EQ(me.ClosestOpponent(Vector3(0, 0, 25)), &near.transform()) << "the first in list order on a tie";
    EXPECT_EQ(me.ClosestOpponent(Vector3(-3, 0, 25)), &tie.transform());
    EXPECT_EQ(lower.ClosestOpponent(Vector3(50, 0, 0)), &near.transform());

    // The lower-numbered teammate at x = 4 holds the spot at a distance of 0.5 but not at 1.1.
    EXPECT_TRUE(me.TeammateInSpot(Vector3(4.5f, 0, 30)));
    EXPECT_FALSE(me.TeammateInSpot(Vector3(5.1f, 0, 30)));
    EXPECT_FALSE(me.TeammateInSpot(Vector3(-4, 0, 30))) << "a higher index does not hold a spot";
    EXPECT_FALSE(lower.TeammateInSpot(Vector3(0, 0, 30)));
}

// Splits the pass in two so that a test can run the play up to the throw: Throw creates the ball,
// and Release sends it off. Release and the helpers below it use the ball pointers and so must
// come after Throw.
class AiPassInTheAir : public AiRoles {
protected:
    // A pass from (0, 1.8, 18) that comes down through 1 yard high at (8, 32) after 1.2 s.
    void Throw() {
        ball = &AddBall({0, 1.8f, 18});
        ballRb = ball->GetComponent<engine::Rigidbody>();
        ballRb->SetUseGravity(true);
        Step();
    }
    void Release() {
        constexpr float T = 1.2f;
        // Velocity is distance over time, with the fall added for the height. 4.905 is half of
        // gravity's 9.81, so the upward part is (1.0 - 1.8 + 7.063) / 1.2, about 5.22.
        ballRb->SetVelocity(Vector3(8 / T, (1.0f - 1.8f + 4.905f * T * T) / T, 14 / T));
        GameManager().state = PlayState::Thrown;
        // Called after the velocity and the state are set, and directly, so that the catcher can
        // be read without waiting for another step.
        Offense::DetermineTarget();
    }
    // Steps until the ball comes down through catching height.
    void UntilCatchable() {
        // The ball also passes other heights on its way up, so the check on its downward speed
        // picks the end of the flight.
        ASSERT_TRUE(StepUntil([&] { return ballRb->velocity().y < 0 && ball->transform().position().y < 1.4f; }, 200));
    }
    Vector3 BallGround() const {
        const Vector3 p = ball->transform().position();
        return Vector3(p.x, 0, p.z);
    }

    engine::GameObject* ball = nullptr;
    engine::Rigidbody* ballRb = nullptr;
};

TEST_F(AiPassInTheAir, TheCatcherRunsUnderThePassAndFacesTheBall) {
    Playbook().GetAssignment(8) = Assignment(AssignmentType::Route, FieldPoint(8, 10), {});
    AddQuarterback({0, 0, 17});
    PlayerAI& receiver = AddPlayer({.index = 8, .position = {12, 0, 28}});
    AddCoordinators();
    Throw();
    GameManager().state = PlayState::Snapped;
    Step(3);
    Release();
    // Asserted, as the rest of the test makes no sense if he was not chosen to catch the pass.
    ASSERT_EQ(OffenseGlobals().catcher.get(), &receiver.transform());

    Step(3);
    // The offense refreshes the catch point every frame, after the players' steps.
    EXPECT_LT(math::Distance(receiver.moveTarget, OffenseGlobals().catchST.point), 0.1f);
    ASSERT_NO_FATAL_FAILURE(UntilCatchable());
    // He has about 5.7 yards to go from (12, 28) to (8, 32). From a standstill 1.2 s of
    // acceleration at 6.4 covers about 4.6, which the tolerance allows for.
    EXPECT_LT(math::Distance(receiver.position(), BallGround()), 1.5f) << "he is there when the ball comes down";
    ASSERT_TRUE(StepUntil([&] { return math::Distance(ball->transform().position(), receiver.position()) < 2; }, 30));
    Step(8);
    EXPECT_LT(receiver.transform().forward().z, -0.5f) << "he turns to face the incoming ball";
}

TEST_F(AiPassInTheAir, ADefenderUnderThePathPlaysTheBallAndADeepOneComesUpTheCatchLine) {
    Playbook().GetAssignment(8) = Assignment(AssignmentType::Route, FieldPoint(8, 10), {});
    AddQuarterback({0, 0, 17});
    // The receiver is late: he plays the ball at the far end of the catchable stretch.
    AddPlayer({.index = 8, .position = {12, 0, 38}});
    PlayerAI& underneath = AddPlayer({.isOffense = false, .index = 4, .position = {7, 0, 30}});
    PlayerAI& deep = AddPlayer({.isOffense = false, .index = 9, .position = {12, 0, 45}});
    AddCoordinators();
    Throw();
    GameManager().state = PlayState::Snapped;
    Step(3);
    Hold(underneath);
    Hold(deep);

    // Thrown before any pass had a catcher: there is no catch point to play.
    GameManager().state = PlayState::Thrown;
    underneath.SetEnabled(true);
    Step(3);
    // Without a catch point he stays where he is rather than running to some left-over default.
    EXPECT_EQ(underneath.moveTarget, underneath.position());
    // Back to the state before the throw, with the defender held, so that the real pass starts
    // from the same set-up.
    GameManager().state = PlayState::Snapped;
    Hold(underneath);

    Release();
    underneath.SetEnabled(true);
    deep.SetEnabled(true);
    Step(3);
    // On the ball's ground track, within the stretch where it can be caught.
    const Vector3 track = math::Normalized(Vector3(8, 0, 14));
    const Vector3 fromThrow = underneath.moveTarget - Vector3(0, 0, 18);
    // Removing the part along the track leaves his sideways distance from it, which should be
    // close to zero.
    EXPECT_LT(math::Magnitude(fromThrow - track * glm::dot(fromThrow, track)), 0.05f);
    const auto& zone = OffenseGlobals().catchableZone;
    // The two entries are the near and far ends of the stretch where the ball can be caught.
    EXPECT_GE(underneath.moveTarget.z, zone[0].point.z - 0.1f);
    EXPECT_LE(underneath.moveTarget.z, zone[1].point.z + 0.1f);
    EXPECT_LT(underneath.moveTarget.z, OffenseGlobals().catchST.point.z - 0.3f) << "he cuts in before the catcher";

    // The deep defender takes the catch point's x and comes forward along that line, instead of
    // cutting across to the ball's track.
    EXPECT_NEAR(deep.moveTarget.x, OffenseGlobals().catchST.point.x, 0.05f);
    EXPECT_LT(deep.moveTarget.z, 45);
    ASSERT_NO_FATAL_FAILURE(UntilCatchable());
    EXPECT_LT(deep.position().z, 44) << "he came up";
}

TEST_F(AiRoles, ABlitzerPastTheLineLeadsAPasserOnTheRun) {
    engine::GameObject& qb = AddQuarterback({0, 0, 12});
    engine::GameObject& legs = *engine::GameObject::Create("QB legs");
    legs.transform().SetPosition({0, 0, 12});
    auto& legsRb = legs.AddComponent<engine::Rigidbody>();
    legsRb.SetUseGravity(false);
    legsRb.SetDetectCollisions(false);
    // The passer's speed is read from this separate body, so the passer object itself needs no
    // rigidbody.
    qb.AddComponent<HitBox>().qbRB = &legsRb;
    PlayerAI& lineman = AddPlayer({.index = 1, .position = {-3, 0, 20}});
    // He starts at z = 16, already past the line at 20, so going through the gap is behind him.
    PlayerAI& blitzer = AddPlayer({.isOffense = false, .index = 2, .position = {0, 0, 16}});
    AddCoordinators();
    Step();
    Hold(lineman);
    DefenseGlobals().assignments[2].role = DefenderRole::Blitz;
    DefenseGlobals().assignments[2].gap = 1;

    GameManager().state = PlayState::Snapped;
    legsRb.SetVelocity({4, 0, 0});  // the passer scrambles to his right
    Step(2);
    // Aimed ahead of the passer, where a chase at top speed meets him.
    EXPECT_GT(blitzer.moveTarget.x, 1);
    EXPECT_NEAR(blitzer.moveTarget.z, 12, 1e-3f);
    EXPECT_EQ(blitzer.moveTarget.y, 0);
}

TEST_F(AiRoles, DefendersWhoCannotPickThePassOffDefendItsCatchPoint) {
    struct Case {
        const char* name;
        Vector3 catchPoint, defender, ballVelocity;
        bool withCatcher;
        Vector3 expected;
    };
    // The ball is on the ground track at (0, 20), the catcher 10 short of the catch point running at
    // 5, the defender's top speed 8, the catcher's 6.4.
    const Case cases[] = {
        {"catch in the end zone", {5, 0, 102}, {0, 0, 60}, {0, 0, 10}, true, {5, 0, 102}},
        {"shallower, in reach of the catch point", {0, 0, 40}, {0, 0, 30}, {0, 0, 10}, true, {0, 0, 40}},
        // He meets the receiver's run on from the catch point: 28.5 + 5 × 7.337.
        {"shallower, too far: cut off the run", {0, 0, 40}, {20, 0, 10}, {0, 0, 10}, true, {0, 0, 65.19f}},
        {"shallower, too far, no catcher", {0, 0, 40}, {20, 0, 10}, {0, 0, 10}, false, {20, 0, 10}},
        // Reach 16, 4.5 across once the yard and a half is taken off: 50 - √(16² - 4.5²).
        {"deeper: come up the catch line", {0, 0, 40}, {6, 0, 50}, {0, 0, 10}, true, {0, 0, 34.646f}},
        // Reach 4: too far across; cut off his run towards the far sideline.
        {"deeper, too far: the sideline", {0, 0, 40}, {20, 0, 60}, {0, 0, 40}, true, {-26, 0, 83.78f}},
        {"deeper, too far, no catcher", {0, 0, 40}, {20, 0, 60}, {0, 0, 40}, false, {20, 0, 60}},
    };
    engine::GameObject& ball = AddBall({0, 3, 20});
    PlayerAI& catcher = AddPlayer({.index = 8, .position = {0, 0, 30}});
    PlayerAI& defender = AddPlayer({.isOffense = false, .index = 9, .position = {0, 0, 50}, .speed = 6.4f});
    Step();
    Hold(catcher);
    Hold(defender);
    GameManager().state = PlayState::Thrown;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OffenseRecord& offense = OffenseGlobals();
        // The record is filled in by hand. No coordinators are in this scene, so nothing
        // recalculates it between the cases.
        offense.hasCatchPoint = true;
        offense.catchST = SpaceTime(c.catchPoint, 0);
        // A stretch the ball covers far too soon for him to get there.
        offense.catchableZone = {SpaceTime(c.catchPoint, 0.01f), SpaceTime(c.catchPoint + Vector3(0, 0, 0.1f), 0.02f)};
        offense.catcher = c.withCatcher ? &catcher.transform() : nullptr;
        ball.GetComponent<engine::Rigidbody>()->SetVelocity(c.ballVelocity);
        catcher.rb->SetPosition(c.catchPoint - Vector3(0, 0, 10));
        catcher.rb->SetVelocity({0, 0, 5});
        defender.rb->SetPosition(c.defender);
        defender.rb->SetVelocity(math::kZero);

        // Called by hand on a held player: one decision is made from exactly these positions,
        // before the physics can move anyone.
        defender.FixedUpdate();
        ExpectNear(defender.moveTarget, c.expected, 0.01f);
        EXPECT_EQ(defender.lookTarget, defender.moveTarget);
    }
}

TEST_F(AiRoles, CoverageLeadSitsOffTheReceiverBySpacingOrRunsAlongsideWhenBeaten) {
    PlayerAI& receiver = AddPlayer({.index = 9, .position = {10, 0, 30}});
    PlayerAI& back = AddPlayer({.isOffense = false, .index = 8, .position = {8, 0, 36}});
    AddCoordinators();
    Step();
    Hold(receiver);
    Hold(back);
    Defense::package().backSpacing.value = 2;
    receiver.rb->SetVelocity({0, 0, 6});
    const Vector3 fallback(-50, 0, -50);

    struct Case {
        bool inside, under;
        float dx;
    };
    // The first flag picks the side: 2 yards to +x or to -x of the receiver at x = 10. The second
    // must not change that offset.
    const Case cases[] = {{true, false, 2}, {false, false, -2}, {true, true, 2}, {false, true, -2}};
    // Back 8 reads entry 4 of the force options.
    auto& inside = Defense::package().backInsideForce.active;
    auto& under = Defense::package().backUnderForce.active;
    for (const Case& c : cases) {
        inside[4] = c.inside;
        under[4] = c.under;
        const Vector3 lead = back.CalculateCoverageLead(receiver.transform(), fallback);
        // Getting the fallback back would mean he counts as beaten, and the checks on the lead
        // would then compare the wrong point.
        ASSERT_NE(lead, fallback) << "he is ahead of the receiver";
        EXPECT_NEAR(lead.x, 10 + c.dx, 1e-3f) << c.inside << c.under;
        EXPECT_GT(lead.z, 30) << "he meets him ahead of where he is";
    }

    // Beaten deep, he runs alongside instead.
    back.rb->SetPosition({8, 0, 24});
    EXPECT_EQ(back.CalculateCoverageLead(receiver.transform(), fallback), fallback);
}

TEST_F(AiRoles, CoverSpaceTimeIsWhereAndWhenHeReachesFullSpeed) {
    PlayerAI& ai = AddPlayer({.isOffense = false, .position = {0, 0, 50}});  // 6.4, 6.4/s², 21.33/s²
    Step();
    Hold(ai);
    struct Case {
        const char* name;
        Vector3 velocity;
        Vector3 point;
        float time;
    };
    const float stop = 6.4f / 0.3f;
    const Case cases[] = {
        {"from a standstill", {0, 0, 0}, {0, 0, 53.2f}, 1},
        {"already at half speed that way", {0, 0, 3.2f}, {0, 0, 52.4f}, 0.5f},
        // Stops within 0.2 s and 0.4267 yd, then speeds up from there.
        {"running the other way", {0, 0, -stop * 0.2f}, {0, 0, 50 - stop * 0.02f + 3.2f}, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ai.rb->SetVelocity(c.velocity);
        // The argument is longer than his top speed, and the expected figures still use 6.4, so it
        // supplies no more than the direction.
        const SpaceTime st = ai.CoverSpaceTime({0, 0, 9});
        ExpectNear(st.point, c.point, 1e-3f);
        EXPECT_NEAR(st.time, c.time, 1e-4f);
    }
}

TEST_F(AiRoles, AZoneDefenderWithOneReceiverOrNoneCoversTheNearestRunner) {
    Playbook().GetAssignment(7) = Assignment(AssignmentType::Route, FieldPoint(-10, 5), {});
    Playbook().GetAssignment(8) = Assignment(AssignmentType::Block, FieldPoint(3, 1), {});
    AddQuarterback({0, 0, 15});
    PlayerAI& runner = AddPlayer({.index = 7, .position = {-10, 0, 25}});
    PlayerAI& blocker = AddPlayer({.index = 8, .position = {3, 0, 21}});
    PlayerAI& linebacker = AddPlayer({.isOffense = false, .index = 4, .position = {-9, 0, 27}});
    PlayerAI& safety = AddPlayer({.isOffense = false, .index = 9, .position = {0, 0, 28}});
    AddCoordinators();
    StartObjects();
    for (PlayerAI* ai : {&runner, &blocker, &linebacker}) Hold(*ai);
    GameManager().state = PlayState::Snapped;
    auto& assignments = DefenseGlobals().assignments;
    // Clears any zone role handed out at the start, which leaves 4 and 9 as the two players who
    // share out the receivers.
    for (auto& a : assignments) a.role = DefenderRole::Blitz;
    assignments[4].role = DefenderRole::Zone;
    assignments[9].role = DefenderRole::Zone;
    Defense::package().linebackerOffset.value = 5;
    Step(3);

    // The linebacker is nearer the only runner, so the safety's zone is empty: he takes the
    // nearest runner anyway, and a blocker, though nearer, is no runner.
    ASSERT_EQ(assignments[4].zone.size(), 1u);
    ASSERT_TRUE(assignments[9].zone.empty());
    // The blocker is about 7.6 yards from the safety and the runner about 10.4, so going by
    // distance alone would pick the wrong man.
    EXPECT_EQ(safety.lookTarget, Vector3(-10, 0, 25));
    // The runner stands still: the safety holds where he is, at least linebacker depth.
    ExpectNear(safety.moveTarget, Vector3(0, 0, 28));

    // Held shallow inside the box, a single-receiver zone is pushed back to linebacker depth.
    linebacker.SetEnabled(true);
    Step(2);
    EXPECT_EQ(linebacker.lookTarget, Vector3(-10, 0, 25));
    EXPECT_NEAR(linebacker.moveTarget.z, 27, 1e-3f) << "outside the box he may stay at 27";
    safety.rb->SetPosition({1, 0, 22});
    Hold(safety);
    safety.FixedUpdate();
    // At (1, 22) he is shallower than the floor of 20 + 5, so his depth is raised to 25 while his
    // x stays.
    ExpectNear(safety.moveTarget, Vector3(1, 0, 25));

    // With no runner at all he goes for the passer.
    Playbook().GetAssignment(7).type = AssignmentType::Block;
    // The zones are worked out during the steps, so the changed assignment needs a few before it
    // shows.
    Step(3);
    ASSERT_TRUE(assignments[9].zone.empty());
    // The safety is still held, so his decision has to be asked for directly.
    safety.FixedUpdate();
    EXPECT_EQ(safety.moveTarget, Vector3(0, 0, 15));
    EXPECT_EQ(safety.lookTarget, Vector3(0, 0, 15));
}

TEST_F(AiRoles, AReceiverInReachOfAHandoffGoesForTheBall) {
    Playbook().GetAssignment(9) = Assignment(AssignmentType::Route, FieldPoint(3, -2), {FieldPoint(0, 20)});
    engine::GameObject& ball = AddBall({1, 1, 18});
    PlayerAI& back = AddPlayer({.index = 9, .position = {3, 0, 18}});
    ASSERT_NO_FATAL_FAILURE(LineUp({&back}));
    GameManager().state = PlayState::Snapped;
    back.handoff = true;
    Step(3);
    // The ball's own position is the target, its height of 1 included, and not the ground beneath
    // it.
    EXPECT_EQ(back.moveTarget, ball.transform().position());
    EXPECT_EQ(back.moveTargetVelocity, math::kZero);

    back.handoff = false;
    Step(3);
    // The waypoint counted from his spot at (3, 18) is (3, 38), so the handoff has not disturbed
    // the route.
    EXPECT_EQ(back.moveTarget, Vector3(3, 0, 38)) << "back on his route";

    // The next set-up clears it.
    back.handoff = true;
    GameManager().state = PlayState::Start;
    Step(3);
    EXPECT_FALSE(back.handoff);
}

TEST_F(AiRoles, WithTheBallInTheAirTheOthersBlockForTheCatchPoint) {
    Playbook().GetAssignment(8) = Assignment(AssignmentType::Route, FieldPoint(8, 10), {});
    Playbook().GetAssignment(2) = Assignment(AssignmentType::Block, FieldPoint(0, 0), {});
    AddBall({0, 1.8f, 18});
    PlayerAI& catcher = AddPlayer({.index = 8, .position = {8, 0, 32}});
    PlayerAI& blocker = AddPlayer({.index = 2, .position = {6, 0, 29}});
    PlayerAI& defender = AddPlayer({.isOffense = false, .index = 9, .position = {7, 0, 30.5f}});
    Step();
    for (PlayerAI* ai : {&catcher, &defender}) Hold(*ai);
    GameManager().state = PlayState::Thrown;
    // Filled in by hand, as there are no coordinators here to work out a catch point.
    OffenseRecord& offense = OffenseGlobals();
    offense.hasCatchPoint = true;
    offense.catcher = &catcher.transform();
    offense.catchST = SpaceTime({8, 0, 32}, -0.5f);
    // The defender faces the passer; the blocker stands between him and the catch point.
    defender.rb->SetRotation(math::Euler(0, 180, 0));
    Step(2);

    EXPECT_EQ(blocker.moveTarget, defender.position()) << "a defender standing still is met where he is";
    // Read after the steps, because he has already moved a little and the expected look target
    // depends on where he is now.
    const Vector3 pos = blocker.position();
    // He faces directly away from the catch point: from (6, 29) that would mean looking at (4,
    // 26).
    ExpectNear(blocker.lookTarget, pos + (pos - Vector3(8, 0, 32)), 1e-2f);
}
