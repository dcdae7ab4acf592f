/*
 * Moves and turns objects a little at each update: between two points, round a centre, after a
 * target, or by random shakes. Each component writes its own transform, except Wind, which pushes
 * the Cloth on its object. References that are not set make a component skip that work or, in
 * Orbit, use the world origin.
 */
#include "game/presentation/ambient_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace em = engine::math;

void MoveTransform::Update() {
    const engine::Vector3 at = transform().localPosition();
    // The exact comparison relies on MoveTowards ending on the target itself. firstMove means
    // heading for targetPos1, so reaching either point turns the object towards the other.
    if (at == targetPos1) firstMove = false;
    if (at == targetPos2) firstMove = true;
    if (!canMove) return;
    transform().SetLocalEulerAngles({0, Yaw(), 0});
    const engine::Vector3 target = firstMove ? targetPos1 : targetPos2;
    transform().SetLocalPosition(em::MoveTowards(at, target, speed * engine::Time::deltaTime));
}

void Orbit::Update() {
    // The timer is an angle in radians: at rotSpeed 2 a lap takes about 3.14 seconds. The same
    // rotSpeed is also the turn applied at each update below, without the frame time.
    timer += engine::Time::deltaTime * rotSpeed;
    const engine::Vector3 centre = centerPoint ? centerPoint->position() : engine::Vector3{0, 0, 0};
    float x = std::cos(timer) * xSpread;
    // Negating x alone mirrors the path, which reverses the direction of travel.
    if (rotateClockwise) x = -x;
    transform().SetPosition(centre + engine::Vector3{x, yOffset, std::sin(timer) * zSpread});
    transform().Rotate(transform().up(), rotSpeed, engine::Space::World);
}

void RotateObject::Start() {
    if (target) return;
    target = &transform();
    engine::Log::Info("RotateObject on '" + gameObject().name + "' has no target; it turns about itself");
}

void RotateObject::Update() {
    if (!target) return;
    // About the target's position and up axis: the object swings round it (or spins, as its own).
    const float degrees = float(speed) * engine::Time::deltaTime;
    // At speed 90 and a frame of 0.02 seconds this is a turn of 1.8 degrees.
    const engine::Quaternion turn = em::AngleAxis(degrees, target->up());
    const engine::Vector3 pivot = target->position();
    transform().SetPosition(pivot + turn * (transform().position() - pivot));
    transform().SetRotation(turn * transform().rotation());
}

void Lerp::Update() {
    // interval is the share of the remaining distance covered per update: at 0.5, a gap of 8
    // shrinks to 4, 2, then 1.
    if (trackedObject) transform().SetPosition(em::Lerp(transform().position(), trackedObject->position(), interval));
}

void LerpAndLook::Update() {
    // Moves first, so that the direction below is taken from the new position.
    Lerp::Update();
    if (!lookObject) return;
    const engine::Vector3 towards = lookObject->position() - transform().position();
    transform().SetRotation(em::LookRotation(lookAway ? -towards : towards));
}

void LookAt::Update() {
    if (!lookAtTarget) return;
    engine::Vector3 point = lookAtTarget->position();
    // Bringing the point to its own height keeps the object from tilting up or down.
    if (yOnly) point.y = transform().position().y;
    transform().LookAt(point);
}

void alwaysFaceCamera::Start() {
    if (engine::GameObject* qb = engine::FindWithTag("QB")) target = &qb->transform();
}

void alwaysFaceCamera::Update() {
    if (target) transform().LookAt(*target);
}

void FloatingTitle::Update() {
    if (!target) return;
    transform().SetPosition(target->position());
    // Only the rotation eases in; the position follows the target at once.
    transform().SetRotation(
        em::Slerp(transform().rotation(), target->rotation(), engine::Time::deltaTime * rotateSpeed));
}

void Blimp::Start() { startY = transform().eulerAngles().y; }

// Computed from the total time, not added up, so x and z rotation are set to 0 each time.
void Blimp::Update() { transform().SetRotation(em::Euler(0, engine::Time::time + startY, 0)); }

// Resets to the local origin, not to an earlier pose, so the object's placement has to come from
// its parent.
void ObjectShake::Disable() {
    isShaking = false;
    transform().SetLocalPosition({0, 0, 0});
    transform().SetLocalRotation(em::kIdentity);
}

void ObjectShake::SetAngularShaking(bool state) {
    angularShaking = state;
    // Update stops writing the rotation, so the last tilt would otherwise remain.
    if (!state) transform().SetLocalRotation(em::kIdentity);
}

void ObjectShake::Update() {
    if (!isShaking) return;
    const engine::Vector2 offset = engine::Random::Decor().insideUnitCircle() * linearIntensity;
    // Replaces x and y instead of adding to them, so the shake never drifts; z is kept.
    transform().SetLocalPosition({offset.x, offset.y, transform().localPosition().z});
    if (angularShaking) {
        transform().SetLocalRotation(
            em::Euler(0, 0, engine::Random::Decor().Range(-angularIntensity, angularIntensity)));
    }
}

void Wind::Update() {
    timer -= engine::Time::deltaTime;
    if (timer > 0) return;
    // Despite their names, the frequencies are seconds between gusts. A gust's acceleration stays
    // on the cloth until the next one replaces it.
    timer = engine::Random::Decor().Range(minFrequency, maxFrequency);
    if (auto* cloth = GetComponent<engine::Cloth>()) {
        cloth->externalAcceleration = engine::Vector3{-1, 0, 0} * engine::Random::Decor().Range(minForce, maxForce);
    }
}
