/*
 * Wraps a render function in a named mono clip at kRate, asking for its samples before returning
 * only when the current render device draws pixels.
 */
#include "content/synth.h"

#include <memory>

#include "engine/render/render_device.h"

namespace content::synth {

engine::AudioClipPtr LazyClip(std::string name, int frames, std::function<std::vector<float>()> render) {
    auto clip = std::make_shared<engine::AudioClip>(std::move(name), frames, kRate, 1, std::move(render));
    const engine::RenderDevice* device = engine::RenderDevice::Current();
    if (device && device->drawsPixels()) clip->samples();
    return clip;
}

}  // namespace content::synth
