/*
 * Ties a joint component to a record in the physics world, taken in OnEnable and given back in
 * OnDisable. Reconnecting a live joint notifies the world, while without a record the new body is
 * just stored.
 */
#include "engine/physics/fixed_joint.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"

namespace engine {

FixedJoint::~FixedJoint() {
    if (record_ && world_) world_->impl().RemoveJoint(record_);
}

void FixedJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = Ref<Rigidbody>(body);
    // Kept apart from the reference, so a body lost later differs from none being set.
    hadConnectedBody_ = body != nullptr;
    if (record_) world_->impl().JointChanged(*record_);
}

bool FixedJoint::isConnected() const { return record_ && record_->constraint; }

void FixedJoint::Awake() { world_ = PhysicsWorld::Current(); }

void FixedJoint::OnEnable() {
    if (!world_) world_ = PhysicsWorld::Join(*this, "FixedJoint");
    if (!world_) return;
    if (!record_) record_ = world_->impl().AddJoint(*this);
}

void FixedJoint::OnDisable() {
    if (record_) world_->impl().RemoveJoint(record_);
}

void FixedJoint::OnDestroy() { OnDisable(); }

}  // namespace engine
