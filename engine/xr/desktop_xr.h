#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/xr/keyboard_buttons.h"
#include "engine/xr/xr_device.h"

namespace engine::xr {

// Game controller axes and buttons, in the order of SDL's game controller mapping.
enum class PadAxis : int32_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
enum class PadButton : int32_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight
};

// One thing the player did at the keyboard, mouse or game controller, as the window reports it.
struct DesktopEvent {
    enum class Kind : int32_t {
        KeyDown,
        KeyUp,        // key: SDL's key name ("W", "Left Shift", "Up")
        MouseMotion,  // dx, dy: pixels, y down
        MouseButtonDown,
        MouseButtonUp,  // button: 1 left, 2 middle, 3 right
        MouseWheel,     // dy: notches, away from the player positive
        PadAxis,
        PadButtonDown,
        PadButtonUp,  // axis or button; value -1..1 (sticks, y down) or 0..1
        FocusLost     // everything held is let go
    };
    Kind kind = Kind::FocusLost;
    std::string key{};
    int button = 0;
    float dx = 0, dy = 0;
    PadAxis axis = PadAxis::LeftX;
    PadButton padButton = PadButton::A;
    float value = 0;
};

// The VR runtime on a desktop: keyboard, mouse and game controller stand in for the headset.
// Poses are in the tracking space, whose origin is on the floor under the player's head.
// - The mouse moves the right hand in a plane in front of the head; above its rest the hand rises
//   along an overhand arc that starts steep and levels out, swinging forward as it goes, and the
//   wheel moves the plane nearer or farther. The hand goes where the mouse takes it each frame, so
//   its tracked velocity follows the mouse's: a quick flick up with the left button held throws,
//   as fast as the flick, as steep as the arc where the button is let go.
// - Left button: right index trigger; right button: right grip; middle button: right stick press.
// - W A S D: left thumbstick; arrows: right thumbstick; Shift + arrows: left thumbstick.
// - Q, E: left face buttons (lower, upper); R, F: right face buttons; Escape opens the menu
//   ("Pause" held) and pressed again closes it;
//   Z, X: left and right stick presses; Tab held: the mouse turns the head instead; H held: the
//   right hand is at the head, so a held helmet goes on.
// - Named buttons have keys of their own too: Left Ctrl "Fire1", Left Alt "Fire2",
//   C "SpectatorCamera".
// - A game controller: sticks are the thumbsticks, triggers the index triggers, bumpers the
//   grips, A B the right face buttons, X Y the left ones, Start the menu, stick clicks the presses.
class DesktopXr final : public XrDevice {
public:
    DesktopXr();

    static DeviceInfo DefaultInfo();
    // The controls as lines of text, for the help overlay.
    static std::vector<std::string> ControlsHelp();

    // Reported by the window as they happen; read at the start of the next frame.
    void Queue(DesktopEvent event) { queued_.push_back(std::move(event)); }

    // Yards of hand travel per pixel of mouse motion, and degrees of head turn per pixel.
    float handPerPixel = 0.004f;
    float degreesPerPixel = 0.15f;
    // How high the eyes are above the floor of the tracking space, in yards.
    float eyeHeight = 1.8f;

    bool IsHeld(std::string_view button) const override;
    // Escape has opened the menu (it holds the left menu button until pressed again).
    bool menuOpen() const { return menuOpen_; }

    // Where the controllers' vibration goes: the window's game controller rumbles with the
    // stronger of the two hands. Unset, vibration is only recorded.
    std::function<void(float lowFrequency, float highFrequency, float seconds)> rumble;

protected:
    void ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) override;
    void ApplyVibration(Side side, const Vibration& vibration) override;

private:
    void Apply(const DesktopEvent& event);
    bool Key(std::string_view key) const;
    void ReleaseAll();

    std::vector<DesktopEvent> queued_;
    std::vector<std::string> keys_;  // held
    bool mouse_[4] = {};             // by SDL button number
    float pad_[6] = {};              // by PadAxis
    bool padButtons_[15] = {};       // by PadButton
    KeyboardButtons namedKeys_;
    // The right hand's place in the head's frame: across, up, and how far in front.
    float handX_ = 0.22f, handY_ = -0.2f, reach_ = 0.45f;
    float yaw_ = 0.0f, pitch_ = 0.0f;
    bool menuOpen_ = false;
};

}  // namespace engine::xr
