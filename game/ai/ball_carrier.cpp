// After the catch: the carrier runs away from the tacklers, his teammates block for him and the
// defenders pursue and dive; after the whistle everyone converges on the ball.
#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/ai/player_animation_controller.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/play/football.h"
#include "game/play/qb.h"

using engine::Transform;
using engine::Vector3;
namespace math = engine::math;

namespace {

constexpr float GOAL_LINE = 100;
// Running backwards for this long in all ends the carrier's run.
constexpr float BACKWARD_RUN_LIMIT = 2;
// The carrier aims this far along his chosen direction, so he never slows down for the point.
constexpr float CARRIER_AIM_DISTANCE = 100;
// A dive aims at where the carrier will be this much later.
constexpr float DIVE_LEAD_SECONDS = 0.125f;
constexpr float DEFAULT_TACKLE_DIST = 1.5f;

Vector3 Ground(const Vector3& v) { return Vector3(v.x, 0, v.z); }

}  // namespace

void PlayerAI::StepAfterCatch(const Vector3& pos, const Vector3& sv) {
    if (GameManager().state == PlayState::Caught) {
        StepCaught(pos, sv);
    } else {
        StepAfterPlay(pos);
    }
}

void PlayerAI::StepCaught(const Vector3& pos, const Vector3& sv) {
    if (!football) return;
    Vector3 carrier;
    Vector3 carrierVelocity;
    const Transform* holder = football->parent();
    if (holder && holder->gameObject().CompareTag("Player")) {
        carrier = holder->position();
        carrierVelocity = BodyVelocity(*holder);
    } else if (qb) {
        // The human player has the ball.
        if (!qbRb) TakePasserBody();
        carrier = qb->position();
        carrierVelocity = qbRb ? qbRb->velocity() : math::kZero;
    } else {
        return;
    }

    if (IsCarrier()) {
        CarryBall(pos, sv);
    } else if (isOffense) {
        BlockForCarrier(pos, carrier, carrierVelocity);
    } else {
        Pursue(pos, carrier, carrierVelocity);
    }
}

void PlayerAI::CarryBall(const Vector3& pos, const Vector3& sv) {
    GameManagerRecord& gm = GameManager();
    // With the catch settings the human player takes the carry over; tried every step until the
    // hand-over starts. Without the ball's component or the player's body he runs with it himself.
    if ((gm.saveGame.playAsReceiver || gm.saveGame.playCatch) && !FootballStatics().transferringPossession &&
        !QBMoveTargetStatics().IsReceiver()) {
        if (!qbRb) TakePasserBody();
        auto* ball = football ? football->gameObject().GetComponent<Football>() : nullptr;
        if (ball && rb && qb && qbRb) {
            ball->TransitionToCatcher(*rb, *qb, *qbRb);
            return;
        }
    }
    if (pac) pac->Catch(true);

    // The time spent running backwards adds up over the whole play.
    if (pos.z < prevZ) {
        timeSinceProgress += engine::Time::fixedDeltaTime;
        if (timeSinceProgress > BACKWARD_RUN_LIMIT) gm.state = PlayState::Tackled;
    }
    prevZ = pos.z;

    if (std::abs(pos.x) >= Football::SIDELINE_X && !FootballStatics().transferringPossession) {
        gm.state = PlayState::Tackled;
        gm.clockStopped = true;
    }

    moveTargetVelocity = velocity();
    const Vector3 best = BestAngle();
    moveTarget = pos + math::Normalized(best - pos) * CARRIER_AIM_DISTANCE;
    lookTarget = math::SqrMagnitude(sv) > 0.01f ? pos + math::Normalized(sv) : moveTarget;
}

void PlayerAI::BlockForCarrier(const Vector3& pos, const Vector3& carrier, const Vector3& carrierVelocity) {
    const BlockAssignment* assignment = OwnBlockAssignment();
    const Transform* target = assignment ? assignment->responsibility.get() : nullptr;
    if (std::isinf(Offense::InterceptTime(target, carrier, carrierVelocity))) target = ClosestOpponent(pos);
    moveTarget = CalculateLead(target, pos);
    moveTargetVelocity = velocity();
    lookTarget = moveTarget;
    // Close to his man and between him and the carrier: his back to the carrier.
    if (target && math::Distance(target->position(), pos) < 2 && IsInFrontOf(*target)) {
        lookTarget = pos + (pos - carrier);
    }
}

void PlayerAI::Pursue(const Vector3& pos, const Vector3& carrier, const Vector3& carrierVelocity) {
    moveTargetVelocity = velocity();
    const Vector3& cp = carrier;
    const Vector3& cv = carrierVelocity;

    // Where to head when he cannot meet the carrier's straight run: the meeting point with a run
    // turned up the sideline the carrier heads for, or the goal line straight ahead of him.
    Vector3 goal(cp.x, 0, GOAL_LINE);
    if (cv.x != 0 && !std::isnan(cv.x)) {
        const float x = cv.x > 0 ? Football::SIDELINE_X : -Football::SIDELINE_X;
        const float zs = cp.z + cv.z * (x - cp.x) / cv.x;
        if (zs <= GOAL_LINE) {
            const Vector3 onSideline(x, 0, zs);
            const float d = math::Distance(onSideline, cp);
            goal = CalculateLead(onSideline - Vector3(0, 0, d), Vector3(0, 0, math::Magnitude(cv)),
                                 Vector3(x, 0, GOAL_LINE));
        } else {
            goal = Vector3(cp.x + cv.x * (GOAL_LINE - cp.z) / cv.z, 0, GOAL_LINE);
        }
    }
    moveTarget = lookTarget = CalculateLead(cp, cv, goal);

    const float reach = stats ? stats->tackleDist() : DEFAULT_TACKLE_DIST;
    if (math::Distance(cp, pos) < reach) TackleDive(cp + cv * DIVE_LEAD_SECONDS);
}

void PlayerAI::StepAfterPlay(const Vector3& pos) {
    if (!football) return;
    const Football* ball = football->gameObject().GetComponent<Football>();
    if (ball && ball->freezePlayers) {
        moveTargetVelocity = math::kZero;
        return;
    }
    if (IsCarrier()) {
        moveTargetVelocity = math::kZero;
        moveTarget = lookTarget = Vector3(pos.x, 0, isOffense ? OFFENSE_END_ZONE_Z : DEFENSE_END_ZONE_Z);
        return;
    }

    const Vector3 at = football->position();
    moveTargetVelocity = velocity();
    moveTarget = lookTarget = Ground(at);
    // Players of both teams pile onto a carrier still on his feet. One already down stays down.
    const Transform* holder = football->parent();
    const PlayerAI* holderAI = holder ? holder->gameObject().GetComponent<PlayerAI>() : nullptr;
    const float reach = stats ? stats->tackleDist() : DEFAULT_TACKLE_DIST;
    if (!tackled && holderAI && !holderAI->tackled && math::Distance(at, pos) < reach) TackleDive(at);
}

void PlayerAI::TackleDive(const Vector3& target) {
    // On the ground from now on, no longer steered.
    KnockDown();
    TacklingMotion();
    if (!rb) return;
    const Vector3 toward = math::Normalized(Ground(target - position()));
    const Vector3 direction = math::Normalized(toward + math::kUp * tackleHeight);
    rb->AddForce(direction * tackleForce, engine::ForceMode::Acceleration);
    rb->AddRelativeTorque(math::kRight * tackleAngularForce, engine::ForceMode::Acceleration);
}
