#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"

namespace engine {

class RoutineScheduler;

// Where frame time comes from.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double Advance() = 0;         // seconds since the previous frame
    virtual double Realtime() const = 0;  // seconds since the clock started
};

// Fixed frame time; "real time" is the unscaled simulated clock, so runs are fast and reproducible.
class HeadlessClock final : public Clock {
public:
    // The default frame time is the float value of 1/72 s, so a physics step of 1/72 s fits a frame exactly.
    explicit HeadlessClock(double frameTime = static_cast<double>(1.0f / 72.0f)) : frameTime_(frameTime) {}
    double Advance() override {
        elapsed_ += frameTime_;
        return frameTime_;
    }
    double Realtime() const override { return elapsed_; }
    double frameTime() const { return frameTime_; }

private:
    double frameTime_;
    double elapsed_ = 0.0;
};

// Reads the machine's monotonic clock.
class WallClock final : public Clock {
public:
    WallClock();
    double Advance() override;
    double Realtime() const override;

private:
    double start_;
    double last_;
};

// A service plugged into the frame loop (physics, devices, the store). The engine does not own it.
class System {
public:
    virtual ~System() = default;
    virtual void BeginFrame() {}             // once the frame's time is known, before any Start
    virtual void FixedStep(float /*dt*/) {}  // once per physics step, after every FixedUpdate
    virtual void PollInput() {}              // devices read their state, before the named buttons update
    virtual void BeforeUpdate() {}           // after input, before Update
    virtual void Render() {}                 // after LateUpdate
    virtual void EndOfFrame() {}             // after end-of-frame destruction and scene changes
};

using PrefabFactory = std::function<GameObject*()>;

// The frame loop and the owner of every object. One engine runs at a time (Engine::Get()).
//
// Frame order: System::BeginFrame, every Start due, fixed steps (each: every FixedUpdate, then every
// System::FixedStep), device input, the named buttons, System::BeforeUpdate, every Start due since,
// every Update, resumed routines, every LateUpdate, System::Render, end-of-frame destruction and
// scene changes, System::EndOfFrame.
class Engine {
public:
    explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<HeadlessClock>());
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static bool Exists();

    void Step();
    void RunFrames(int frames);

    void AddSystem(System& system);
    void RemoveSystem(System& system);

    SceneManager& scenes() { return scenes_; }
    RoutineScheduler& routines() { return *routines_; }

    // Fixed steps one frame may run: enough to catch up the longest frame (maximumDeltaTime) at
    // the current step. Beyond it (a high time scale) game time waits for the physics.
    int fixedStepCap() const;
    int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }
    bool inFrame() const { return inFrame_; }

    std::size_t ObjectCount() const;
    std::size_t ComponentCount() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    void RegisterPrefab(std::string name, PrefabFactory factory);
    GameObject* Instantiate(std::string_view prefab, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);

    void Destroy(GameObject& object, float delay = 0.0f);
    void Destroy(Component& component, float delay = 0.0f);
    void DestroyImmediate(GameObject& object);
    void DestroyImmediate(Component& component);

    bool quitRequested = false;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    // Held while engine code outside a frame calls hooks that may destroy things: destruction they
    // ask for completes when the outermost scope ends, never under the caller's feet.
    class DeferredDestruction {
    public:
        explicit DeferredDestruction(Engine& engine) : engine_(engine) { ++engine_.flushing_; }
        ~DeferredDestruction() {
            --engine_.flushing_;
            engine_.FlushOutsideFrame();
        }
        DeferredDestruction(const DeferredDestruction&) = delete;
        DeferredDestruction& operator=(const DeferredDestruction&) = delete;

    private:
        Engine& engine_;
    };

    GameObject* CreateObject(std::string name, Transform* parent);
    void Register(Component& component);
    void Awaken(Component& component);
    void UpdateEnabledState(Component& component);
    void RunFixedSteps();
    void RunStarts();
    void EndFrame();
    void DestroyNow(GameObject& object);
    void DestroyNow(Component& component);
    void Discard(std::unique_ptr<Component> component);
    void DestroyAllExceptPersistent();
    void FlushDestroyQueue();
    void FlushOutsideFrame();
    void QueueDestroy(Object& target, bool dead, bool& pending, float delay);
    void Compact();

    std::unique_ptr<Clock> clock_;
    SceneManager scenes_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::vector<System*> systems_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // creation order
    // The components whose class has each per-frame hook, in creation order.
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> pendingStart_;
    // Components that became enabled so far, and what the last pass over pendingStart_ saw.
    std::size_t enables_ = 0;
    std::size_t startsSeenSize_ = 0;
    std::size_t startsSeenEnables_ = static_cast<std::size_t>(-1);
    std::vector<std::unique_ptr<GameObject>> deadObjects_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    struct TimedDestroy {
        std::shared_ptr<Object*> token;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::shared_ptr<Object*>> destroyQueue_;
    std::map<std::string, PrefabFactory, std::less<>> prefabs_;
    struct Spawn {
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Transform* parent = nullptr;
        bool pending = false;  // the next object made is the root of the prefab being instantiated
    };
    Spawn spawn_;
    double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0;
    int fixedStepsLastFrame_ = 0;
    bool inFrame_ = false;
    bool needsCompaction_ = false;
    int flushing_ = 0;  // destruction in progress: memory must not be freed under it
};

// Runs a call into a component, catching any exception and logging it as one error line naming the
// object, the component and the hook. Returns false when the call threw.
bool RunGuarded(Component& component, std::string_view hook, const std::function<void()>& call);
// The log line for an exception escaping a component's hook or routine.
void ReportException(const Component& component, std::string_view hook);
// The text of the exception being handled (inside a catch block).
std::string CurrentExceptionText();

// Look-ups over the running engine's active objects.
GameObject* Find(std::string_view name);
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindObjectsWithTag(std::string_view tag);
template <class T>
T* FindObjectOfType() {
    for (const auto& o : Engine::Get().objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        if (T* found = o->GetComponent<T>()) return found;
    }
    return nullptr;
}

void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
void DestroyImmediate(GameObject* object);  // tests only
void DestroyImmediate(Component* component);
void RegisterPrefab(std::string name, PrefabFactory factory);
GameObject* Instantiate(std::string_view prefab, const Vector3& position = math::kZero,
                        const Quaternion& rotation = math::kIdentity, Transform* parent = nullptr);
// Keeps the object's whole tree alive across scene changes.
void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
