#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or an ancestor;
// without one it is static. Sizes are in the object's local space and follow its scale.
// A trigger reports overlaps (OnTriggerEnter/Stay/Exit) instead of colliding; a pair reports only
// if at least one side has a rigid body, kinematic or not.

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct ColliderRecord;
class WorldImpl;
}  // namespace physics_detail

enum class CapsuleAxis : int32_t { X, Y, Z };

class Collider : public Component {
public:
    enum class Shape : int32_t { Sphere, Capsule, Box };

    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    const PhysicMaterial& material() const { return material_; }
    void SetMaterial(const PhysicMaterial& material);
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& center);

    // The body this collider currently moves with (null when static or not in a world).
    Rigidbody* attachedRigidbody() const;
    Shape shape() const { return shape_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    explicit Collider(Shape shape) : shape_(shape) {}
    // The shape's size changed: rebuilt before the next step.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class physics_detail::WorldImpl;

    const Shape shape_;
    bool isTrigger_ = false;
    PhysicMaterial material_{};
    Vector3 center_{0.0f};

    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderRecord* record_ = nullptr;
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius() const { return radius_; }
    void SetRadius(float radius);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius() const { return radius_; }
    void SetRadius(float radius);
    // End to end, both caps included; a height below twice the radius makes a sphere.
    float height() const { return height_; }
    void SetHeight(float height);
    CapsuleAxis axis() const { return axis_; }
    void SetAxis(CapsuleAxis axis);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleAxis axis_ = CapsuleAxis::Y;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    // Full edge lengths.
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& size);

private:
    Vector3 size_{1.0f};
};

}  // namespace engine
