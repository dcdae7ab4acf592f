/*
 * Puts the offense coordinator in a small scene and checks whom it picks to catch a pass, when it
 * shows the catch marker and which defender each blocker takes. A test adds its players first and
 * then calls Ready, whose frame lets the coordinator record them. Throw sets the ball in flight
 * and calls DetermineTarget, after which the catcher, the catch point and the catchable zone can
 * be read from OffenseGlobals(). Later steps refresh the catch point, hand out blocking targets
 * and run the delayed receiver swap. A catch margin is the runner's time minus the ball's, so zero
 * or less means in time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// The offense coordinator in a small scene: the players it is given, a ball, the hit box and the
// coordinator with its marker. The players' own steps are switched off, so they stand and move
// only as a case sets them.
class OffenseTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        // Slots start as blockers, so a test's route runners are exactly the ones it asks for
        // through Offensive.
        for (int i = 0; i < 10; ++i) Playbook().GetAssignment(i).type = AssignmentType::Block;
    }

    PlayerAI& Offensive(int index, Vector3 position, AssignmentType type, Vector3 velocity = Vector3(0.0f)) {
        Playbook().GetAssignment(index).type = type;
        return Still(AddPlayer({true, index, position}), velocity);
    }
    PlayerAI& Defender(int index, Vector3 position, Vector3 velocity = Vector3(0.0f)) {
        return Still(AddPlayer({false, index, position}), velocity);
    }

    // The ball, the hit box and the coordinator, then a frame so that everything has started.
    void Ready(Vector3 qbAt = {0, 0, 15}) {
        ball = &AddBall({0, 1.5f, 15});
        ball->GetComponent<engine::Rigidbody>()->SetUseGravity(true);
        AddQuarterback(qbAt);
        GameObject* coordinator = GameObject::Create("Offense");
        offense = &coordinator->AddComponent<Offense>();
        marker = GameObject::Create("CatchArea");
        marker->SetActive(false);
        offense->catchAreaDisplay = marker;
        Step();
    }

    // Releases the ball from `from` with `velocity` and lets the offense pick its catcher.
    void Throw(Vector3 from, Vector3 velocity) {
        ball->GetComponent<engine::Rigidbody>()->SetPosition(from);
        // Body and transform are both moved, so they agree on the release point when
        // DetermineTarget runs below with no step in between.
        ball->transform().SetPosition(from);
        ball->GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
        GameManager().state = PlayState::Thrown;
        Offense::DetermineTarget();
    }

    // The vertical speed that brings a ball released at height h back to the ground after t s.
    static float UpwardSpeedForFlight(float h, float t) { return (-engine::Physics::gravity.y / 2 * t * t - h) / t; }

    // Runs whole frames, so it can overshoot the requested time by part of a frame; the waits in
    // the tests leave room for that.
    void RunFor(float seconds) {
        const float until = engine::Time::time + seconds;
        while (engine::Time::time < until) Step();
    }

    static engine::Transform* Responsibility(int index) {
        return OffenseGlobals().assignments[static_cast<size_t>(index)].responsibility.get();
    }

    GameObject* ball = nullptr;
    Offense* offense = nullptr;
    GameObject* marker = nullptr;

private:
    PlayerAI& Still(PlayerAI& ai, Vector3 velocity) {
        // Disabling the AI stops it from steering, but the body keeps the velocity set here and
        // the coordinator still counts the player.
        ai.SetEnabled(false);
        ai.GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
        return ai;
    }
};

TEST_F(OffenseTest, TheCoordinatorKnowsEveryPlayerByHisSlot) {
    PlayerAI& blocker = Offensive(3, {0, 0, 19}, AssignmentType::Block);
    PlayerAI& receiver = Offensive(9, {15, 0, 19}, AssignmentType::Route);
    PlayerAI& corner = Defender(7, {10, 0, 22});
    Ready();
    const OffenseRecord& record = OffenseGlobals();
    EXPECT_EQ(record.assignments[3].player.get(), &blocker.transform());
    EXPECT_EQ(record.assignments[9].player.get(), &receiver.transform());
    EXPECT_EQ(record.defenders[7].get(), &corner.transform());
    EXPECT_FALSE(record.assignments[0].player);
    EXPECT_EQ(record.football.get(), &ball->transform());
    EXPECT_EQ(record.qb.get(), &engine::FindWithTag("QB")->transform());
    EXPECT_EQ(record._instance.get(), offense);
}

TEST_F(OffenseTest, OfTwoReceiversInTimeByTheSameMarginTheLowerIndexCatches) {
    // Mirror images either side of a pass down the middle, so their margins are equal to the bit.
    struct Case {
        // The slots on each side. The left player is created first in both rounds, so with {9, 7}
        // a choice by side or by order of creation would pick slot 9, while the rule wants slot 7.
        int left, right;
    };
    for (const Case c : {Case{7, 9}, Case{9, 7}}) {
        SCOPED_TRACE(c.left);
        ResetGlobalsForTesting();
        // SetUp filled the playbook before this reset, so the blocking default is put back before
        // the two routes are set.
        for (int i = 0; i < 10; ++i) Playbook().GetAssignment(i).type = AssignmentType::Block;
        engine().scenes().LoadScene("AiField");
        Step();
        PlayerAI& left = Offensive(c.left, {-6, 0, 30}, AssignmentType::Route);
        PlayerAI& right = Offensive(c.right, {6, 0, 30}, AssignmentType::Route);
        Offensive(8, {0, 0, 19}, AssignmentType::Block);
        Ready();
        Throw({0, 2, 15}, {0, 6, 14});
        const engine::Transform* expected = c.left < c.right ? &left.transform() : &right.transform();
        EXPECT_EQ(OffenseGlobals().catcher.get(), expected);
    }
}

TEST_F(OffenseTest, TheReceiverWithTheSmallestMarginCatchesAtHisPoint) {
    Offensive(7, {-15, 0, 20}, AssignmentType::Route);
    PlayerAI& near = Offensive(8, {2, 0, 30}, AssignmentType::Route);
    Offensive(9, {15, 0, 40}, AssignmentType::Route);
    Offensive(1, {0, 0, 33}, AssignmentType::Block);  // nearest of all, but blocking
    Ready();
    Throw({0, 2, 15}, {0, 6, 14});
    const OffenseRecord& record = OffenseGlobals();
    EXPECT_EQ(record.catcher.get(), &near.transform());
    // Recomputed from the recorded zone with no step since the throw; the inputs are the same, so
    // exact equality can be asked for.
    const SpaceTime expected =
        Offense::EstimateIntercept(near.transform(), record.catchableZone[0], record.catchableZone[1]);
    EXPECT_EQ(record.catchST.point, expected.point);
    EXPECT_EQ(record.catchST.time, expected.time);
    EXPECT_LE(record.catchST.time, 0) << "he stands close enough to be there in time";
}

TEST_F(OffenseTest, WithoutRouteRunnersNoCatcherIsChosenAndNoSwapStarts) {
    // With playCatch on and a pass that is really thrown, the missing catcher is what keeps the
    // swap from starting.
    GameManager().saveGame.playCatch = true;
    for (int i = 0; i < 10; ++i) Offensive(i, {static_cast<float>(i) - 5, 0, 19}, AssignmentType::Block);
    Ready();
    Throw({0, 2, 15}, {0, 6, 14});
    EXPECT_FALSE(OffenseGlobals().catcher);
    RunFor(Offense::DELAY_FOR__RECEIVER_SWAP + 0.2f);
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(Offense::CatchAreaActive());
}

TEST_F(OffenseTest, TheReceiverSwapComesHalfASecondAfterAPassThatHangsASecond) {
    struct Case {
        float flight;
        bool playCatch;
        bool transferring;
        bool swap;
    };
    // The flight has to last a second: 0.9 s is too short, and 1.0005 s lies just far enough above
    // the limit to be clear of rounding. The two rows at 1.6 s without a swap each change one
    // other condition, playCatch off or a transfer of possession under way.
    const Case cases[] = {
        {0.9f, true, false, false},  {1.0005f, true, false, true}, {1.6f, true, false, true},
        {1.6f, false, false, false}, {1.6f, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flight << " s, playCatch " << c.playCatch << ", transfer "
                                        << c.transferring);
        ResetGlobalsForTesting();
        engine().scenes().LoadScene("AiField");
        Step();
        GameManager().saveGame.playCatch = c.playCatch;
        FootballStatics().transferringPossession = c.transferring;
        Offensive(8, {0, 0, 25}, AssignmentType::Route);
        Ready();
        Throw({0, 1.5f, 15}, {0, UpwardSpeedForFlight(1.5f, c.flight), 8});
        ASSERT_TRUE(OffenseGlobals().catcher);
        EXPECT_NEAR(OffenseGlobals().catchableZone[1].time, c.flight, 1e-3f);
        // Copied at the throw for the comparison after the delay. The ball travels downfield at 8,
        // so the 0.5 allowed there is about 0.06 s of flight.
        const Vector3 firstPoint = OffenseGlobals().catchableZone[0].point;

        RunFor(Offense::DELAY_FOR__RECEIVER_SWAP - 0.1f);
        EXPECT_FALSE(marker->activeSelf()) << "not before the delay";
        // The first run stops 0.1 s short of the delay; this one goes on to about 0.05 s past it.
        RunFor(0.15f);
        EXPECT_EQ(marker->activeSelf(), c.swap);
        EXPECT_EQ(Offense::CatchAreaActive(), c.swap);
        if (c.swap) {
            // Where the ball first comes down to catching height, as seen when the swap came.
            EXPECT_NEAR(Offense::CatchAreaPosition().z, firstPoint.z, 0.5f);
            EXPECT_EQ(Offense::CatchAreaPosition(), marker->transform().position());
        } else {
            EXPECT_EQ(Offense::CatchAreaPosition(), Vector3(0.0f));
        }
    }
}

TEST_F(OffenseTest, ASwapWhosePassEndedDuringTheDelayShowsNothing) {
    GameManager().saveGame.playCatch = true;
    Offensive(8, {0, 0, 25}, AssignmentType::Route);
    Ready();
    Throw({0, 1.5f, 15}, {0, UpwardSpeedForFlight(1.5f, 2), 8});
    // The catch falls inside the delay and the run after it goes past its end, so the swap has to
    // look at the state again when it comes due, not just when it is scheduled.
    RunFor(0.2f);
    GameManager().state = PlayState::Caught;
    RunFor(Offense::DELAY_FOR__RECEIVER_SWAP);
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(OffenseTest, TheMarkerIsHiddenOnceThePassIsOver) {
    GameManager().saveGame.playCatch = true;
    Offensive(8, {0, 0, 25}, AssignmentType::Route);
    Ready();
    Throw({0, 1.5f, 15}, {0, UpwardSpeedForFlight(1.5f, 2), 8});
    RunFor(Offense::DELAY_FOR__RECEIVER_SWAP + 0.1f);
    // The marker must have been shown first, or finding it hidden later would prove nothing.
    ASSERT_TRUE(marker->activeSelf());
    GameManager().state = PlayState::Caught;
    Step();
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_FALSE(Offense::CatchAreaActive());
}

TEST_F(OffenseTest, TheCatchPointFollowsTheCatcherEveryFrameOfTheFlight) {
    PlayerAI& receiver = Offensive(8, {20, 0, 45}, AssignmentType::Route);
    Ready();
    Throw({0, 2, 15}, {0, 8, 15});
    const SpaceTime atThrow = OffenseGlobals().catchST;
    EXPECT_GT(atThrow.time, 0) << "far from the ball's path: late";
    // He gets a move on towards the ball.
    receiver.GetComponent<engine::Rigidbody>()->SetVelocity(engine::math::Normalized(Vector3(-20, 0, -4.5f)) * 8.0f);
    Step(10);
    const SpaceTime now = OffenseGlobals().catchST;
    EXPECT_LT(now.time, atThrow.time - 0.2f);
    const OffenseRecord& record = OffenseGlobals();
    const SpaceTime expected =
        Offense::EstimateIntercept(receiver.transform(), record.catchableZone[0], record.catchableZone[1]);
    // A tolerance instead of equality, because player and ball move during the same frames in
    // which the record is refreshed.
    EXPECT_NEAR(now.time, expected.time, 0.05f);
}

TEST_F(OffenseTest, BlockersTakeTheMostImmediateThreatsFirstEachTheNearestBlockerLeft) {
    GameManager().state = PlayState::Snapped;
    Offensive(2, {-2, 0, 19}, AssignmentType::Block);
    Offensive(4, {2, 0, 19}, AssignmentType::Block);
    Offensive(8, {0, 0, 18}, AssignmentType::Route);  // no blocking before the throw
    // Nearest of all to both guards and first by index, but running away from the passer.
    Defender(0, {0, 0, 20.5f}, {0, 0, 5});
    // Threats are ranked by distance to the passer over closing rate. This one is about 7.6 yd
    // away and closes at about 2.0, so he needs some 3.7 s; the rusher below is about 7.1 yd away
    // and closes at about 6.0, so he needs some 1.2 s and is dealt with first.
    PlayerAI& slow = Defender(1, {3, 0, 22}, {-0.5f, 0, -2});
    PlayerAI& rusher = Defender(2, {-1, 0, 22}, {0.5f, 0, -6});
    Ready({0, 0, 15});
    // The rusher is about 3.2 yd from slot 2 and 4.2 from slot 4, so he takes slot 2. That leaves
    // slot 4 for the slower one and no guard for the defender running away.
    EXPECT_EQ(Responsibility(2), &rusher.transform());
    EXPECT_EQ(Responsibility(4), &slow.transform());
    EXPECT_EQ(Responsibility(8), nullptr);
}

TEST_F(OffenseTest, ADefenderRunningAwayIsTakenOnlyAfterEveryThreat) {
    GameManager().state = PlayState::Snapped;
    Offensive(2, {-2, 0, 19}, AssignmentType::Block);
    Offensive(4, {2, 0, 19}, AssignmentType::Block);
    Offensive(5, {4, 0, 19}, AssignmentType::Block);
    // An infinite time does not rule a defender out; it puts him behind those with a finite one.
    // He has the lowest index and stands a yard from slot 2, so a choice by index or by distance
    // alone would give him that guard.
    PlayerAI& away = Defender(0, {-2, 0, 20}, {0, 0, 5});
    PlayerAI& rusher = Defender(1, {-1, 0, 22}, {0, 0, -6});
    PlayerAI& slow = Defender(2, {3, 0, 22}, {0, 0, -2});
    Ready({0, 0, 15});
    EXPECT_EQ(Offense::InterceptTime(&away.transform(), {0, 0, 15}, {0, 0, 0}), std::numeric_limits<float>::infinity());
    // The rusher takes the left guard, the slow one the nearer of the two right guards (the first on
    // a tie); the one running away gets the guard left over, though he stands in front of the left one.
    EXPECT_EQ(Responsibility(2), &rusher.transform());
    EXPECT_EQ(Responsibility(4), &slow.transform());
    EXPECT_EQ(Responsibility(5), &away.transform());
}

TEST_F(OffenseTest, TheCarrierIsProtectedAndBlocksNobody) {
    GameManager().state = PlayState::Caught;
    PlayerAI& carrier = Offensive(8, {10, 0, 40}, AssignmentType::Route, {0, 0, 6});
    Offensive(3, {-10, 0, 30}, AssignmentType::Block);
    // Gaining on the carrier from behind, running away from the passer.
    PlayerAI& chaser = Defender(9, {10, 0, 30}, {0, 0, 9});
    // Walking towards the passer, falling behind the carrier.
    PlayerAI& walker = Defender(1, {-10, 0, 20}, {0, 0, -1});
    // The state is already Caught but nobody holds the ball yet, so threats are measured against
    // the passer. The walker closes on him slowly, in roughly 25 s, while the chaser is moving
    // away and never arrives.
    Ready({0, 0, 15});
    Step();
    EXPECT_EQ(Responsibility(3), &walker.transform()) << "without a carrier the passer is protected";
    // Parenting the ball to a player is what makes him the carrier here; as a kinematic body it is
    // no longer pulled away by gravity.
    ball->GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
    ball->transform().SetParent(&carrier.transform());
    Step();
    EXPECT_EQ(Responsibility(8), nullptr);
    // Measured against the carrier the order turns round: the chaser is 10 yd behind and gains 9 -
    // 6 = 3 yd/s, about 3.3 s, while the walker falls back. With a single blocker, just the most
    // urgent threat is taken.
    EXPECT_EQ(Responsibility(3), &chaser.transform());
}

TEST_F(OffenseTest, DuringThePassEveryoneButTheCatcherBlocksForTheCatchPoint) {
    PlayerAI& catcher = Offensive(8, {0, 0, 30}, AssignmentType::Route);
    PlayerAI& other = Offensive(7, {-12, 0, 30}, AssignmentType::Route);
    // Defender slots reach at least index 10, beyond the ten offensive slots numbered 0 to 9, so
    // the two ranges must not be mixed up.
    PlayerAI& threat = Defender(10, {0, 0, 40}, {0, 0, -6});
    Ready({0, 0, 15});
    Throw({0, 2, 15}, {0, 6, 14});
    ASSERT_EQ(OffenseGlobals().catcher.get(), &catcher.transform());
    Step();
    EXPECT_EQ(Responsibility(8), nullptr);
    // Slot 7 runs a route and would be left without a target before the throw; once the ball is in
    // the air he blocks like the rest.
    EXPECT_EQ(Responsibility(7), &threat.transform());
    (void)other;
}

}  // namespace
