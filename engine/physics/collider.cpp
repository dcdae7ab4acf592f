/*
 * Connects collider components to the physics world through a record. OnEnable obtains that record
 * and OnDisable hands it back. Setters for shape, centre and trigger role store the new value
 * first and then notify the world only while a record exists, so a collider can be configured
 * before it is enabled. A refused value is logged and leaves the old one in force.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/world_impl.h"

namespace engine {

namespace {

// NaN and infinity fail the first test, zero and negatives the second. A radius of -1 is therefore
// logged and returns false, and the calling setter must then return before assigning.
bool ValidSize(float value, const Collider& c, const char* what) {
    if (std::isfinite(value) && value > 0) return true;
    Log::Error(std::string("Collider on '") + c.gameObject().name + "': refused " + what + " " + std::to_string(value) +
               " (must be above zero)");
    return false;
}

}  // namespace

Collider::~Collider() {
    if (record_ && world_) world_->impl().RemoveCollider(record_);
}

void Collider::SetIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    if (record_) world_->impl().ColliderRoleChanged(*record_);
}

void Collider::SetMaterial(const PhysicMaterial& material) { material_ = material; }

void Collider::SetCenter(const Vector3& center) {
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
        Log::Error("Collider on '" + gameObject().name + "': refused a centre that is not a number");
        return;
    }
    center_ = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (record_) world_->impl().ColliderShapeChanged(*record_);
}

// Walks from the collider's own object towards the root and takes the first Rigidbody that has a
// record. A body without one is passed over, so an ancestor's body can be the answer.
Rigidbody* Collider::attachedRigidbody() const {
    if (!record_) return nullptr;
    for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
        Rigidbody* body = t->gameObject().GetComponent<Rigidbody>();
        if (body != nullptr && body->record_ != nullptr) return body;
    }
    return nullptr;
}

void Collider::Awake() { world_ = PhysicsWorld::Current(); }

void Collider::OnEnable() {
    // Awake may have found no current world, so joining is tried again here. If that fails too,
    // the collider stays without a record and its setters merely store values.
    if (!world_) world_ = PhysicsWorld::Join(*this, "Collider");
    if (!world_) return;
    if (!record_) record_ = world_->impl().AddCollider(*this);
}

void Collider::OnDisable() {
    if (record_) world_->impl().RemoveCollider(record_);
}

void Collider::OnDestroy() { OnDisable(); }

void SphereCollider::SetRadius(float radius) {
    if (!ValidSize(radius, *this, "radius")) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    if (!ValidSize(radius, *this, "radius")) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!ValidSize(height, *this, "height")) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetAxis(CapsuleAxis axis) {
    axis_ = axis;
    ShapeChanged();
}

void BoxCollider::SetSize(const Vector3& size) {
    // The first bad component ends the check before anything is assigned, so (1, 0, 2) leaves all
    // three old lengths.
    if (!ValidSize(size.x, *this, "size x") || !ValidSize(size.y, *this, "size y") ||
        !ValidSize(size.z, *this, "size z"))
        return;
    size_ = size;
    ShapeChanged();
}

}  // namespace engine
