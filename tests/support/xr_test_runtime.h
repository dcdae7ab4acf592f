#pragma once
// The project's own OpenXR runtime as the system's loader loads it: XR_RUNTIME_JSON points at its
// manifest for the object's life, and its controls are reached in the library the loader opens.
#include <openxr/openxr.h>

#include <string>

#include "engine/math/math.h"
#include "engine/xr/xr_types.h"
#include "tests/xr_runtime/test_runtime.h"

namespace testing_support {

class TestXrRuntime {
public:
    TestXrRuntime();  // also resets the runtime to its default device
    ~TestXrRuntime();
    TestXrRuntime(const TestXrRuntime&) = delete;
    TestXrRuntime& operator=(const TestXrRuntime&) = delete;

#define GXR_FN(name) decltype(&::gxr_##name) name = nullptr;
    GXR_CONTROLS(GXR_FN)
#undef GXR_FN

    // A pose of the world (yards per unit given, left-handed) in the runtime's terms, and the
    // controllers' state as Oculus Touch inputs: what the scripted runtime's plan becomes.
    static XrPosef ToRuntime(const engine::Vector3& position, const engine::Quaternion& rotation, float unitsPerMeter);
    void SetTouchController(engine::xr::Side side, const engine::xr::ControllerState& state, float unitsPerMeter);

private:
    void* library_ = nullptr;
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace testing_support
