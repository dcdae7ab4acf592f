#include "engine/core/engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"

namespace engine {
namespace {

Engine* g_engine = nullptr;

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string TypeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

}  // namespace

// ---- Clocks ----

WallClock::WallClock() : start_(Now()), last_(start_) {}

double WallClock::Advance() {
    const double now = Now();
    const double dt = now - last_;
    last_ = now;
    return dt;
}

double WallClock::Realtime() const { return Now() - start_; }

// ---- Guarded calls ----

std::string CurrentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

namespace {

// A fault in a service (physics, a device, the store) is logged like a component's: the frame goes on.
template <class Hook>
void RunSystems(const std::vector<System*>& systems, const char* hookName, Hook hook) {
    for (System* s : systems) {
        try {
            hook(*s);
        } catch (...) {
            Log::Error(std::string("Exception in ") + hookName + " of " + TypeName(typeid(*s)) + ": " +
                       CurrentExceptionText());
        }
    }
}

}  // namespace

void ReportException(const Component& component, std::string_view hook) {
    Log::Error("Exception in " + std::string(hook) + " of " + TypeName(typeid(component)) + " on '" +
               component.gameObject().name + "': " + CurrentExceptionText());
}

bool RunGuarded(Component& component, std::string_view hook, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (...) {
        ReportException(component, hook);
        return false;
    }
}

#define GUARDED(component, hook, call)        \
    do {                                      \
        try {                                 \
            call;                             \
        } catch (...) {                       \
            ReportException(component, hook); \
        }                                     \
    } while (0)

// ---- Engine ----

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), scenes_(*this), routines_(std::make_unique<RoutineScheduler>()) {
    if (g_engine) throw std::logic_error("only one Engine may run at a time");
    g_engine = this;
    Time::deltaTime = Time::unscaledDeltaTime = 0.0f;
    Time::time = Time::fixedTime = Time::unscaledTime = Time::realtimeSinceStartup = 0.0f;
    Time::frameCount = 0;
    Time::timeScale = 1.0f;
    Time::fixedDeltaTime = 0.02f;
    Time::maximumDeltaTime = 1.0f / 3.0f;
    Input::Reset();
}

Engine::~Engine() {
    // Tear down like a scene change that keeps nothing.
    ++flushing_;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.dead_ && !o.transform_.parent_) DestroyNow(o);
    }
    routines_->Collect();
    routines_.reset();
    deadComponents_.clear();
    deadObjects_.clear();
    objects_.clear();
    Input::Reset();
    g_engine = nullptr;
}

Engine& Engine::Get() {
    if (!g_engine) throw std::logic_error("no Engine is running");
    return *g_engine;
}

bool Engine::Exists() { return g_engine != nullptr; }

void Engine::AddSystem(System& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) systems_.push_back(&system);
}

void Engine::RemoveSystem(System& system) { std::erase(systems_, &system); }

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    GameObject* object = objects_.back().get();
    if (parent) object->transform_.SetParent(parent, false);
    if (std::exchange(spawn_.pending, false) && !parent) {
        // The root of a prefab being instantiated: its parts wake where it is put.
        if (spawn_.parent) object->transform_.SetParent(spawn_.parent, false);
        object->transform_.SetPositionAndRotation(spawn_.position, spawn_.rotation);
    }
    return object;
}

void Engine::Register(Component& c) {
    components_.push_back(&c);
    if (c.hooks_ & Component::kFixedUpdateHook) fixedUpdaters_.push_back(&c);
    if (c.hooks_ & Component::kUpdateHook) updaters_.push_back(&c);
    if (c.hooks_ & Component::kLateUpdateHook) lateUpdaters_.push_back(&c);
    pendingStart_.push_back(&c);
    if (c.gameObject_->activeInHierarchy_) Awaken(c);
    UpdateEnabledState(c);  // does nothing if Awake destroyed it
}

void Engine::Awaken(Component& c) {
    if (c.awoken_) return;
    c.awoken_ = true;
    GUARDED(c, "Awake", c.Awake());
}

// Sends OnEnable/OnDisable when the effective state changes; an object's first activation wakes it.
void Engine::UpdateEnabledState(Component& c) {
    if (c.dead_) return;
    const bool active = c.gameObject_->activeInHierarchy_;
    if (active && !c.awoken_) Awaken(c);
    if (c.dead_) return;
    const bool effective = active && c.enabled_ && !c.dead_;
    if (effective == c.notifiedEnabled_) return;
    c.notifiedEnabled_ = effective;
    if (effective) {
        ++enables_;
        GUARDED(c, "OnEnable", c.OnEnable());
    } else {
        GUARDED(c, "OnDisable", c.OnDisable());
    }
}

int Engine::fixedStepCap() const {
    const double fdt = Time::fixedDeltaTime;
    if (!(fdt > 0.0)) return 0;
    // A frame advances at most maximumDeltaTime, on top of less than one step left over from the
    // frame before; the relative tolerance keeps a float ratio that "is" whole from rounding up.
    const double perFrame = std::max(0.0, static_cast<double>(Time::maximumDeltaTime)) / fdt;
    return static_cast<int>(std::min(std::floor(perFrame * (1.0 + 1e-6)), 1e6)) + 1;
}

void Engine::RunFixedSteps() {
    int steps = 0;
    // The step is read anew for every step, so a change made in a step takes effect on the next.
    for (;;) {
        const double fdt = Time::fixedDeltaTime;
        if (!(fdt > 0.0)) {
            fixedTime_ = time_;  // no physics: nothing to catch up once steps resume
            break;
        }
        // Relative tolerance: a float step and a double frame time that "match" must give one step.
        if (fixedTime_ + fdt > time_ + fdt * 1e-6) break;
        if (steps >= fixedStepCap()) {
            // More than a frame may hold (a high time scale after a long frame): game time gives
            // up what the steps could not cover, so it never runs ahead of the physics.
            time_ = fixedTime_;
            break;
        }
        fixedTime_ += fdt;
        ++steps;
        Time::deltaTime = static_cast<float>(fdt);
        Time::time = Time::fixedTime = static_cast<float>(fixedTime_);
        const std::size_t count = fixedUpdaters_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = fixedUpdaters_[i];
            if (!c->started_ || !c->isActiveAndEnabled()) continue;
            GUARDED(*c, "FixedUpdate", c->FixedUpdate());
        }
        RunSystems(systems_, "FixedStep", [fdt](System& s) { s.FixedStep(static_cast<float>(fdt)); });
    }
    fixedStepsLastFrame_ = steps;
}

void Engine::RunStarts() {
    // Kept in place, so a frame with nothing new to start allocates nothing. Components added by a
    // Start land past `due` and wait for the next pass (before Update, or the next frame's first),
    // after the ones still waiting.
    // Those still waiting can only start once something was enabled, so a frame that added and
    // enabled nothing does not look at them again.
    if (pendingStart_.size() == startsSeenSize_ && enables_ == startsSeenEnables_) return;
    const std::size_t due = pendingStart_.size();
    const std::size_t enablesBefore = enables_;
    std::size_t waiting = 0;
    for (std::size_t i = 0; i < due; ++i) {
        Component* c = pendingStart_[i];
        if (c->dead_ || c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            pendingStart_[waiting++] = c;  // starts once it is enabled
            continue;
        }
        c->started_ = true;
        GUARDED(*c, "Start", c->Start());
    }
    pendingStart_.erase(pendingStart_.begin() + static_cast<std::ptrdiff_t>(waiting),
                        pendingStart_.begin() + static_cast<std::ptrdiff_t>(due));
    // What a Start added or enabled makes the next pass look again.
    startsSeenSize_ = waiting;
    startsSeenEnables_ = enablesBefore;
}

void Engine::Step() {
    inFrame_ = true;
    double dt = clock_->Advance();
    if (dt < 0.0) dt = 0.0;
    dt = std::min(dt, static_cast<double>(Time::maximumDeltaTime));
    const double scaled = dt * std::max(0.0f, Time::timeScale);
    const double frameStart = time_;
    unscaledTime_ += dt;
    time_ += scaled;
    Time::frameCount += 1;
    Time::unscaledDeltaTime = static_cast<float>(dt);
    Time::unscaledTime = static_cast<float>(unscaledTime_);
    Time::realtimeSinceStartup = static_cast<float>(clock_->Realtime());

    RunSystems(systems_, "BeginFrame", [](System& s) { s.BeginFrame(); });
    // Nothing is stepped, touched or called back before it has started.
    RunStarts();
    RunFixedSteps();

    Time::deltaTime = static_cast<float>(time_ - frameStart);
    Time::time = static_cast<float>(time_);

    RunSystems(systems_, "PollInput", [](System& s) { s.PollInput(); });
    Input::Update();
    RunSystems(systems_, "BeforeUpdate", [](System& s) { s.BeforeUpdate(); });

    // What the fixed steps, the devices or the store's answers made this frame starts before its
    // first Update.
    RunStarts();

    std::size_t count = updaters_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updaters_[i];
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        GUARDED(*c, "Update", c->Update());
    }

    routines_->ResumeDue();

    count = lateUpdaters_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = lateUpdaters_[i];
        if (!c->started_ || !c->isActiveAndEnabled()) continue;
        GUARDED(*c, "LateUpdate", c->LateUpdate());
    }

    RunSystems(systems_, "Render", [](System& s) { s.Render(); });

    EndFrame();
    RunSystems(systems_, "EndOfFrame", [](System& s) { s.EndOfFrame(); });
    inFrame_ = false;
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested; ++i) Step();
}

void Engine::EndFrame() {
    ++flushing_;
    // Timed destructions come due on scaled time.
    for (std::size_t i = 0; i < timedDestroys_.size();) {
        if (timedDestroys_[i].due <= time_) {
            destroyQueue_.push_back(timedDestroys_[i].token);
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    FlushDestroyQueue();
    scenes_.ProcessPending();
    --flushing_;
    Compact();
}

void Engine::FlushDestroyQueue() {
    // OnDestroy may queue more destruction; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        std::vector<std::shared_ptr<Object*>> queue;
        queue.swap(destroyQueue_);
        for (const auto& token : queue) {
            Object* o = *token;
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                DestroyNow(*go);
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                DestroyNow(*c);
            }
        }
    }
}

void Engine::Destroy(GameObject& object, float delay) {
    QueueDestroy(object, object.dead_, object.destroyPending_, delay);
}

void Engine::Destroy(Component& component, float delay) {
    QueueDestroy(component, component.dead_, component.destroyPending_, delay);
}

void Engine::QueueDestroy(Object& target, bool dead, bool& pending, float delay) {
    if (dead) return;
    if (delay > 0.0f) {
        timedDestroys_.push_back({target.token(), time_ + delay});
        return;
    }
    if (pending) return;
    pending = true;
    destroyQueue_.push_back(target.token());
    FlushOutsideFrame();
}

void Engine::DestroyImmediate(GameObject& object) {
    DestroyNow(object);
    FlushOutsideFrame();
}

void Engine::DestroyImmediate(Component& component) {
    DestroyNow(component);
    FlushOutsideFrame();
}

// Between frames destruction completes at once, once the outermost engine call that asked for it
// ends. Memory waits for the end of the next frame: the caller may still hold what it was given
// (AddComponent's reference to a component whose Awake removed its object).
void Engine::FlushOutsideFrame() {
    if (inFrame_ || flushing_ > 0) return;
    ++flushing_;
    FlushDestroyQueue();
    --flushing_;
    scenes_.ActivatePending();
}

void Engine::DestroyNow(Component& c) {
    if (c.dead_) return;
    ++flushing_;
    routines_->StopAll(c);
    if (c.notifiedEnabled_) {
        c.notifiedEnabled_ = false;
        GUARDED(c, "OnDisable", c.OnDisable());
    }
    if (c.awoken_) GUARDED(c, "OnDestroy", c.OnDestroy());
    c.dead_ = true;
    c.ClearToken();
    GameObject& owner = *c.gameObject_;
    owner.lookups_.clear();
    auto it = std::find_if(owner.components_.begin(), owner.components_.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != owner.components_.end()) {
        deadComponents_.push_back(std::move(*it));
        owner.components_.erase(it);
    }
    needsCompaction_ = true;
    --flushing_;
}

void Engine::Discard(std::unique_ptr<Component> component) {
    component->dead_ = true;
    component->ClearToken();
    deadComponents_.push_back(std::move(component));
    needsCompaction_ = true;
}

void Engine::DestroyNow(GameObject& object) {
    if (object.dead_) return;
    object.dead_ = true;
    ++flushing_;
    // Children go first, so a parent's OnDestroy sees its tree already gone, as when a scene unloads.
    // Each child's destruction unlinks it from this list.
    while (!object.transform_.children_.empty()) DestroyNow(*object.transform_.children_.back()->gameObject_);
    while (!object.components_.empty()) DestroyNow(*object.components_.back());
    if (object.transform_.parent_) object.transform_.LeaveParentsList();
    object.transform_.parent_ = nullptr;
    object.transform_.ScaleTouched();
    object.transform_.ClearToken();
    object.ClearToken();
    needsCompaction_ = true;
    --flushing_;
}

void Engine::DestroyAllExceptPersistent() {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (o.dead_ || o.transform_.parent_) continue;
        if (!o.persistent_) DestroyNow(o);
    }
}

void Engine::Compact() {
    routines_->Collect();
    if (!needsCompaction_) return;
    needsCompaction_ = false;
    const auto dead = [](Component* c) { return c->dead_; };
    std::erase_if(components_, dead);
    std::erase_if(fixedUpdaters_, dead);
    std::erase_if(updaters_, dead);
    std::erase_if(lateUpdaters_, dead);
    std::erase_if(pendingStart_, dead);
    for (auto& o : objects_) {
        if (o->dead_) deadObjects_.push_back(std::move(o));
    }
    std::erase(objects_, nullptr);
    deadComponents_.clear();
    deadObjects_.clear();
}

std::size_t Engine::ObjectCount() const {
    std::size_t n = 0;
    for (const auto& o : objects_) n += o->dead_ ? 0 : 1;
    return n;
}

std::size_t Engine::ComponentCount() const {
    std::size_t n = 0;
    for (const Component* c : components_) n += c->dead_ ? 0 : 1;
    return n;
}

void Engine::RegisterPrefab(std::string name, PrefabFactory factory) { prefabs_[std::move(name)] = std::move(factory); }

GameObject* Engine::Instantiate(std::string_view prefab, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
    auto it = prefabs_.find(prefab);
    if (it == prefabs_.end()) {
        Log::Error("Unknown prefab '" + std::string(prefab) + "'");
        return nullptr;
    }
    // The first object the factory makes is placed before anything is added to it. A prefab
    // that instantiates others places theirs in turn.
    struct Placing {
        Spawn& spawn;
        Spawn saved;
        ~Placing() { spawn = saved; }
    } placing{spawn_, std::exchange(spawn_, Spawn{position, rotation, parent, true})};
    GameObject* object = it->second();
    if (!object) return nullptr;
    if (parent && object->transform().parent() != parent) object->transform().SetParent(parent, false);
    object->transform().SetPositionAndRotation(position, rotation);
    return object;
}

// ---- Free functions ----

GameObject* Find(std::string_view name) {
    for (const auto& o : Engine::Get().objects()) {
        if (!o->destroyed() && o->activeInHierarchy() && o->name == name) return o.get();
    }
    return nullptr;
}

GameObject* FindWithTag(std::string_view tag) {
    for (const auto& o : Engine::Get().objects()) {
        if (!o->destroyed() && o->activeInHierarchy() && o->tag == tag) return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> found;
    for (const auto& o : Engine::Get().objects()) {
        if (!o->destroyed() && o->activeInHierarchy() && o->tag == tag) found.push_back(o.get());
    }
    return found;
}

void Destroy(GameObject* object, float delay) {
    if (object) Engine::Get().Destroy(*object, delay);
}
void Destroy(Component* component, float delay) {
    if (component) Engine::Get().Destroy(*component, delay);
}
void DestroyImmediate(GameObject* object) {
    if (object) Engine::Get().DestroyImmediate(*object);
}
void DestroyImmediate(Component* component) {
    if (component) Engine::Get().DestroyImmediate(*component);
}
void RegisterPrefab(std::string name, PrefabFactory factory) {
    Engine::Get().RegisterPrefab(std::move(name), std::move(factory));
}
GameObject* Instantiate(std::string_view prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return Engine::Get().Instantiate(prefab, position, rotation, parent);
}

void DontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject().persistent_ = true; }

}  // namespace engine
