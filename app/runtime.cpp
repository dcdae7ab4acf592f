/*
 * Plugs the audio and render devices, the scripted VR runtime and the store into the engine loop,
 * then registers the scenes. The destructor withdraws the store service and its pump while the
 * store still exists.
 */
#include "app/runtime.h"

#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/store/store.h"

namespace app {
HeadlessRuntime::HeadlessRuntime()
    : engine_(std::make_unique<engine::HeadlessClock>()),
      physics_(engine_),
      store_(engine::store::DefaultLocalStoreSettings(content::StoreCatalog())),
      storePump_(store_) {
    engine_.AddSystem(audio_);
    engine_.AddSystem(render_);
    xr_.Install(engine_);
    engine::store::SetService(&store_);
    engine_.AddSystem(storePump_);
    content::RegisterScenes(engine_.scenes());
}

HeadlessRuntime::~HeadlessRuntime() {
    engine::store::SetService(nullptr);
    engine_.RemoveSystem(storePump_);
}

}  // namespace app
