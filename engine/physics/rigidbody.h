#pragma once
// A simulated rigid body. Its shape is the union of the enabled solid colliders on its object and
// on descendants that have no nearer Rigidbody of their own; its object's Transform and the body
// move together both ways (a pose written to the Transform teleports the body at the next step).

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRecord;
class WorldImpl;
}  // namespace physics_detail

class Rigidbody final : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    // Mass in the game's units; must be above zero (other values are refused with an error line).
    float mass() const { return mass_; }
    void SetMass(float mass);

    // Slowing in proportion to speed, per second: each step the velocity is divided by
    // 1 + drag × step (about e^(−drag × t) over time); angularDrag does the same for turning.
    // Zero by default; values below zero are refused with an error line.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Degrees per second about each world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);

    // A kinematic body is moved only by its Transform or MovePosition/MoveRotation; it pushes
    // dynamic bodies but forces and velocity changes do not act on it.
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Without collision detection the body touches nothing and reports nothing (triggers included).
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    // ContinuousDynamic by default. Sweeping applies to a body moving more than half the thickness
    // of its thinnest collider in a step; a kinematic body is never swept.
    CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
    void SetCollisionDetectionMode(CollisionDetectionMode mode) { collisionDetectionMode_ = mode; }
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);

    // Impulse and VelocityChange act at once; Force and Acceleration over the next step.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Angular quantities are in degrees like angularVelocity: a torque is inertia × angular
    // acceleration in degrees per second², an angular impulse inertia × degrees per second.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    // Moves the body to the pose during the next step. A kinematic body travels there with the
    // matching velocity, so it pushes what it meets; a dynamic one is placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // The body's pose; setting it teleports the body and its Transform at once.
    Vector3 position() const;
    void SetPosition(const Vector3& position);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& rotation);

    // Where to draw the body this frame. With Interpolate: between its poses before and after the
    // last step, by how far frame time has run past that step, so a body is drawn up to one step
    // behind but never judders when a frame runs no step or two. A pose set from outside the
    // simulation since the last step is drawn as it is. With None: the Transform's pose.
    Vector3 renderPosition() const;
    Quaternion renderRotation() const;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class physics_detail::WorldImpl;
    friend class Collider;
    friend struct physics_detail::BodyRecord;

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool detectCollisions_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::ContinuousDynamic;
    // Kept while the body is not in a world, applied when it joins one.
    Vector3 pendingVelocity_{0.0f};
    Vector3 pendingAngularVelocity_{0.0f};

    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRecord* record_ = nullptr;
};

}  // namespace engine
