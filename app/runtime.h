#pragma once
#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_device.h"
#include "engine/store/local_store.h"
#include "engine/store/store_system.h"
#include "engine/xr/scripted_xr.h"

namespace app {

// One run of the game without a window: the engine on the headless clock, the physics world, the
// null audio and render devices, the scripted VR runtime (the bot quarterback's hands) and the local store, all
// plugged into the loop. Members are declared so that the engine outlives everything plugged in.
class HeadlessRuntime {
public:
    HeadlessRuntime();
    ~HeadlessRuntime();
    HeadlessRuntime(const HeadlessRuntime&) = delete;
    HeadlessRuntime& operator=(const HeadlessRuntime&) = delete;

    engine::Engine& engine() { return engine_; }
    engine::xr::ScriptedXr& xr() { return xr_; }

private:
    engine::Engine engine_;
    engine::PhysicsWorld physics_;
    engine::NullAudioDevice audio_;
    engine::NullRenderDevice render_;
    engine::xr::ScriptedXr xr_;
    engine::store::LocalStore store_;
    engine::store::StoreSystem storePump_;
};

}  // namespace app
