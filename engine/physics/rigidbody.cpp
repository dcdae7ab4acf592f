/*
 * Carries out each Rigidbody call along one of two paths. With a record_, the call works on the
 * Bullet body behind it; without one, velocities wait in the pending fields and poses go straight
 * to the Transform. OnEnable obtains the record and then feeds the pending velocities through the
 * ordinary setters, while OnDisable reads them back before giving the record up, so motion
 * survives switching off and on. Angular values are in degrees on this side and in radians inside
 * Bullet, and are converted at each crossing.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"

namespace engine {

using physics_detail::ToBt;
using physics_detail::ToVec;

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Accept(const Vector3& v, const Rigidbody& body, const char* what) {
    if (Finite(v)) return true;
    Log::Error(std::string("Rigidbody on '") + body.gameObject().name + "': ignored a " + what +
               " that is not a number");
    return false;
}

// Inertia about the world axes times an angular vector (radians).
btVector3 WorldInertiaTimes(const btRigidBody& rb, const btVector3& w) {
    // World inertia is basis × local inertia × transposed basis: the vector is turned into the
    // body's axes, scaled there and turned back.
    const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
    const btVector3 local = basis.transpose() * w;
    // Bullet stores the inverse, and 0 there means an axis that cannot turn. Such an axis gets 0
    // here instead of a division by zero. An inverse of 0.5 gives inertia 2, so 3 rad/s² needs a
    // torque of 6.
    const btVector3 inv = rb.getInvInertiaDiagLocal();
    const btVector3 inertia(inv.x() != 0 ? 1 / inv.x() : 0, inv.y() != 0 ? 1 / inv.y() : 0,
                            inv.z() != 0 ? 1 / inv.z() : 0);
    return basis * (local * inertia);
}

}  // namespace

Rigidbody::~Rigidbody() {
    // WorldImpl::DetachAll nulls both pointers, so a body that outlives its world has nothing to
    // remove.
    if (record_ && world_) world_->impl().RemoveBody(record_);
}

void Rigidbody::SetMass(float mass) {
    // A refused value leaves mass_ as it was. mass_ therefore stays above zero, which AddForce
    // relies on when it divides by it.
    if (!std::isfinite(mass) || mass <= 0) {
        Log::Error("Rigidbody on '" + gameObject().name + "': refused mass " + std::to_string(mass) +
                   " (must be above zero)");
        return;
    }
    mass_ = mass;
    if (record_) world_->impl().ApplyBodyMode(*record_, false);
}

namespace {

bool ValidDrag(float drag, const Rigidbody& body, const char* what) {
    // The isfinite test also turns away NaN and infinity. Zero passes and means no slowing.
    if (std::isfinite(drag) && drag >= 0) return true;
    Log::Error("Rigidbody on '" + body.gameObject().name + "': refused " + what + " " + std::to_string(drag) +
               " (must be zero or more)");
    return false;
}

}  // namespace

void Rigidbody::SetDrag(float drag) {
    if (ValidDrag(drag, *this, "drag")) drag_ = drag;
}

void Rigidbody::SetAngularDrag(float drag) {
    if (ValidDrag(drag, *this, "angular drag")) angularDrag_ = drag;
}

Vector3 Rigidbody::velocity() const { return record_ ? ToVec(record_->rb->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!Accept(v, *this, "velocity")) return;
    // Tested before isKinematic_, so a kinematic body without a record still stores the value.
    // OnEnable then offers it to this method again, where the kinematic test drops it.
    if (!record_) {
        pendingVelocity_ = v;
        return;
    }
    if (isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    // setLinearVelocity does not apply the linear factor itself. With factor (1, 0, 1), a velocity
    // of (3, 4, 5) becomes (3, 0, 5).
    rb.setLinearVelocity(ToBt(v) * rb.getLinearFactor());
    // Bullet does not integrate a sleeping body, so the new velocity would have no effect until
    // something else woke it.
    rb.activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return record_ ? glm::degrees(ToVec(record_->rb->getAngularVelocity())) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    if (!Accept(degreesPerSecond, *this, "angular velocity")) return;
    if (!record_) {
        pendingAngularVelocity_ = degreesPerSecond;
        return;
    }
    if (isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    rb.setAngularVelocity(ToBt(glm::radians(degreesPerSecond)) * rb.getAngularFactor());
    rb.activate(true);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == isKinematic_) return;
    isKinematic_ = kinematic;
    if (record_) world_->impl().ApplyBodyMode(*record_);
}

void Rigidbody::SetUseGravity(bool use) {
    if (use == useGravity_) return;
    useGravity_ = use;
    if (record_) {
        world_->impl().ApplyBodyMode(*record_, false);
        // A body that fell asleep without gravity would otherwise hang where it is when gravity
        // comes on.
        record_->rb->activate(true);
    }
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detect == detectCollisions_) return;
    detectCollisions_ = detect;
    if (record_) world_->impl().ApplyBodyMode(*record_);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    if (record_) world_->impl().ApplyBodyMode(*record_, false);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!Accept(force, *this, "force")) return;
    if (!record_) {
        // An impulse of 10 on mass 2 adds 5 to the pending velocity. Force and Acceleration act
        // over a step, so without a record they are dropped.
        if (mode == ForceMode::Impulse) pendingVelocity_ += force / mass_;
        if (mode == ForceMode::VelocityChange) pendingVelocity_ += force;
        return;
    }
    if (isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        // Bullet divides a force by the mass, so multiplying by it first leaves the acceleration
        // asked for.
        case ForceMode::Acceleration: rb.applyCentralForce(f * mass_); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        // The force and impulse calls apply the linear factor themselves; a directly set velocity
        // needs it here.
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
    }
    rb.activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!Accept(torque, *this, "torque")) return;
    const Vector3 radians = glm::radians(torque);
    if (!record_) {
        // Stored in degrees, as pendingAngularVelocity_ is. The other modes need a step or an
        // inertia, which this path does not have.
        if (mode == ForceMode::VelocityChange) pendingAngularVelocity_ += torque;
        return;
    }
    if (isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    const btVector3 t = ToBt(radians);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        // Bullet multiplies a torque by the inverse inertia, so scaling by the inertia first
        // cancels it, as mass does for a linear acceleration.
        case ForceMode::Acceleration: rb.applyTorque(WorldInertiaTimes(rb, t)); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::MovePosition(const Vector3& position) {
    if (!Accept(position, *this, "position")) return;
    if (!record_) {
        transform().SetPosition(position);
        return;
    }
    // Only the target is noted here. A second call before the step overwrites the first.
    record_->movePos = position;
    record_->rb->activate(true);
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!record_) {
        transform().SetRotation(rotation);
        return;
    }
    record_->moveRot = glm::normalize(rotation);
    record_->rb->activate(true);
}

Vector3 Rigidbody::position() const {
    if (record_ && record_->obj.inWorld) return ToVec(record_->ObjectPose().getOrigin());
    return transform().position();
}

Quaternion Rigidbody::rotation() const {
    if (record_ && record_->obj.inWorld) return physics_detail::ToQuat(record_->ObjectPose().getRotation());
    return transform().rotation();
}

void Rigidbody::SetPosition(const Vector3& position) {
    if (!Accept(position, *this, "position")) return;
    Transform& t = transform();
    t.SetPosition(position);
    if (!record_) return;
    // Read back from the Transform, so the record holds exactly what the Transform now reports.
    // The teleport takes a whole pose, so the rotation last recorded goes along unchanged.
    record_->lastPos = t.position();
    world_->impl().TeleportBody(*record_, record_->lastPos, record_->lastRot);
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    Transform& t = transform();
    t.SetRotation(rotation);
    if (!record_) return;
    record_->lastRot = t.rotation();
    world_->impl().TeleportBody(*record_, record_->lastPos, record_->lastRot);
}

Vector3 Rigidbody::renderPosition() const {
    if (!record_ || interpolation == RigidbodyInterpolation::None) return transform().position();
    Vector3 p;
    Quaternion q;
    world_->impl().RenderPose(*record_, p, q);
    return p;
}

Quaternion Rigidbody::renderRotation() const {
    if (!record_ || interpolation == RigidbodyInterpolation::None) return transform().rotation();
    Vector3 p;
    Quaternion q;
    world_->impl().RenderPose(*record_, p, q);
    return q;
}

bool Rigidbody::IsSleeping() const { return record_ && record_->rb->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::WakeUp() {
    if (record_) record_->rb->activate(true);
}

void Rigidbody::Sleep() {
    if (!record_ || isKinematic_) return;
    btRigidBody& rb = *record_->rb;
    // Both velocities are cleared first, or the body would carry on at its old speed once woken.
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    rb.setActivationState(ISLAND_SLEEPING);
}

// Takes the world quietly; if there is none yet, OnEnable tries again through Join, which logs the
// error.
void Rigidbody::Awake() { world_ = PhysicsWorld::Current(); }

void Rigidbody::OnEnable() {
    if (!world_) world_ = PhysicsWorld::Join(*this, "Rigidbody");
    if (!world_) return;
    if (record_) return;
    record_ = world_->impl().AddBody(*this);
    world_->impl().ApplyBodyMode(*record_, false);
    const Vector3 v = pendingVelocity_;
    const Vector3 w = pendingAngularVelocity_;
    // record_ must be set by now: without it these setters would only write the values back into
    // the pending fields.
    SetVelocity(v);
    SetAngularVelocity(w);
}

void Rigidbody::OnDisable() {
    if (!record_) return;
    // Both reads go through record_, so they must come before RemoveBody.
    pendingVelocity_ = velocity();
    pendingAngularVelocity_ = angularVelocity();
    world_->impl().RemoveBody(record_);
}

void Rigidbody::OnDestroy() { OnDisable(); }

}  // namespace engine
