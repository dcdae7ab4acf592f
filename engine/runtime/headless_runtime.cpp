/*
 * Plugs the windowless parts into the engine and publishes the local store as the service, then on
 * destruction withdraws the service before the store it points to is gone.
 */
#include "engine/runtime/headless_runtime.h"

#include "engine/store/store.h"

namespace engine {

HeadlessRuntime::HeadlessRuntime(const store::Catalog& catalog, std::unique_ptr<Clock> clock)
    : engine_(std::move(clock)),
      physics_(engine_),
      store_(store::DefaultLocalStoreSettings(catalog)),
      storePump_(store_) {
    engine_.AddSystem(audio_);
    engine_.AddSystem(render_);
    xr_.Install(engine_);
    store::SetService(&store_);
    engine_.AddSystem(storePump_);
}

HeadlessRuntime::~HeadlessRuntime() {
    store::SetService(nullptr);
    engine_.RemoveSystem(storePump_);
}

}  // namespace engine
