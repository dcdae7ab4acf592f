#pragma once
// Holds its object's Rigidbody in the pose it has relative to connectedBody (or to the world when
// there is none) at the step after the joint is created or reconnected. Destroying or disabling
// the joint lets the bodies go; the two joined bodies do not collide with each other.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct JointRecord;
class WorldImpl;
}  // namespace physics_detail

class FixedJoint final : public Component {
public:
    ~FixedJoint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);

    // Whether the joint currently holds (false until the step after it is made, and when its
    // object has no rigid body).
    bool isConnected() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class physics_detail::WorldImpl;

    Ref<Rigidbody> connectedBody_;
    bool hadConnectedBody_ = false;  // a connected body that is gone leaves the joint holding nothing
    PhysicsWorld* world_ = nullptr;
    physics_detail::JointRecord* record_ = nullptr;
};

}  // namespace engine
