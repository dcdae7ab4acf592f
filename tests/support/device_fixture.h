#pragma once
#include "engine/audio/audio_device.h"
#include "engine/render/render_device.h"
#include "engine/xr/scripted_xr.h"
#include "tests/support/engine_fixture.h"

namespace testing_support {

// An engine test with the headless devices plugged in: sources play on the clock, cameras
// render into nothing, and the scripted VR runtime feeds the controllers and named buttons.
class DeviceTest : public EngineTest {
protected:
    void SetUp() override;

    engine::NullAudioDevice audio;
    engine::NullRenderDevice render{engine::Resolution{64, 32, 72}};
    engine::xr::ScriptedXr xr;
};

}  // namespace testing_support
