/*
 * Steers one football player through each physics step. FixedUpdate first points the move and look
 * targets at the player's own position, then the method for the current play state overwrites them
 * from the playbook or the coordinators' shared records, and ApplyMovement turns those targets
 * into rotation and a velocity change. The velocity given to the move target matters as much as
 * its position: it decides whether Move brakes for the spot or runs through it. LineUp has to run
 * before the snap, because routes are measured from the position it records. References to the
 * ball, the passer and the other players are gathered once in Start.
 */
#include "game/ai/player_ai.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/defense.h"
#include "game/ai/offense.h"
#include "game/ai/player_animation_controller.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/core/records.h"
#include "game/play/football.h"
#include "game/play/hit_box.h"
#include "game/plays/playbook.h"

using engine::Transform;
using engine::Vector3;
namespace math = engine::math;

namespace {

// Stands for an arrival that never happens, and starts the nearest-body searches so that the first
// candidate wins.
constexpr float INF = std::numeric_limits<float>::infinity();
// Targets are kept this far inside the sidelines before the throw.
constexpr float FIELD_LIMIT_X = 26;

bool HasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z); }

// The upright rotation facing along a flat direction: a turn about y by atan2(x, z), built from
// the half-angle identity (cos, sin of half a turn ∝ 1 + cos, sin) without a look matrix.
engine::Quaternion FacingAlong(float x, float z) {
    // A quarter turn shows the identity: for x = 1, z = 0, c is 0 and s is 1, n is sqrt(2), and
    // the result is (0.707, 0, 0.707, 0) in w, x, y, z order.
    const float length = std::sqrt(x * x + z * z);
    const float c = z / length, s = x / length;
    const float n = std::sqrt((1 + c) * (1 + c) + s * s);
    // Written as a negated comparison so that a NaN from a zero-length direction also lands here
    // instead of spreading into the rotation.
    if (!(n > 1e-6f)) return engine::Quaternion(0, 0, 1, 0);  // straight back: half a turn
    return engine::Quaternion((1 + c) / n, 0, s / n, 0);
}

std::string Text(const Vector3& v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }

float MaxSpeedOf(const Transform& body) {
    const auto* ai = body.gameObject().GetComponent<PlayerAI>();
    return ai ? ai->maxSpeed() : 0.0f;
}

bool IsPreSnapOrLive(PlayState state) { return state == PlayState::Start || state == PlayState::Snapped; }

// Moves target along the line from body towards it until its coordinate axis is at limit.
Vector3 CrossAt(const Vector3& body, const Vector3& target, int axis, float limit) {
    // A line parallel to the limit never crosses it, so the target is returned as it came rather
    // than dividing by zero.
    const Vector3 d = math::Normalized(target - body);
    if (d[axis] == 0) return target;
    return body + d * ((limit - body[axis]) / d[axis]);
}

// Keeps the target's coordinate on axis at or inside limit: a body already past the limit aims at
// the limit itself, any other is stopped where his line to the target crosses it.
void Limit(const Vector3& body, Vector3& target, int axis, float limit, bool above) {
    // For a body at x = 20, z = 0 and a target at x = 30, z = 10, a limit of 26 gives x = 26, z =
    // 6. The heading is kept and just the distance is shortened, where clamping the coordinate
    // alone would bend his run.
    const bool beyond = above ? target[axis] > limit : target[axis] < limit;
    if (!beyond) return;
    const bool bodyBeyond = above ? body[axis] > limit : body[axis] < limit;
    if (bodyBeyond) {
        target[axis] = limit;
    } else {
        target = CrossAt(body, target, axis, limit);
    }
}

bool PlayerSlotOf(engine::GameObject& body, bool& isOffense, int& index) {
    // The search goes up the hierarchy, so a collider deep in the player's model still resolves to
    // its player. On failure the output arguments are left untouched.
    const PlayerAI* ai = body.GetComponentInParent<PlayerAI>();
    if (!ai) return false;
    isOffense = ai->isOffense;
    index = ai->index;
    return true;
}

}  // namespace

int PlayerAIGlobals::MovingCount() const {
    return static_cast<int>(std::count(inMotion.begin(), inMotion.end(), true));
}

PlayerAIGlobals& PlayerAIStatics() { return Record<PlayerAIGlobals>(); }

float PlayerAI::maxSpeed() const { return stats ? stats->maxSpeed() : 0.0f; }
float PlayerAI::acceleration() const { return stats ? stats->acceleration() : 0.0f; }
float PlayerAI::deceleration() const { return stats ? stats->deceleration() : 0.0f; }
PlayerPace PlayerAI::pace() const { return stats ? stats->pace() : PlayerPace{}; }

void PlayerAI::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    pac = GetComponent<PlayerAnimationController>();
    // Lets the football code ask for a body's side and index through a function pointer, without
    // depending on this class.
    FootballLinkage().playerSlot = &PlayerSlotOf;
}

void PlayerAI::Start() {
    // Scene builders set the fields after adding the component, so what depends on them is taken
    // here rather than when the component is created.
    if (!rb) rb = GetComponent<engine::Rigidbody>();
    if (!pac) pac = GetComponent<PlayerAnimationController>();
    if (rb && stats) rb->SetMass(stats->mass());
    animator_ = GetComponentInChildren<engine::Animator>();

    // The lists are emptied before they are filled, so a second Start does not leave duplicates.
    colliders.clear();
    if (model) {
        for (engine::Collider* c : model->gameObject().GetComponentsInChildren<engine::Collider>(true)) {
            colliders.emplace_back(c);
        }
    }

    if (engine::GameObject* ball = engine::FindWithTag("Football")) {
        football = &ball->transform();
        footballRb = ball->GetComponent<engine::Rigidbody>();
    }
    if (engine::GameObject* hitBox = engine::FindWithTag("QB")) {
        qb = &hitBox->transform();
        TakePasserBody();
    }

    opponents.clear();
    teammates.clear();
    teammateAIs_.clear();
    // A player carrying the tag finds himself here too and joins his own teammates. TeammateInSpot
    // relies on a strict index comparison to leave him out.
    for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
        PlayerAI* other = object->GetComponent<PlayerAI>();
        if (!other) continue;
        if (other->isOffense == isOffense) {
            teammates.emplace_back(&object->transform());
            teammateAIs_.emplace_back(other);
        } else {
            opponents.emplace_back(&object->transform());
        }
    }
}

Vector3 PlayerAI::position() const { return transform().position(); }

Vector3 PlayerAI::velocity() const { return rb ? rb->velocity() : math::kZero; }

void PlayerAI::ApplyMovement() {
    const float dt = engine::Time::fixedDeltaTime;
    const PlayState state = GameManager().state;
    Transform& body = transform();

    // A tackled body is neither steered nor turned; just the settling to the ground at the end
    // still applies to it.
    if (!tackled) {
        Vector3 pos = body.position();
        const Vector3 look(lookTarget.x, pos.y, lookTarget.z);
        // FixedUpdate resets the look target to the body's own position, so a state that sets no
        // direction falls under this threshold and keeps its facing. The check also keeps
        // FacingAlong from receiving a zero-length direction.
        if (!HasNaN(look) && math::SqrMagnitude(look - pos) > 0.01f) {
            const engine::Quaternion current = body.rotation();
            const engine::Quaternion facing = FacingAlong(look.x - pos.x, look.z - pos.z);
            // The blend covers a fraction of the remaining turn in each step, so the turn is fast
            // at first and eases in.
            const engine::Quaternion turned = math::Lerp(current, facing, lookSpeed * dt);
            // Already facing it: writing the same pose would only teleport the body for nothing.
            if (turned != current) {
                if (rb) {
                    rb->SetRotation(turned);
                } else {
                    body.SetRotation(turned);
                }
            }
        }

        float zMax = Football::FIELD_END_Z;
        // Before the throw, defenders stop short of the far end by one second of their top speed
        // for each 20 units of field left. With 60 units left and a top speed of 8, the limit lies
        // 24 units short.
        if (!isOffense && IsPreSnapOrLive(state)) {
            zMax = Football::FIELD_END_Z + maxSpeed() * (Football::FIELD_END_Z - FieldPosition().z) / -20.0f;
        }
        // Once the ball is thrown these limits no longer apply, so a player may follow it closer
        // to the sideline. The depth limits work on a target whose width has already been brought
        // inside.
        if (IsPreSnapOrLive(state)) {
            Limit(pos, moveTarget, 0, -FIELD_LIMIT_X, false);
            Limit(pos, moveTarget, 0, FIELD_LIMIT_X, true);
            Limit(pos, moveTarget, 2, Football::FIELD_START_Z, false);
            Limit(pos, moveTarget, 2, zMax, true);
        }

        if (moveTargetIndicator) moveTargetIndicator->SetPosition(Vector3(moveTarget.x, 1.5f, moveTarget.z));

        Move();

        // The threshold is a squared speed, so running means more than about 0.32 units per
        // second.
        const bool running = math::SqrMagnitude(velocity()) > 0.1f;
        if (pac) {
            pac->Running(running);
        } else if (animator_) {
            animator_->SetBool("isBouncing", running);
        }
        // Just the offense is tracked, which is what MovingCount adds up; the range check protects
        // the fixed-size array.
        if (isOffense && index >= 0 && index < PlayerAIGlobals::OFFENSE_PLAYERS) {
            PlayerAIStatics().inMotion[static_cast<size_t>(index)] = running;
        }
    }

    // Read afresh instead of reusing the earlier value, because Move can place the body directly
    // on its target.
    const Vector3 pos = body.position();
    if (pos.y > 0) {
        // Height is removed gradually: with a step of 0.02 seconds, 40 percent of what is left
        // goes each time.
        const Vector3 grounded = math::Lerp(pos, Vector3(pos.x, 0, pos.z), 20 * dt);
        if (rb) {
            rb->SetPosition(grounded);
        } else {
            body.SetPosition(grounded);
        }
    }
}

// Builds one velocity change from a braking part and a push towards the target. By default the
// whole velocity is braked; when there is still room to stop later, just the sideways part is
// braked and the push is added.
void PlayerAI::Move() {
    if (!rb) return;
    const float dt = engine::Time::fixedDeltaTime;
    const Vector3 pos = position();
    const Vector3 v = rb->velocity();
    const Vector3 toTarget = moveTarget - pos;
    const Vector3 d = math::Normalized(toTarget);
    const float dist = math::Magnitude(toTarget);
    const float s = glm::dot(v, d);
    const float speed = math::Magnitude(v);
    const PlayerPace limits = pace();
    const float decel = limits.deceleration;

    Vector3 brake = -math::Normalized(v);
    float push = 0;
    // Pushing goes on while arrival is further off than the time needed to stop. At speed 6 with
    // deceleration 12, stopping takes 0.5 seconds: 5 units from a fixed target, arrival is 0.83
    // seconds away and he pushes; at 2 units it is 0.33 and he brakes. A standing player gets an
    // infinite arrival time, which is what sets him going.
    if (s >= -0.001f && ETA(pos, v) > speed / decel) {
        // This points against the part of the velocity that is not along the line to the target,
        // so he curves onto that line without losing forward speed.
        brake = math::Normalized(s * d - v);
        // The cap keeps the speed towards the target from passing the maximum. If he is already
        // faster, the value is negative and the check further down drops it.
        push = std::min(limits.acceleration * dt, limits.maxSpeed - s);
    }
    // Braking is limited to the speed there is in that direction; a full step of deceleration on a
    // slow body would reverse it.
    const float b = std::min(glm::dot(v, -brake), decel * dt);

    // All three must hold: near the spot, nearly still, and the spot itself not moving. A player
    // passing over a target that carries a velocity is therefore not pinned to it.
    if (dist < 0.1f && speed * speed < 0.1f && math::SqrMagnitude(moveTargetVelocity) < 0.1f) {
        // A player standing on his spot is left alone rather than placed there again every step.
        if (v != math::kZero) rb->SetVelocity(math::kZero);
        if (pos != moveTarget) rb->SetPosition(moveTarget);
        return;
    }

    Vector3 change = brake * b;
    if (dist >= 0.1f && push > 0) change += d * push;
    // A NaN handed to the rigidbody would persist in its state, so the step is dropped and the
    // inputs are logged.
    if (std::isnan(change.z)) {
        engine::Log::Error(fmt::format("{} | {} | {} | {}", b, Text(brake), push, Text(d)));
        return;
    }
    // VelocityChange applies the amount directly as speed, so players of different mass respond
    // alike.
    rb->AddForce(change, engine::ForceMode::VelocityChange);
}

float PlayerAI::ETA() const { return ETA(position(), velocity()); }

// Moves both the player and the target one step ahead and extrapolates the closing rate. From 10
// to 9.9 units in 0.02 seconds is 5 units per second, hence 2 seconds. If the gap does not shrink
// the answer is infinity. This includes a target given the player's own velocity, which is how the
// callers ask Move for a run without braking.
float PlayerAI::ETA(const Vector3& pos, const Vector3& v) const {
    const float dt = engine::Time::fixedDeltaTime;
    const float d0 = math::Distance(pos, moveTarget);
    const float d1 = math::Magnitude(pos + v * dt - moveTarget - moveTargetVelocity * dt);
    if (d0 > d1) return d0 / ((d0 - d1) / dt);
    return INF;
}

float PlayerAI::TimeTillCollision(const Transform& target) const {
    const float dt = engine::Time::fixedDeltaTime;
    const Vector3 pos = position();
    const Vector3 targetPos = target.position();
    // Contact is counted from a point one unit in front of the target's centre, on the side facing
    // this player.
    const Vector3 reach = targetPos + math::Normalized(pos - targetPos);
    const float d0 = math::Distance(reach, pos);
    const float d1 = math::Distance(reach + BodyVelocity(target) * dt, pos + velocity() * dt);
    // The result is a number of physics steps, not seconds: 10 units closing by 0.1 per step gives
    // 100. BestAngle uses it as a relative weight and skips the -1 that means not closing.
    if (d0 - d1 > 0) return d0 / (d0 - d1);
    return -1;
}

// Finds the ground point this player should run for to escape one tackler. It looks for the place
// on the far sideline that both reach at the same moment at top speed, with the tackler credited
// one unit of arm's length.
Vector3 PlayerAI::Angle(const Transform& tackler) const {
    const Vector3 s = position();
    const float vs = maxSpeed();
    const float vt = MaxSpeedOf(tackler);
    const Vector3 tacklerPos = tackler.position();
    const Vector3 p = tacklerPos + math::Normalized(s - tacklerPos);
    // The sign tells who is faster: positive for this player, zero for equal speeds.
    const float a = vs * vs - vt * vt;

    if (s.z >= p.z && a >= 0) return Vector3(s.x, 0, OFFENSE_END_ZONE_Z);

    // The sideline away from the tackler, and the point on it both reach at the same time.
    const float x = p.x > s.x ? -Football::SIDELINE_X : Football::SIDELINE_X;
    const float dxs = x - s.x;
    const float dxp = x - p.x;
    // At equal speeds the quadratic loses its square term and the meeting point is equally far
    // from both. With the runner at z = 0 and 26 units from the sideline, and the tackler's point
    // at z = 10 and 31 units from it, z is (676 - 100 - 961) / -20 = 19.25. The divisor cannot be
    // zero, because equal depth has already returned above.
    if (a == 0) {
        const float z = (dxs * dxs + s.z * s.z - p.z * p.z - dxp * dxp) / (2 * (s.z - p.z));
        return Vector3(x, 0, z);
    }
    // Coefficients of vs² * (distance from p)² = vt² * (distance from s)², expanded in the depth z
    // along the sideline.
    const float b = 2 * (vt * vt * s.z - vs * vs * p.z);
    const float c = vs * vs * (p.z * p.z + dxp * dxp) - vt * vt * (dxs * dxs + s.z * s.z);
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
        const float root = std::sqrt(disc);
        const float z1 = (root - b) / (2 * a);
        const float z2 = (-b - root) / (2 * a);
        // The nearest solution ahead of the runner is taken, since that is where the tackler could
        // first meet him. If both solutions lie behind him, he heads for the end zone's depth
        // along the sideline.
        float z = OFFENSE_END_ZONE_Z;
        bool found = false;
        for (const float candidate : {z1, z2}) {
            if (candidate > s.z && (!found || candidate < z)) {
                z = candidate;
                found = true;
            }
        }
        return Vector3(x, 0, z);
    }

    const Vector3 d = p - s;
    // No shared sideline point exists and the tackler is not ahead: step away from him sideways
    // while moving up the field.
    if (s.z >= p.z) return s + Vector3(-math::Normalized(d).x, 0, 1);
    // They would meet head on: run for the sideline point the sidestep leads to.
    const Vector3 meet = s + d * (vs / (vs + vt));
    // The tackler is further up the field here, so the perpendicular has a sideways part and the
    // divisions by n.x below are valid.
    const Vector3 n = math::Normalized(glm::cross(d, math::kUp));
    const Vector3 right = meet + n * ((Football::SIDELINE_X - meet.x) / n.x);
    const Vector3 left = meet + n * ((-Football::SIDELINE_X - meet.x) / n.x);
    // Of the two sideline points, the one further up the field gains more ground.
    return right.z >= left.z ? right : left;
}

// Blends the escape points for the opponents who are closing in. Each contributes a unit direction
// divided by its time to contact, so one 10 steps away counts four times as much as one 40 steps
// away.
Vector3 PlayerAI::BestAngle() {
    const Vector3 pos = position();
    Vector3 sum(0.0f);
    for (const engine::Ref<Transform>& opponent : opponents) {
        if (!opponent) continue;
        const float t = TimeTillCollision(*opponent);
        if (t > 0) sum += math::Normalized(Angle(*opponent) - pos) / t;
    }
    Vector3 target = pos + sum;

    // Behind the line the carrier keeps to his route; only the player's team has routes.
    if (isOffense && IsInTacklBox()) {
        const Assignment& assignment = Playbook().GetAssignment(index);
        const int count = static_cast<int>(assignment.route.size());
        // The index is kept between steps, so a waypoint once passed is not returned to. Waypoints
        // outside the side limit or within one unit are skipped; when none is left, the escape
        // direction computed above stands.
        while (routeIndex < count) {
            const Vector3 w = assignment.RouteWaypoint(routeIndex) + routeStart;
            if (std::abs(w.x) < FIELD_LIMIT_X && math::SqrMagnitude(w - pos) > 1) {
                target = w;
                break;
            }
            ++routeIndex;
        }
    }

    // With nobody closing in, the sum is zero; a point straight ahead keeps the runner from being
    // told to stay where he is.
    if (target == pos) return pos + math::kForward;
    return target;
}

// Tests the half-space the target faces, not a narrow cone: a player far to the side still counts
// while he is slightly ahead.
bool PlayerAI::IsInFrontOf(const Transform& target) const {
    return glm::dot(position() - target.position(), target.forward()) > 0;
}

bool PlayerAI::IsInTacklBox() const {
    const Vector3 pos = position();
    // The area is behind the current line of scrimmage and less than 6 units to either side of the
    // ball's spot.
    return pos.z < FieldPosition().z && std::abs(pos.x - FieldPosition().x()) < 6;
}

void PlayerAI::FixedUpdate() {
    const float dt = engine::Time::fixedDeltaTime;
    // Counted down before the early returns, so the protection runs out whatever the player is
    // doing.
    if (immunity > 0) immunity -= dt;
    const PlayState state = GameManager().state;

    // A player who is down gets up only once a catch has been made.
    if (tackled && state == PlayState::Caught) {
        getUpTimer += dt;
        if (getUpTimer < getUpTime) return;
        GetUp();
        return;
    }

    const Vector3 pos = position();
    const Vector3 sv = velocity();
    // A state method that returns early thus leaves the player on his spot. The target's velocity
    // is not reset here and keeps its value from the last step that set it.
    moveTarget = lookTarget = pos;
    switch (state) {
        case PlayState::Start: LineUp(pos); break;
        case PlayState::Snapped:
            gameObject().layer = 0;
            if (isOffense) {
                OffenseAfterSnap(pos);
            } else {
                DefenseAfterSnap(pos);
            }
            break;
        case PlayState::Thrown:
            if (isOffense) {
                OffenseInTheAir(pos, sv);
            } else {
                DefenseInTheAir(pos, sv);
            }
            break;
        default: StepAfterCatch(pos, sv); break;
    }
    ApplyMovement();
}

// Puts the body back under steering: protection for one second, the frictionless material, and
// constraints that stop it from toppling or leaving its height.
void PlayerAI::GetUp() {
    immunity = 1;
    tackled = false;
    SetColliderMaterial(noFric);
    if (rb) {
        rb->SetConstraints(engine::RigidbodyConstraints::FreezePositionY |
                           engine::RigidbodyConstraints::FreezeRotation);
    }
}

void PlayerAI::SetColliderMaterial(const engine::PhysicMaterial& material) {
    for (const engine::Ref<engine::Collider>& collider : colliders) {
        if (collider) collider->SetMaterial(material);
    }
}

Vector3 PlayerAI::LiningUpSpot(const Assignment& assignment) const {
    // The formation's second coordinate is depth, so it goes into z. A start of (-4, -2) with the
    // ball at x = 0, z = 30 gives (-4, 0, 28).
    return Vector3(assignment.start.x() + FieldPosition().x(), 0, assignment.start.y + FieldPosition().z);
}

// Runs in each step before the snap, clearing what the previous play left behind.
void PlayerAI::LineUp(const Vector3& pos) {
    prevZ = 0;
    timeSinceProgress = 0;
    tackled = false;
    SetColliderMaterial(noFric);
    moveTargetVelocity = math::kZero;
    handoff = false;

    if (isOffense) {
        const Assignment& assignment = Playbook().GetAssignment(index);
        routeIndex = 0;
        // Rewritten each step until the snap, so the route ends up anchored to where the player
        // really stood when the ball was snapped, even if he had not reached his lining-up spot.
        routeStart = Vector3(pos.x, 0, pos.z);
        lookTarget = pos + math::kForward;
        moveTarget = LiningUpSpot(assignment);
        if (pac) pac->SetHasRoute(assignment.type == AssignmentType::Route);
        return;
    }
    // The spots come from the defense coordinator; without one the defender stays where he is.
    if (KnownToDefense()) {
        // The coordinator's spot may coincide with where another defender stands. Just teammates
        // with a lower index count, so one of the two gives way instead of both, and the one-unit
        // steps forward end once he is clear of them.
        moveTarget = Defense::StartPosition(index);
        while (TeammateInSpot(moveTarget)) moveTarget += math::kForward;
    }
    lookTarget = pos - math::kForward;
}

void PlayerAI::OffenseAfterSnap(const Vector3& pos) {
    const Assignment& assignment = Playbook().GetAssignment(index);
    if (assignment.type == AssignmentType::Block) {
        Block(pos);
        return;
    }
    if (handoff) {
        // A zero target velocity makes Move brake for the ball and stop there instead of running
        // through it.
        moveTargetVelocity = math::kZero;
        moveTarget = football ? football->position() : pos;
        lookTarget = pos + transform().forward();
        return;
    }
    RunRoute(pos, assignment);
}

void PlayerAI::RunRoute(const Vector3& pos, const Assignment& assignment) {
    // Giving the target the runner's own velocity makes ETA see no closing and return infinity, so
    // Move keeps pushing and he rounds his waypoints at speed instead of stopping at each.
    moveTargetVelocity = velocity();
    // The default for a route whose waypoints are used up: always one unit ahead, so he never
    // catches it.
    moveTarget = Vector3(pos.x, 0, pos.z + 1);
    if (assignment.route.empty()) {
        moveTarget = lookTarget = LiningUpSpot(assignment);
        return;
    }
    const int count = static_cast<int>(assignment.route.size());
    // A waypoint is dropped when he is within one unit of it or when it lies outside the side
    // limit, where he could never reach it. The position in the route is kept for the next step.
    for (; routeIndex < count; ++routeIndex) {
        const Vector3 w = assignment.RouteWaypoint(routeIndex) + routeStart;
        moveTarget = w;
        if (w.x > -FIELD_LIMIT_X && w.x < FIELD_LIMIT_X && math::SqrMagnitude(w - pos) > 1) break;
    }
    // Past the last waypoint he keeps running straight down the field.
    lookTarget = moveTarget;
}

void PlayerAI::TakePasserBody() {
    // The hit box learns its movement body when the rig is wired, which may come after this start.
    if (const HitBox* hitBox = qb ? qb->gameObject().GetComponent<HitBox>() : nullptr) qbRb = hitBox->qbRB;
}

bool PlayerAI::KnownToDefense() const {
    if (isOffense || index < 0 || index >= DefenseRecord::DEFENSE_PLAYERS) return false;
    // A matching index is not enough: the coordinator must have registered this very body in that
    // slot, otherwise the assignment belongs to someone else.
    return DefenseGlobals().assignments[static_cast<size_t>(index)].player.get() == &transform();
}

const BlockAssignment* PlayerAI::OwnBlockAssignment() const {
    if (!isOffense || index < 0 || index >= OffenseRecord::OFFENSE_PLAYERS) return nullptr;
    return &OffenseGlobals().assignments[static_cast<size_t>(index)];
}

const Transform* PlayerAI::BlockTarget(const Vector3& protectedPoint) const {
    const BlockAssignment* assignment = OwnBlockAssignment();
    const Transform* responsibility = assignment ? assignment->responsibility.get() : nullptr;
    // Infinity covers both having no assigned defender and having one who is not closing on the
    // protected point. Either way the blocker helps against the opponent nearest to himself, which
    // may be nobody.
    if (std::isinf(Offense::InterceptTime(responsibility, protectedPoint, math::kZero))) {
        return ClosestOpponent(position());
    }
    return responsibility;
}

void PlayerAI::Block(const Vector3& pos) {
    // Pass protection needs the passer; without him the blocker holds his ground.
    if (!qb) return;
    const Vector3 passer = qb->position();
    // The fallback is the move target as FixedUpdate reset it, so with no defender to meet he aims
    // at his own position.
    moveTarget = CalculateLead(BlockTarget(passer), moveTarget);
    // The blocker stays within 3 units of the passer (9 is the square). With the passer at z = 20
    // and a meeting point at z = 30 straight ahead, he stops at z = 23 and keeps his body in the
    // way.
    if (math::SqrMagnitude(moveTarget - passer) > 9) moveTarget = passer + math::Normalized(moveTarget - passer) * 3.0f;
    moveTargetVelocity = velocity();
    lookTarget = pos + (pos - passer);
}

void PlayerAI::DefenseAfterSnap(const Vector3& pos) {
    // A defender without a registered assignment keeps the reset targets and stands still.
    if (!KnownToDefense()) return;
    const DefenderAssignment& assignment = DefenseGlobals().assignments[static_cast<size_t>(index)];
    switch (assignment.role) {
        case DefenderRole::Blitz: Rush(pos, assignment.gap); break;
        case DefenderRole::Cover: CoverMan(pos, assignment.man.get()); break;
        case DefenderRole::Zone: CoverZone(pos, assignment.zone); break;
    }
}

void PlayerAI::Rush(const Vector3& pos, int gap) {
    if (!qb) return;
    const Vector3 passer = qb->position();
    // Tried again here because the hit box may not have had its body when Start ran. Until it
    // does, the passer is treated as standing still.
    if (!qbRb) TakePasserBody();
    const Vector3 q = CalculateLead(passer, qbRb ? qbRb->velocity() : math::kZero, passer);
    moveTarget = Vector3(q.x, 0, q.z);

    const auto& linemen = DefenseGlobals().linemen;
    // Gaps 3 and 4 both map to slot 3, one on each side of that lineman. Above that, the numbering
    // runs one ahead of the slots, so gap 5 belongs to slot 4.
    const int slot = gap < 4 ? gap : gap - 1;
    const Transform* lineman =
        slot >= 0 && slot < DefenseRecord::LINEMEN ? linemen[static_cast<size_t>(slot)].get() : nullptr;
    if (lineman) {
        // The gap lies beside the lineman, on the side away from the middle of the line.
        const Vector3 toL = math::Normalized(lineman->position() - pos);
        // Flipping the axis flips the cross product. For a rusher facing down the field towards
        // negative z, gaps below 4 lie towards negative x and the others towards positive x.
        const Vector3 axis = gap < 4 ? math::kDown : math::kUp;
        const Vector3 side = math::Normalized(glm::cross(toL, axis));
        const Vector3 gapPoint = lineman->position() + side * Defense::gapLength();
        const Vector3 toG = math::Normalized(gapPoint - pos);
        const Vector3 toQ = math::Normalized(q - pos);
        // Both dot products measure how closely a direction points at the lineman. If the straight
        // way to the passer points at him at least as closely as the way to the gap does, he is in
        // the path and the gap comes first; otherwise the rusher goes straight for the passer.
        if (glm::dot(toQ, toL) >= glm::dot(toG, toL)) moveTarget = gapPoint;
    }
    moveTargetVelocity = velocity();
    lookTarget = moveTarget;
}

void PlayerAI::CoverMan(const Vector3& pos, const Transform* man) {
    if (!man) return;
    const Vector3 manVelocity = BodyVelocity(*man);
    moveTargetVelocity = manVelocity;
    // The fallback lies 110 seconds of the man's running away from the defender, so when no useful
    // meeting point exists he runs parallel to his man. Using the man's velocity for the target
    // makes Move match his motion.
    moveTarget = CalculateCoverageLead(*man, pos + manVelocity * 110.0f);
    if (moveTarget.z < 0.75f) moveTarget.z = Defense::backOffset();
    lookTarget = Flat(man->position());
}

void PlayerAI::HoldTackleBoxDepth(Vector3& target) const {
    const float depth = FieldPosition().z + Defense::linebackerOffset();
    // Inside the box's width a defender may not come closer to the line than the linebackers'
    // depth. With the line at z = 30 and an offset of 4, a target at z = 31 moves to 34.
    if (std::abs(target.x - FieldPosition().x()) < Defense::tackleboxWidth() && target.z < depth) target.z = depth;
}

void PlayerAI::CoverZoneReceiver(const Vector3& pos, const Transform& receiver) {
    const Vector3 receiverVelocity = BodyVelocity(receiver);
    moveTargetVelocity = receiverVelocity;
    moveTarget = CalculateCoverageLead(receiver, pos + receiverVelocity * 110.0f);
    HoldTackleBoxDepth(moveTarget);
    lookTarget = Flat(receiver.position());
}

// The number of receivers in the zone decides the behaviour: with several he stands between them,
// with one he covers him, and with none he looks for work elsewhere.
void PlayerAI::CoverZone(const Vector3& pos, const std::vector<engine::Ref<Transform>>& zone) {
    int count = 0;
    float sumX = 0;
    const Transform* deepest = nullptr;
    for (const engine::Ref<Transform>& receiver : zone) {
        if (!receiver) continue;
        ++count;
        sumX += receiver->position().x;
        if (!deepest || receiver->position().z > deepest->position().z) deepest = receiver.get();
    }

    if (count >= 2) {
        // Centred across the receivers and placed beyond the deepest, with extra depth for each
        // receiver after the first. For x = -4 and 8, depths 30 and 35 and a creep of 2, the spot
        // is x = 2, z = 37.
        Vector3 spot(sumX / static_cast<float>(count), 0,
                     deepest->position().z + Defense::zoneCreep() * static_cast<float>(count - 1));
        HoldTackleBoxDepth(spot);
        moveTarget = spot;
        moveTargetVelocity = velocity();
        lookTarget = moveTarget;
    } else if (count == 1) {
        CoverZoneReceiver(pos, *deepest);
    } else {
        moveTargetVelocity = math::kZero;
        moveTarget = pos;
        if (qb) lookTarget = Flat(qb->position());
        // An empty zone: take the nearest receiver who runs a route.
        const Transform* nearest = nullptr;
        float best = INF;
        for (const engine::Ref<Transform>& receiver : DefenseGlobals().receivers) {
            if (!receiver) continue;
            const PlayerAI* ai = receiver->gameObject().GetComponent<PlayerAI>();
            // The playbook is indexed by the receiver's own offensive index, so a body without a
            // PlayerAI cannot be matched to a route and is passed over.
            if (!ai || Playbook().GetAssignment(ai->index).type != AssignmentType::Route) continue;
            const float d = math::SqrMagnitude(receiver->position() - pos);
            if (d < best) {
                best = d;
                nearest = receiver.get();
            }
        }
        if (nearest) {
            CoverZoneReceiver(pos, *nearest);
        } else if (qb) {
            // With no route runner left, he goes for the passer's current position without leading
            // him.
            moveTargetVelocity = velocity();
            moveTarget = lookTarget = qb->position();
        }
    }
    if (moveTarget.z < 0.75f) moveTarget.z = Defense::backOffset();
}

bool PlayerAI::ArrivesEarly(const Vector3& point, const Vector3& pos, const Vector3& sv, const Vector3& ballGround,
                            const Vector3& ballGroundVelocity) const {
    // Compares travel times along the ground, adding a quarter unit to the player's distance. At 4
    // units and speed 5 he needs 0.85 seconds; a ball 12 units off at speed 10 needs 1.2, so he is
    // early. The extra distance also makes a standing player's time infinite rather than undefined
    // when he is already on the point.
    return (math::Distance(point, pos) + 0.25f) / math::Magnitude(sv) <
           math::Distance(point, ballGround) / math::Magnitude(ballGroundVelocity);
}

// The football must be present; both callers check it first. The catch point is on the ground, so
// the ball's position and velocity are flattened for the timing.
void PlayerAI::PlayTheBall(const Vector3& point, const Vector3& pos, const Vector3& sv) {
    const Vector3 ball = football->position();
    const Vector3 bp = Flat(ball);
    const Vector3 bv = footballRb ? Flat(footballRb->velocity()) : math::kZero;
    moveTarget = point;
    // If he is early, the zero velocity lets Move brake him to a stop on the point. If not, his
    // own velocity keeps him running at full push.
    moveTargetVelocity = ArrivesEarly(point, pos, sv, bp, bv) ? math::kZero : velocity();
    // Within two units he faces back along the ball's flight, since the direction to a ball almost
    // overhead would swing wildly.
    lookTarget = math::Distance(ball, pos) < 2 ? pos - bv : bp;
}

void PlayerAI::OffenseInTheAir(const Vector3& pos, const Vector3& sv) {
    const OffenseRecord& offense = OffenseGlobals();
    // Until a pass has had a catcher there is no catch point to play or to block for.
    if (!offense.hasCatchPoint) return;
    const Vector3 catchPoint = offense.catchST.point;
    if (offense.catcher.get() == &transform()) {
        if (football) PlayTheBall(catchPoint, pos, sv);
        return;
    }
    // Everyone except the catcher protects the catch point the way blockers protect the passer
    // before the throw.
    const Transform* target = BlockTarget(catchPoint);
    moveTarget = CalculateLead(target, pos);
    moveTargetVelocity = velocity();
    lookTarget = moveTarget;
    // Close to his man and between him and the catch: back to the catch point.
    if (target && math::Distance(target->position(), pos) < 2 && IsInFrontOf(*target)) {
        lookTarget = pos + (pos - catchPoint);
    }
}

// Tries the choices in order: play the ball himself if he can be there in time, otherwise get to
// the catch point, otherwise cut off the receiver's run after the catch.
void PlayerAI::DefenseInTheAir(const Vector3& pos, const Vector3& sv) {
    const OffenseRecord& offense = OffenseGlobals();
    if (!offense.hasCatchPoint || !football) return;
    const Vector3 catchPoint = offense.catchST.point;
    const Vector3 bp = Flat(football->position());
    const Vector3 bv = footballRb ? Flat(footballRb->velocity()) : math::kZero;
    const Transform* catcher = offense.catcher.get();

    const SpaceTime intercept =
        Offense::EstimateIntercept(transform(), offense.catchableZone[0], offense.catchableZone[1]);
    // A margin at or below zero means he arrives no later than the ball. The second test rejects
    // points more than 1.5 units further along than the catch point, where the receiver would
    // already have taken the ball.
    if (intercept.time <= 0 && math::Distance(intercept.point, bp) <= math::Distance(catchPoint, bp) + 1.5f) {
        PlayTheBall(intercept.point, pos, sv);
        return;
    }

    const float ballTime = math::Distance(catchPoint, bp) / math::Magnitude(bv);
    // How far he can run before the ball arrives, taking top speed from the start. A ball 18 units
    // away at 12 gives 1.5 seconds, and a top speed of 8 gives a reach of 12.
    const float reach = maxSpeed() * ballTime;
    if (catchPoint.z >= 100) {
        moveTarget = catchPoint;
    } else if (pos.z < catchPoint.z) {
        // The catch is deeper than he is: get there, or cut off the receiver's run past it.
        if (math::Distance(catchPoint, pos) <= reach + 3) {
            moveTarget = catchPoint;
        } else if (catcher) {
            // The receiver is replaced by an imagined runner heading straight up the field, who
            // starts as far short of the catch point as the real one is from it, plus 1.5 units.
            // With the catch at z = 50 and the receiver 6 away, he starts at z = 42.5, so a
            // meeting beyond the catch point is one after the catch.
            const float c = math::Distance(catcher->position(), catchPoint);
            const Vector3 start = catchPoint - Vector3(0, 0, c + 1.5f);
            const Vector3 run(0, 0, math::Magnitude(BodyVelocity(*catcher)));
            const Vector3 fallback(catchPoint.x, 0, 100);
            moveTarget = CalculateLead(start, run, fallback);
            // Meeting him short of the catch is no use, because he has not turned up the field
            // yet; the deep point on the same line is used instead.
            if (moveTarget.z < catchPoint.z) moveTarget = fallback;
        }
    } else {
        // He is deeper than the catch: come up its line as far as the ball allows.
        float dx = std::abs(pos.x - catchPoint.x);
        if (dx > 1.5f) dx -= 1.5f;
        if (dx <= reach) {
            // The reach is a hypotenuse: what the sideways run leaves over is spent coming up.
            // With 7.5 units sideways, counted as 6 after the allowance, and a reach of 10, he
            // aims 8 units shallower than he stands. The comparison above keeps the root from
            // going negative.
            moveTarget = Vector3(catchPoint.x, 0, pos.z - std::sqrt(reach * reach - dx * dx));
        } else if (catcher) {
            const Vector3 n = math::Normalized(glm::cross(pos - catchPoint, math::kUp));
            // Level with the catch point the cut-off line never meets a sideline: he holds.
            if (n.x != 0) {
                // The receiver is expected to break for the sideline away from this defender.
                const float x = pos.x > catchPoint.x ? -FIELD_LIMIT_X : FIELD_LIMIT_X;
                const float vc = MaxSpeedOf(*catcher);
                const float vs = maxSpeed();
                // Divides the line between catch point and defender in proportion to their top
                // speeds; equal speeds put it halfway. The perpendicular through that point is
                // followed to the sideline, and the depth is capped at 100.
                const Vector3 w = catchPoint + (pos - catchPoint) * (vc / (vc + vs));
                const float z = std::min(w.z + n.z * (x - w.x) / n.x, 100.0f);
                moveTarget = Vector3(x, 0, z);
            }
        }
    }
    moveTargetVelocity = velocity();
    lookTarget = moveTarget;
}

Vector3 PlayerAI::CalculateLead(const Transform* target, const Vector3& fallback) const {
    if (!target) return fallback;
    return CalculateLead(target->position(), BodyVelocity(*target), fallback);
}

// Solves |d + v * t| = s * t for the earliest time he can meet a target with constant velocity,
// taking him to run at top speed at once. With the target 10 units ahead and running straight away
// at 3, a speed of 8 gives t = 2 and a lead point 6 units beyond the target's position.
Vector3 PlayerAI::CalculateLead(const Vector3& targetPos, const Vector3& v, const Vector3& fallback) const {
    // A target that barely moves needs no lead.
    if (math::SqrMagnitude(v) < 0.001f) return targetPos;
    const float s = maxSpeed();
    const Vector3 d = targetPos - position();
    const float a = math::SqrMagnitude(v) - s * s;
    const float b = 2 * glm::dot(d, v);
    const float c = math::SqrMagnitude(d);
    float t = 0;
    // At equal speeds the square term vanishes and dividing by it would blow up, so the remaining
    // linear equation is solved. A target running away then gives a negative time and the
    // fallback.
    if (std::abs(a) < 0.001f) {
        t = c / (-b);
        // Running exactly across his path at his own speed: no meeting time exists.
        if (t < 0 || !std::isfinite(t)) return fallback;
    } else {
        const float disc = b * b - 4 * a * c;
        if (disc > 0) {
            const float root = std::sqrt(disc);
            const float t1 = (root - b) / (2 * a);
            const float t2 = (-b - root) / (2 * a);
            // Negative times lie in the past. Of two valid ones the smaller is the first chance to
            // meet.
            if (t1 < 0 && t2 < 0) return fallback;
            if (t1 < 0) {
                t = t2;
            } else if (t2 < 0) {
                t = t1;
            } else {
                t = std::min(t1, t2);
            }
        } else if (disc == 0) {
            t = -b / (2 * a);
            if (t < 0) return fallback;
        } else {
            return fallback;
        }
    }
    return targetPos + v * t;
}

// Tells where and when he will be at top speed in the direction of the target's velocity, starting
// from his present motion.
SpaceTime PlayerAI::CoverSpaceTime(const Vector3& targetVel) const {
    const Vector3 n = math::Normalized(targetVel);
    const Vector3 v = velocity();
    const Vector3 pos = position();
    const PlayerPace limits = pace();
    const float accel = limits.acceleration;
    const float decel = limits.deceleration;
    const float top = limits.maxSpeed;
    const float along = glm::dot(v, n);
    if (along > 0) {
        // Just the speed along that direction counts. From 2 to 8 at an acceleration of 4 takes
        // 1.5 seconds and 3 + 4.5 = 7.5 units.
        const float t = (top - along) / accel;
        return SpaceTime(pos + n * (along * t + accel * t * t / 2), t);
    }
    // He has to stop first.
    const float speed = math::Magnitude(v);
    // The stopping stretch is added in front of a run-up from rest: at speed 4 with deceleration
    // 8, it is 0.5 seconds and 1 unit along his old heading.
    const float t1 = speed / decel;
    const Vector3 stop = pos + math::Normalized(v) * (t1 * speed - decel * t1 * t1 / 2);
    return SpaceTime(stop + n * (top * top / (2 * accel)), t1 + top / accel);
}

Vector3 PlayerAI::CalculateCoverageLead(const Transform& target, const Vector3& fallback) const {
    // The receiver is taken to run flat out the way he is heading.
    const Vector3 tv = math::Normalized(BodyVelocity(target)) * MaxSpeedOf(target);
    // Coverage options start at defensive index 4. For a lower index the conversion wraps to a
    // huge value, so the lambda checks the index before using it.
    const size_t option = static_cast<size_t>(index - 4);
    const auto entry = [this, option](const std::vector<bool>& flags) {
        return index >= 4 && option < flags.size() && flags[option];
    };
    const float spacing = Defense::backSpacing();
    // A flag that is unset or missing gives a negative offset on its axis, so the defender aims
    // beside the receiver rather than at his centre.
    const Vector3 offset(entry(Defense::backInsideForce()) ? spacing : -spacing, 0,
                         entry(Defense::backUnderForce()) ? spacing : -spacing);
    const Vector3 targetPos = target.position();
    const Vector3 lead = CalculateLead(targetPos + offset, tv, fallback);
    const SpaceTime full = CoverSpaceTime(tv);
    // Once at full speed he must be ahead of the receiver, or the lead is no use.
    if (glm::dot(full.point - (targetPos + tv * full.time), tv) > 0) return lead;
    return fallback;
}

// Compares squared distances, which order the same way without a root. On a tie the earlier entry
// wins, and with no opponents the result is null.
Transform* PlayerAI::ClosestOpponent(const Vector3& at) const {
    Transform* nearest = nullptr;
    float best = INF;
    for (const engine::Ref<Transform>& opponent : opponents) {
        Transform* body = opponent.get();
        if (!body) continue;
        const float d = math::SqrMagnitude(body->position() - at);
        if (d < best) {
            best = d;
            nearest = body;
        }
    }
    return nearest;
}

bool PlayerAI::TeammateInSpot(const Vector3& at) const {
    for (const engine::Ref<PlayerAI>& mate : teammateAIs_) {
        const PlayerAI* ai = mate.get();
        // The strict index comparison skips the player himself and gives the spot to the lower
        // index, so two defenders cannot keep yielding to each other. It looks at where teammates
        // stand now, not at where they are heading.
        if (ai && ai->index < index && math::SqrMagnitude(ai->position() - at) < 1) return true;
    }
    return false;
}
