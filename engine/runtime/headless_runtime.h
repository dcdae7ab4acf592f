#pragma once
#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_device.h"
#include "engine/store/catalog.h"
#include "engine/store/local_store.h"
#include "engine/store/store_system.h"
#include "engine/xr/scripted_xr.h"

namespace engine {

// One run of the game without a window: the engine on the headless clock, the physics world, the
// null audio and render devices, the scripted VR runtime (the bot quarterback's or a test's hands)
// and the local store in the data folder, serving the given catalog, all plugged into the loop.
// The scenes are the caller's to register. Members are declared so that the engine outlives
// everything plugged into it.
class HeadlessRuntime {
public:
    explicit HeadlessRuntime(const store::Catalog& catalog,
                             std::unique_ptr<Clock> clock = std::make_unique<HeadlessClock>());
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    Engine& engine() { return engine_; }
    PhysicsWorld& physics() { return physics_; }
    xr::ScriptedXr& xr() { return xr_; }
    NullAudioDevice& audio() { return audio_; }
    NullRenderDevice& render() { return render_; }
    store::LocalStore& store() { return store_; }

private:
    Engine engine_;
    PhysicsWorld physics_;
    NullAudioDevice audio_;
    NullRenderDevice render_;
    xr::ScriptedXr xr_;
    store::LocalStore store_;
    store::StoreSystem storePump_;
};

}  // namespace engine
