#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "engine/math/math.h"

namespace engine::xr {

enum class Side : int32_t { Left = 0, Right = 1 };

// One hand controller as read this frame. Poses are in the tracking space of the headset rig.
struct ControllerState {
    Vector2 thumbstick{0, 0};  // each axis -1..1, y up/forward
    bool buttonOne = false;    // lower face button (A / X)
    bool buttonTwo = false;    // upper face button (B / Y)
    bool thumbstickPress = false;
    bool menu = false;
    float indexTrigger = 0.0f;  // 0..1
    float gripTrigger = 0.0f;   // 0..1
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    bool tracked = false;  // the runtime knows where the controller is this frame
};

struct HeadPose {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    bool tracked = false;
};

inline constexpr float kVibrateUntilStopped = std::numeric_limits<float>::infinity();

// The vibration a controller was last told to make. Frequency and amplitude are the runtime's
// units (0..1); amplitude 0 is off.
struct Vibration {
    float frequency = 0.0f;
    float amplitude = 0.0f;
    float duration = kVibrateUntilStopped;  // it stops by itself after this many unscaled seconds
    float elapsed = 0.0f;
    int requests = 0;  // how many times vibration has been set, on or off
    bool active() const { return amplitude > 0.0f; }
};

enum class FoveationLevel : int32_t { Off = 0, Low = 1, Medium = 2, High = 3, HighTop = 4 };

// What the runtime reports about the device it runs on.
struct DeviceInfo {
    int headsetType = 0;              // the runtime's headset type code
    std::string deviceName = "None";  // the loaded XR device
    std::string processorType;
    int systemMemorySize = 0;  // megabytes
    int eyeTextureWidth = 0;
    int eyeTextureHeight = 0;
    float eyeTextureResolutionScale = 1.0f;
    bool foveationSupported = false;
    float refreshRate = 0.0f;  // Hz, where the runtime says; 0 unknown
};

// One eye of a headset for this frame: its place relative to the head (in the head's frame, world
// units), its field of view as tangents of the angles to its edges (left and down negative), and
// the texture to draw it into.
struct EyeView {
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    float tanLeft = -1, tanRight = 1, tanUp = 1, tanDown = -1;
    uint32_t texture = 0;  // an OpenGL texture name
    int width = 0, height = 0;
};

}  // namespace engine::xr
