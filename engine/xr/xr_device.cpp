/*
 * Holds the state all headset backends share and answers the game's named button queries from it.
 * Once a frame PollInput has the backend fill both controllers and the head, shows the result to
 * the observer, then runs the fade and vibration timers on unscaled time. Devices enter a shared
 * list as they are constructed and leave it as they are destroyed, which is how Get finds the
 * current one.
 */
#include "engine/xr/xr_device.h"

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine::xr {
namespace {

// Live devices, oldest first; the newest is current, and an older one takes over when it goes.
std::vector<XrDevice*>& LiveDevices() {
    static std::vector<XrDevice*> devices;
    return devices;
}

bool Held(const ControllerState& c, ControllerInput input) {
    switch (input) {
        case ControllerInput::ButtonOne: return c.buttonOne;
        case ControllerInput::ButtonTwo: return c.buttonTwo;
        case ControllerInput::ThumbstickPress: return c.thumbstickPress;
        case ControllerInput::Menu: return c.menu;
        // The comparison is strict, so a trigger resting at exactly 0.5 is not held.
        case ControllerInput::IndexTrigger: return c.indexTrigger > 0.5f;
        case ControllerInput::GripTrigger: return c.gripTrigger > 0.5f;
    }
    return false;
}

}  // namespace

std::vector<ButtonBinding> DefaultButtonBindings() {
    return {
        {"Fire1", Side::Right, ControllerInput::ButtonOne},
        {"Fire2", Side::Right, ControllerInput::ButtonTwo},
        {"Pause", Side::Left, ControllerInput::Menu},
        {"SpectatorCamera", Side::Left, ControllerInput::ButtonTwo},
        {"LeftStickPress", Side::Left, ControllerInput::ThumbstickPress},
        {"RightStickPress", Side::Right, ControllerInput::ThumbstickPress},
    };
}

// Stands in when no device was made: reads nothing, so nothing is pressed or tracked.
struct XrDevice::Idle final : XrDevice {
    // Passing false keeps the idle device out of the live list, so it can't hide a real one, and
    // its destructor returns before touching the input, engine or list.
    Idle() : XrDevice(DeviceInfo{}, false) {}
    void ReadInputs(ControllerState&, ControllerState&, HeadPose&) override {}
};

XrDevice::XrDevice(DeviceInfo info) : XrDevice(std::move(info), true) {}

XrDevice::XrDevice(DeviceInfo info, bool becomeCurrent) : info_(std::move(info)), current_(becomeCurrent) {
    if (current_) LiveDevices().push_back(this);
}

XrDevice::~XrDevice() {
    if (!current_) return;
    Input::RemoveSource(*this);
    if (Engine::Exists()) Engine::Get().RemoveSystem(*this);
    // Erasing by value lets devices be destroyed in any order, not just newest first.
    std::erase(LiveDevices(), this);
}

void XrDevice::Install(Engine& engine) {
    engine.AddSystem(*this);
    Input::AddSource(*this);
}

XrDevice& XrDevice::Get() {
    if (!LiveDevices().empty()) return *LiveDevices().back();
    static Idle idle;
    return idle;
}

void XrDevice::SetVibration(Side side, float frequency, float amplitude, float duration) {
    Vibration& v = vibration_[Index(side)];
    // An amplitude of zero, below zero or NaN fails the test and clears both values, which makes
    // the call a stop.
    v.frequency = amplitude > 0.0f ? frequency : 0.0f;
    v.amplitude = amplitude > 0.0f ? amplitude : 0.0f;
    v.duration = duration;
    // A new request restarts the timer even when the controller is already vibrating.
    v.elapsed = 0.0f;
    ++v.requests;
    ApplyVibration(side, v);
}

void XrDevice::SetFoveationLevel(FoveationLevel level) {
    if (!info_.foveationSupported) {
        if (!warnedFoveation_) Log::Warning("XR device '" + info_.deviceName + "' has no foveated rendering");
        warnedFoveation_ = true;
        return;
    }
    foveation_ = level;
}

bool XrDevice::IsHeld(std::string_view button) const {
    // Several bindings may name the same button; one held input is enough.
    for (const ButtonBinding& b : bindings_)
        if (b.button == button && Held(controller(b.side), b.input)) return true;
    return false;
}

void XrDevice::PollInput() {
    ReadInputs(controllers_[0], controllers_[1], head_);
    // The observer sees this frame's inputs, but fade and vibration as the last frame left them.
    if (observer_) observer_(*this);
    const float dt = Time::unscaledDeltaTime;
    fade_.Advance(dt);
    for (int i = 0; i < 2; ++i) {
        Vibration& v = vibration_[i];
        if (!v.active()) continue;
        v.elapsed += dt;
        if (v.elapsed >= v.duration) {
            // Zeros are passed on when time runs out, so the backend is told to stop.
            v.frequency = v.amplitude = 0.0f;
            ApplyVibration(i == 1 ? Side::Right : Side::Left, v);
        }
    }
}

}  // namespace engine::xr
