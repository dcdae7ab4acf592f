#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace engine {

class GameObject;
class Engine;
class Collision;  // defined by engine/physics
class Collider;   // defined by engine/physics
void DontDestroyOnLoad(GameObject& object);

enum class Space : int { Self = 0, World = 1 };

// Local pose relative to the parent; world pose derived on demand.
class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}

    GameObject& gameObject() const { return *gameObject_; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Touched();
    }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        Touched();
    }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        ScaleTouched();
    }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(math::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return math::EulerAngles(rotation()); }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& world);
    void SetRotation(const Quaternion& world);
    void SetEulerAngles(const Vector3& world) { SetRotation(math::Euler(world)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vector3 forward() const { return rotation() * math::kForward; }
    Vector3 right() const { return rotation() * math::kRight; }
    Vector3 up() const { return rotation() * math::kUp; }
    void SetForward(const Vector3& f) { SetRotation(math::LookRotation(f)); }

    Transform* parent() const { return parent_; }
    Transform& root();
    // Refuses (and logs) a parent that would make a cycle.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view childName) const;  // direct children only
    bool IsChildOf(const Transform& ancestor) const;    // true for itself too
    int GetSiblingIndex() const;

    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = math::kUp);
    void LookAt(const Transform& target, const Vector3& worldUp = math::kUp) { LookAt(target.position(), worldUp); }
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void Translate(const Vector3& delta, Space space = Space::Self);

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return math::Inverse(rotation()) * world; }
    Vector3 TransformVector(const Vector3& local) const;
    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

    // Moves on whenever the world pose or scale may have changed: a write to this transform or to
    // an ancestor, or a new parent anywhere up the chain. Far cheaper to read than the pose, so
    // whoever keeps a copy of the pose can tell at a glance that it still holds.
    std::uint64_t poseStamp() const;
    // Moves on whenever the world scale may have changed: a new local scale on this transform or an
    // ancestor, or a new parent anywhere up the chain. A moving object keeps it, so whoever sizes
    // something by the scale need not read it again each time the object moves.
    std::uint64_t scaleStamp() const;

private:
    friend class GameObject;
    friend class Engine;
    // One clock for every transform: a write takes the next tick, so the latest tick along a
    // chain can only grow, whichever link changed or was swapped.
    void Touched() { stamp_ = ++stampClock_; }
    // Takes this transform off its parent's list of children (where it is listed once).
    void LeaveParentsList();
    void ScaleTouched() { scaleStamp_ = stamp_ = ++stampClock_; }
    static inline std::uint64_t stampClock_ = 0;
    std::uint64_t stamp_ = ++stampClock_;
    std::uint64_t scaleStamp_ = stamp_;
    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
};

// Base of everything attached to an object. The loop calls the hooks; within one hook components
// run in the order they were created. Exceptions thrown by a hook are caught and logged by the loop.
class Component : public Object {
public:
    static constexpr std::uint8_t kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;
    // Any of OnCollisionEnter/Stay/Exit, and any of OnTriggerEnter/Stay/Exit.
    static constexpr std::uint8_t kCollisionHooks = 8, kTriggerHooks = 16;
    static constexpr std::uint8_t kAllHooks =
        kFixedUpdateHook | kUpdateHook | kLateUpdateHook | kCollisionHooks | kTriggerHooks;

    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Its Start has run: from then on the loop calls its per-frame and per-step hooks and delivers
    // contacts to it (while it is active and enabled).
    bool started() const { return started_; }
    // Whether its class overrides any of the given hooks (all of them, for a class not added
    // through AddComponent): the loop and the physics call only those that do.
    bool HasHooks(std::uint8_t hooks) const { return (hooks_ & hooks) != 0; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    // Which per-frame hooks this component's class overrides; the loop calls only those.
    std::uint8_t hooks_ = kAllHooks;
    bool notifiedEnabled_ = false;  // the last OnEnable/OnDisable we sent
    bool dead_ = false;
    bool destroyPending_ = false;
};

// A node of the scene: name, tag, layer, active flag, a transform and components.
class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    // Creates an object in the running engine's current scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool destroyed() const { return dead_; }
    bool persistent() const;  // its tree survives scene changes

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        // A hook T inherits from Component unchanged does nothing: nobody need call it.
        using Hook = void (Component::*)();
        std::uint8_t hooks = 0;
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>) hooks |= Component::kFixedUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::Update), Hook>) hooks |= Component::kUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>) hooks |= Component::kLateUpdateHook;
        using CollisionHook = void (Component::*)(const Collision&);
        if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), CollisionHook> ||
                      !std::is_same_v<decltype(&T::OnCollisionStay), CollisionHook> ||
                      !std::is_same_v<decltype(&T::OnCollisionExit), CollisionHook>)
            hooks |= Component::kCollisionHooks;
        using TriggerHook = void (Component::*)(Collider&);
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook> ||
                      !std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook> ||
                      !std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>)
            hooks |= Component::kTriggerHooks;
        component->hooks_ = hooks;
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }

    // Remembered per type until the object's components change: the game asks the same objects
    // for the same parts every step, and a cast through the class tree costs a string compare for
    // every class it passes.
    template <class T>
    T* GetComponent() const {
        static char kType;  // one per type; writable, so no linker folds two of them into one
        for (const Lookup& l : lookups_) {
            if (l.type == &kType) return static_cast<T*>(l.found);
        }
        T* found = nullptr;
        for (const auto& c : components_) {
            if (c->dead_) continue;
            if ((found = dynamic_cast<T*>(c.get()))) break;
        }
        lookups_.push_back({&kType, found});
        return found;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_) {
            if (c->dead_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        }
        return found;
    }

    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (Transform* child : transform_.children_) {
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren(found, includeInactive);
        return found;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent()) {
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    friend void DontDestroyOnLoad(GameObject& object);
    explicit GameObject(Engine& engine, std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (T* t : GetComponents<T>()) found.push_back(t);
        for (Transform* child : transform_.children_) child->gameObject().CollectInChildren(found, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();

    struct Lookup {
        const void* type;
        void* found;
    };

    Engine* engine_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<Lookup> lookups_;  // GetComponent's answers; cleared when components_ changes
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;
    bool dead_ = false;
    bool destroyPending_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace engine
