/*
 * Poses are stored relative to the parent, and world values are worked out by walking up the
 * parent chain at each call. A write in world space is first converted to the parent's space, then
 * goes through the local setters, which also stamp the change. Enabling a component, activating an
 * object or changing its parent updates the stored flags first and then lets the engine bring the
 * affected components in line. Those paths hold a DeferredDestruction, because a hook run on the
 * way may destroy the very object being changed.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

// ---- Transform ----

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Multiplies axis by axis and ignores rotation, so it is approximate under a rotated, unevenly
// scaled chain. With a parent scale of (2, 1, 1) and a unit child turned 90 degrees about z, this
// gives (2, 1, 1), though the child's x axis lies along the parent's unscaled y.
Vector3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vector3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quaternion& world) {
    SetLocalRotation(parent_ ? math::Inverse(parent_->rotation()) * world : world);
}

// The highest stamp on the chain stands for all of it: with 5 here and 3 on the parent the result
// is 5, and a later write to the parent at tick 9 makes it 9.
std::uint64_t Transform::poseStamp() const {
    std::uint64_t stamp = stamp_;
    for (const Transform* t = parent_; t; t = t->parent_) stamp = std::max(stamp, t->stamp_);
    return stamp;
}

std::uint64_t Transform::scaleStamp() const {
    std::uint64_t stamp = scaleStamp_;
    for (const Transform* t = parent_; t; t = t->parent_) stamp = std::max(stamp, t->scaleStamp_);
    return stamp;
}

// The order is scale, rotate, translate, then the same again in each ancestor. With scale 2, a
// half turn about z and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), (-2, 0, 0) and
// finally (3, 0, 0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    const Vector3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Undoes TransformPoint from the root downwards, so the ancestors' steps come off before this
// transform's own. An axis with zero scale has no inverse and yields 0 instead of infinity or NaN.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    const Vector3 unrotated = math::Inverse(localRotation_) * (inParent - localPosition_);
    auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

// Subtracting the transformed origin cancels every translation and leaves rotation and scale,
// whereas TransformDirection only rotates.
Vector3 Transform::TransformVector(const Vector3& local) const {
    return TransformPoint(local) - TransformPoint(math::kZero);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = glm::translate(Matrix4x4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(Matrix4x4(1.0f), localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor) return true;
    }
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (gameObject_->dead_) {
        // It leaves its parent as it goes; hung under another it would stay there after its memory.
        Log::Error("Cannot move destroyed '" + gameObject_->name + "'");
        return;
    }
    if (parent && parent->gameObject_->dead_) {
        // Its memory goes at the end of the frame; a child left under it would point at nothing.
        Log::Error("Cannot parent '" + gameObject_->name + "' under destroyed '" + parent->gameObject().name + "'");
        return;
    }
    // IsChildOf is true for the transform itself, so this also refuses self-parenting. A cycle
    // would keep the walks up the parent chain from ever ending.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Cannot parent '" + gameObject_->name + "' under its own descendant '" + parent->gameObject().name +
                   "'");
        return;
    }
    Engine::DeferredDestruction defer(*gameObject_->engine_);
    // Only the root's flag counts, so it must be read while the old chain is still linked; the
    // same holds for the world pose below.
    const bool survives = root().gameObject_->persistent_;
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    if (parent_) LeaveParentsList();
    parent_ = parent;
    // Needed even when the local pose stays as it is: moving from a parent stamped 9 to one
    // stamped 4 could otherwise lower the chain's stamp or leave it unchanged, and a cached pose
    // would look current.
    ScaleTouched();
    if (parent_) parent_->children_.push_back(this);
    // Surviving scene changes belongs to a whole tree: a part taken off a surviving tree survives
    // on its own, and a tree hung under another shares that one's fate.
    gameObject_->persistent_ = !parent_ && survives;
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // A world scale of 6 under a new parent of scale 2 becomes a local scale of 3.
        const Vector3 ps = parent_ ? parent_->lossyScale() : math::kOne;
        auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
        SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
    }
    // Comes last, so hooks triggered by an inactive or active new parent see the finished link and
    // pose.
    gameObject_->RefreshActiveInHierarchy();
}

void Transform::LeaveParentsList() {
    // Stops at the one entry and moves the rest down in one go: a crowd placed card by card
    // leaves a parent of thousands.
    auto& siblings = parent_->children_;
    const auto it = std::find(siblings.begin(), siblings.end(), this);
    // Erasing keeps the order of the remaining siblings, but each later one's index drops by one.
    if (it != siblings.end()) siblings.erase(it);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* child : children_) {
        if (child->gameObject().name == childName) return child;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    const auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    const Vector3 dir = worldTarget - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (math::SqrMagnitude(dir) < 1e-12f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's. The
// world case passes through SetRotation to become local again.
void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion q = math::Euler(eulerDegrees);
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * math::AngleAxis(degrees, axis));
    } else {
        SetRotation(math::AngleAxis(degrees, axis) * rotation());
    }
}

// A Self delta is rotated but not scaled, so the distance moved is in world units.
void Transform::Translate(const Vector3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

// ---- Component ----

Transform& Component::transform() const { return gameObject_->transform(); }
const std::string& Component::name() const { return gameObject_->name; }

bool Component::isActiveAndEnabled() const { return enabled_ && !dead_ && gameObject_->activeInHierarchy_; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine::DeferredDestruction defer(*gameObject_->engine_);
    gameObject_->engine_->UpdateEnabledState(*this);
}

// Needs an active object but not an enabled component. A refused start returns an empty handle.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (dead_ || !gameObject_->activeInHierarchy_) {
        Log::Warning("Routine not started: '" + gameObject_->name + "' is inactive");
        return {};
    }
    return gameObject_->engine_->routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { gameObject_->engine_->routines().Stop(handle); }
void Component::StopAllRoutines() { gameObject_->engine_->routines().StopAll(*this); }

// ---- GameObject ----

GameObject::GameObject(Engine& engine, std::string objectName)
    : name(std::move(objectName)), engine_(&engine), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::persistent() const {
    const Transform* t = &transform_;
    while (t->parent_) t = t->parent_;
    return t->gameObject_->persistent_;
}

GameObject* GameObject::Create(std::string objectName, Transform* parent) {
    return Engine::Get().CreateObject(std::move(objectName), parent);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Set before the check below, so even a component that is discarded can reach its object.
    c.gameObject_ = this;
    if (dead_) {
        // A destroyed object takes no new parts: the component is born destroyed and never runs.
        Log::Warning("Component not added: '" + name + "' is destroyed");
        engine_->Discard(std::move(component));
        return;
    }
    components_.push_back(std::move(component));
    // Must precede Register: lookups also remember misses, and a stale null would hide the new
    // component from code that asks for it from there on.
    lookups_.clear();
    Engine::DeferredDestruction defer(*engine_);
    engine_->Register(c);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Engine::DeferredDestruction defer(*engine_);
    RefreshActiveInHierarchy();
}

// Works top down: an object's flag is stored before its hooks run and before its children read it.
// A child with its own switch on under a parent just turned off computes false here and keeps
// activeSelf_ true, so it comes back with the parent.
void GameObject::RefreshActiveInHierarchy() {
    const Transform* p = transform_.parent_;
    const bool now = activeSelf_ && (!p || p->gameObject_->activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        // Index loop: a hook may add components to this object.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component& c = *components_[i];
            if (!now) engine_->routines().StopAll(c);
            engine_->UpdateEnabledState(c);
        }
    }
    for (std::size_t i = 0; i < transform_.children_.size(); ++i) {
        transform_.children_[i]->gameObject_->RefreshActiveInHierarchy();
    }
}

}  // namespace engine
