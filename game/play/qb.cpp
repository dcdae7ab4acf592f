/*
 * Moves the player's rig and the physics body that carries it. In FixedUpdate the body turns stick
 * input into a target point and a wanted velocity, limits the point to the field, and accelerates
 * or brakes towards it; in Update the rig copies the position of its moveTarget. Both read the
 * shared play state and the tackled flag, and both return to the spot behind the ball in the Start
 * and BonusTime states. The rig's Update clears the tackled flag and receiver mode there, ready
 * for the next play.
 */
#include "game/play/qb.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"

QBGlobals& QBStatics() { return Record<QBGlobals>(); }

QBMoveTargetGlobals& QBMoveTargetStatics() { return Record<QBMoveTargetGlobals>(); }

QBLinks& QBLinkage() { return Record<QBLinks>(); }

void QBMoveTargetGlobals::SetIsReceiver(bool receiver) {
    isReceiver = receiver;
    if (receiver) timeAtIncreasedSpeed = 0;
}

namespace {

bool InFieldScene(const std::string& scene) { return std::string_view(scene).starts_with("Field"); }

bool PinnedBehindBall(PlayState state) { return state == PlayState::Start || state == PlayState::BonusTime; }

// With the ball at z 35 this gives z 32, or z 25 on an exhibition field goal try.
engine::Vector3 SpotBehindBall(float height) {
    return {FieldPosition().x(), height, FieldPosition().z - QB::DistanceBehindBall()};
}

}  // namespace

float QB::DistanceBehindBall() {
    const auto& gm = GameManager();
    return gm.exhibitionMode && gm.fieldGoalTry ? FIELD_GOAL_DISTANCE : SNAP_DISTANCE;
}

void QB::Start() {
    auto& qb = QBStatics();
    qb.lookAngle = 0;
    activeScene = engine::Engine::Get().scenes().activeSceneName();
    const float height = GameManager().saveGame.heightAdjustment;
    if (cameraRig) cameraRig->SetLocalPosition(cameraRig->localPosition() + engine::Vector3{0, height, 0});
    qb.lastHeightAdjustment = height;
    if (InFieldScene(activeScene)) {
        qb.playArea = &transform();
        if (GameManager().state == PlayState::Award && awardMarker) {
            transform().SetPositionAndRotation(awardMarker->position(), awardMarker->rotation());
        }
    }
    // Taken after the award marker may have turned the rig. Update adds lookAngle to these stored
    // angles, not to the current ones, so the yaw does not build up from frame to frame.
    nonFlippedEulers = transform().localEulerAngles();
}

void QB::Update() {
    auto& qb = QBStatics();
    if (InFieldScene(activeScene)) {
        const PlayState state = GameManager().state;
        if (PinnedBehindBall(state)) {
            qb.tackled = false;
            qb.lookAngle = 0;
            QBMoveTargetStatics().SetIsReceiver(false);
            transform().SetPosition(SpotBehindBall(0));
        } else if (state != PlayState::Award && !qb.tackled && moveTarget) {
            transform().SetPosition(moveTarget->position());
        }
        transform().SetLocalEulerAngles(nonFlippedEulers + engine::Vector3{0, qb.lookAngle, 0});
    }
    if (qb.heightChanged) {
        const float height = GameManager().saveGame.heightAdjustment;
        if (cameraRig) {
            // Only the difference is added, because the old adjustment is already in the rig's
            // position: going from 0.2 to 0.5 raises it by 0.3.
            cameraRig->SetLocalPosition(cameraRig->localPosition() +
                                        engine::Vector3{0, height - qb.lastHeightAdjustment, 0});
        }
        qb.heightChanged = false;
        qb.lastHeightAdjustment = height;
    }
}

void QB_MoveTarget::Awake() {
    rb = GetComponent<engine::Rigidbody>();
    if (!runAudio) runAudio = GetComponent<engine::AudioSource>();
}

void QB_MoveTarget::Start() {
    startY = transform().position().y;
    if (!stats) stats = GetComponent<PlayerStats>();
    if (stats) baseSpeed = stats->speed;
}

void QB_MoveTarget::FixedUpdate() {
    if (!rb || !stats) return;
    UpdateSpeedBonus();
    const PlayState state = GameManager().state;
    if (PinnedBehindBall(state)) {
        rb->SetPosition(SpotBehindBall(startY));
        rb->SetVelocity({0, 0, 0});
    } else if (state != PlayState::Award) {
        Steer();
    }
    UpdateFeedback();
}

// The full bonus lasts while the pass is in the air and fades in a straight line after the catch.
// With the defaults of 12 and 4 seconds it is 9 after one second, 6 after two and 0 from four on.
// The timer advances only in the Caught state.
void QB_MoveTarget::UpdateSpeedBonus() {
    auto& mover = QBMoveTargetStatics();
    const PlayState state = GameManager().state;
    float bonus = 0;
    if (mover.isReceiver && state == PlayState::Thrown) {
        bonus = receiverSpeedIncrease;
    } else if (mover.isReceiver && state == PlayState::Caught) {
        if (mover.timeAtIncreasedSpeed < timeTilNormalSpeed) {
            bonus = receiverSpeedIncrease * (1 - mover.timeAtIncreasedSpeed / timeTilNormalSpeed);
            mover.timeAtIncreasedSpeed += engine::Time::fixedDeltaTime;
        }
    }
    stats->speedBoost = bonus;
}

void QB_MoveTarget::Steer() {
    const engine::Vector3 input = QBLinkage().inputDirection ? QBLinkage().inputDirection() : engine::Vector3{0, 0, 0};
    const engine::Vector3 position = rb->position();
    engine::Vector3 direction{0, 0, 0};
    if (qbScript) {
        // The sticks steer relative to where the rig faces, so lookAngle turns the running
        // direction too.
        direction = input.x * qbScript->transform().right() + input.z * qbScript->transform().forward();
    }
    engine::Vector3 catchArea;
    if (GameManager().saveGame.catchScheme == CatchScheme::CatchZone && QBMoveTargetStatics().isReceiver &&
        QBLinkage().catchArea && QBLinkage().catchArea(catchArea)) {
        const engine::Vector3 toArea = catchArea - position;
        // Pushing forward heads for the catch area and pushing sideways moves at a right angle to
        // that line: with the area 10 ahead along z, a full push right gives (10, 0, 0).
        direction = input.x * engine::Vector3{toArea.z, 0, -toArea.x} + input.z * toArea;
    }
    moveTarget = LimitToField(position, position + direction);
    const bool anyInput = input.x != 0 || input.z != 0;
    moveTargetVelocity = anyInput ? direction * stats->maxSpeed() : engine::Vector3{0, 0, 0};
    if (QBStatics().tackled) {
        rb->SetVelocity({0, 0, 0});
    } else if (runningEnabled) {
        Move();
    }
}

// The axes are limited one after another, each working on the result of the last. From x 27, z 50
// to x 29, z 52 the line crosses x 28 halfway, so the target becomes z 51 with x pulled in to
// 27.9. The target keeps its height.
engine::Vector3 QB_MoveTarget::LimitToField(const engine::Vector3& from, engine::Vector3 target) {
    // Where the ground-plane line from `from` to `target` crosses a limit, pulled just inside it.
    auto clampAxis = [&](bool alongX, float limit, float inside) {
        const float fromValue = alongX ? from.x : from.z;
        const float targetValue = alongX ? target.x : target.z;
        const float span = targetValue - fromValue;
        // No movement along this axis means no crossing, and the division below would be by zero.
        if (span == 0) return;
        const float t = (limit - fromValue) / span;
        const float y = target.y;
        target = from + (target - from) * t;
        target.y = y;
        (alongX ? target.x : target.z) = inside;
    };
    if (target.x < MIN_X) clampAxis(true, MIN_X, MIN_X + LIMIT_INSET);
    if (target.x > MAX_X) clampAxis(true, MAX_X, MAX_X - LIMIT_INSET);
    if (target.z < MIN_Z) clampAxis(false, MIN_Z, MIN_Z + LIMIT_INSET);
    if (target.z > MAX_Z) clampAxis(false, MAX_Z, MAX_Z - LIMIT_INSET);
    return target;
}

float QB_MoveTarget::ETA() const {
    const float step = engine::Time::fixedDeltaTime;
    const engine::Vector3 position = rb->position();
    const engine::Vector3 velocity = rb->velocity();
    const float d1 = engine::math::Distance(position, moveTarget);
    const float d2 = engine::math::Distance(position + velocity * step, moveTarget + moveTargetVelocity * step);
    if (d1 > d2) return d1 / ((d1 - d2) / step);
    return std::numeric_limits<float>::infinity();
}

void QB_MoveTarget::Move() {
    const float step = engine::Time::fixedDeltaTime;
    const engine::Vector3 v = rb->velocity();
    const engine::Vector3 toTarget = moveTarget - rb->position();
    const engine::Vector3 n = engine::math::Normalized(toTarget);
    const float maxSpeed = stats->maxSpeed(), acceleration = stats->acceleration();
    const float deceleration = stats->deceleration();
    const float s = glm::dot(v, n);
    engine::Vector3 brakeDirection = -engine::math::Normalized(v);
    float push = 0;
    // Speeds up only if the body is not moving away from the target and has longer to go than it
    // needs to stop. At speed 6 and deceleration 12 stopping takes 0.5 seconds, so an ETA of 0.4
    // brakes.
    if (s >= -0.001f && ETA() > engine::math::Magnitude(v) / deceleration) {
        // While speeding up, the brake works only on the sideways part of the velocity, which
        // bends the path towards the target.
        brakeDirection = engine::math::Normalized(s * n - v);
        push = std::min(step * acceleration, maxSpeed - s);
    }
    // Capped at the speed there is to remove, so braking cannot push the body backwards.
    const float brake = std::min(glm::dot(v, -brakeDirection), step * deceleration);
    // Nearly still, nearly there and with hardly any wanted velocity, the body settles exactly on
    // the target.
    if (engine::math::SqrMagnitude(v) < 0.1f && engine::math::Magnitude(toTarget) < 0.1f &&
        engine::math::SqrMagnitude(moveTargetVelocity) < 0.1f) {
        rb->SetVelocity({0, 0, 0});
        rb->SetPosition(moveTarget);
        return;
    }
    rb->AddForce(brakeDirection * brake + n * push, engine::ForceMode::VelocityChange);
}

void QB_MoveTarget::UpdateFeedback() {
    const bool moving = engine::math::SqrMagnitude(rb->velocity()) > 0.001f;
    const PlayState state = GameManager().state;
    const bool steering = !PinnedBehindBall(state) && state != PlayState::Award;
    // The running sound is muted, not stopped, whenever the body is still, running is disabled or
    // the play state does not allow steering.
    if (runAudio) runAudio->mute = !(runningEnabled && moving && steering);
    const float target = moving ? vignetteIntensityMax : vignetteIntensityMin;
    for (const auto* vignette : {&vignetteL, &vignetteR}) {
        if (!*vignette) continue;
        engine::Color& color = (*vignette)->color;
        color.a = engine::math::Lerp(color.a, target, vignetteLerpSpeed * engine::Time::deltaTime);
    }
}
