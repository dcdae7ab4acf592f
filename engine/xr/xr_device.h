#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/xr/screen_fade.h"
#include "engine/xr/xr_types.h"

namespace engine::xr {

// Which controller input holds a named engine button ("Fire1", "Pause", ...). Trigger axes count
// as held above half way.
enum class ControllerInput : int32_t { ButtonOne, ButtonTwo, ThumbstickPress, Menu, IndexTrigger, GripTrigger };

struct ButtonBinding {
    std::string button;
    Side side;
    ControllerInput input;
};

// The engine's named buttons on the controllers: "Fire1" and "Fire2" the right face buttons,
// "Pause" the menu button, "SpectatorCamera" the left upper face button, and the stick presses.
std::vector<ButtonBinding> DefaultButtonBindings();

// Developer aids on the window's keys alone, clear of the game's controls: F9 slow motion, F12 a
// screenshot.
inline constexpr const char* SLOW_MOTION_BUTTON = "SlowMotion";
inline constexpr const char* SCREENSHOT_BUTTON = "Screenshot";

// The VR runtime as the game sees it: both controllers and the head as read at the start of this
// frame, vibration, the screen fade, foveation and what the device reports about itself. A
// backend (scripted, desktop, a real headset) derives from it and fills the inputs in
// `ReadInputs`; `Install` plugs it into the loop and the named buttons. One device is current at
// a time: the newest still alive.
class XrDevice : public System, public InputSource {
public:
    ~XrDevice() override;

    // The current device; without one, an idle device with nothing tracked and nothing pressed.
    static XrDevice& Get();

    // Adds the device to the loop and its buttons to the engine's input. Call once the engine
    // exists (a new engine starts with no input sources).
    void Install(Engine& engine);

    const ControllerState& controller(Side side) const { return controllers_[Index(side)]; }
    const HeadPose& head() const { return head_; }

    // Starts (or, with amplitude 0, stops) vibration of one controller.
    void SetVibration(Side side, float frequency, float amplitude, float duration = kVibrateUntilStopped);
    const Vibration& vibration(Side side) const { return vibration_[Index(side)]; }

    ScreenFade& fade() { return fade_; }
    const ScreenFade& fade() const { return fade_; }

    const DeviceInfo& info() const { return info_; }
    int headsetType() const { return info_.headsetType; }
    FoveationLevel foveationLevel() const { return foveation_; }
    // Ignored (with a warning once) where the device cannot foveate.
    void SetFoveationLevel(FoveationLevel level);

    std::vector<ButtonBinding>& buttonBindings() { return bindings_; }
    bool IsHeld(std::string_view button) const override;

    // A headset's eyes to draw this frame, ready to be drawn into; false (and none) without them.
    // The renderer draws the main camera into each and then calls ReleaseEyes.
    virtual bool AcquireEyes(std::vector<EyeView>& /*eyes*/) { return false; }
    virtual void ReleaseEyes() {}

    // Start of every frame: read the inputs, then run the fade and vibration timers.
    void PollInput() override;
    // Called every frame once the inputs are read (a recorder); none to stop.
    void SetInputObserver(std::function<void(const XrDevice&)> observer) { observer_ = std::move(observer); }

protected:
    explicit XrDevice(DeviceInfo info);
    // Fills this frame's controller and head state.
    virtual void ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) = 0;
    // A real runtime passes vibration on to the hardware here.
    virtual void ApplyVibration(Side, const Vibration&) {}

    DeviceInfo info_;

private:
    static int Index(Side side) { return side == Side::Right ? 1 : 0; }
    struct Idle;
    XrDevice(DeviceInfo info, bool becomeCurrent);

    ControllerState controllers_[2];
    HeadPose head_;
    Vibration vibration_[2];
    ScreenFade fade_;
    FoveationLevel foveation_ = FoveationLevel::Off;
    std::vector<ButtonBinding> bindings_ = DefaultButtonBindings();
    std::function<void(const XrDevice&)> observer_;
    bool current_;
    bool warnedFoveation_ = false;
};

}  // namespace engine::xr
