#include "engine/xr/desktop_xr.h"

#include <algorithm>
#include <cmath>

namespace engine::xr {
namespace {

// Where the hands rest and how far they reach, in yards in the head's frame.
constexpr float kRestY = -0.2f;
constexpr float kMinX = -0.6f, kMaxX = 0.8f, kMinY = -0.8f;
constexpr float kMinReach = 0.2f, kMaxReach = 0.9f, kReachPerNotch = 0.05f;
// Above rest the mouse drives the hand along an overhand arc: it leaves rest climbing steeply and
// levels out towards the arc's end, so where along the arc the ball leaves the hand sets the release
// angle (early: a lob, late: a line drive) and the flick's speed sets the throw's speed. The arc's
// length is in yards of mouse travel (times handPerPixel), its angles from the horizontal.
constexpr float kArcLength = 2.0f;
constexpr float kArcStartDegrees = 55.0f, kArcEndDegrees = 0.0f;
// Mirrors the right hand's starting place (0.22, -0.2, 0.45) across the head's centre line.
constexpr Vector3 kLeftHandRest{-0.22f, -0.2f, 0.45f};
constexpr float kStickDeadZone = 0.15f;

// Keeps diagonals from exceeding full deflection: W and D together give (1, 1), which becomes
// about (0.71, 0.71). Shorter vectors pass unchanged, so zero is never divided.
Vector2 Clamped(Vector2 v) {
    const float length = glm::length(v);
    return length > 1.0f ? v / length : v;
}

// Values outside the dead zone are not rescaled: 0.1 gives 0, while 0.2 stays 0.2.
float Dead(float v) { return std::abs(v) < kStickDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f); }

// Rise and forward swing of the hand `s` yards along the arc: the integral of the arc's direction,
// whose angle falls linearly from the start angle to the end angle.
Vector2 ArcOffset(float s) {
    const float a = glm::radians(kArcStartDegrees);
    const float b = (glm::radians(kArcEndDegrees) - a) / kArcLength;
    return {(std::cos(a) - std::cos(a + b * s)) / b, (std::sin(a + b * s) - std::sin(a)) / b};
}

}  // namespace

DeviceInfo DesktopXr::DefaultInfo() {
    DeviceInfo info;
    info.deviceName = "DesktopXr";
    info.processorType = "Desktop";
    // Foveation maps to the render scale of the window.
    info.foveationSupported = true;
    return info;
}

std::vector<std::string> DesktopXr::ControlsHelp() {
    return {
        "Before the snap: pick a play with the arrow keys, then click to snap the ball into your hand.",
        "To throw: keep the button held and flick the mouse up and forward, letting go as you flick.",
        "  A faster flick throws faster. Let go early for a high lob, late for a flat bullet pass.",
        "  Move the mouse left or right as you flick to aim to that side.",
        "W A S D: run    Tab + mouse: look around    Wheel: hand nearer or farther",
        "Right button: grab with the grip    H: hand to your head (put on a helmet you hold)",
        "Locker room: hold the left button on a knob, token, pen or eraser and move the mouse to drag it;",
        "  press the held pen into the whiteboard with the wheel (farther) to draw from the nearest player",
        "Escape: pause menu    C: TV camera    F11: full screen    F1: show or hide this help",
        "Developer aids: F9 slow motion    F12 screenshot (into the data folder's Assets/Screenshots)",
        "Game controller: sticks, triggers and buttons as on a headset",
    };
}

DesktopXr::DesktopXr() : XrDevice(DefaultInfo()) {
    // The default keys put the stick presses on Q and E, which are face buttons here.
    namedKeys_.ClearBindings();
    namedKeys_.Bind("Left Ctrl", "Fire1");
    namedKeys_.Bind("Left Alt", "Fire2");
    namedKeys_.Bind("C", "SpectatorCamera");
    namedKeys_.Bind("F9", SLOW_MOTION_BUTTON);
    namedKeys_.Bind("F12", SCREENSHOT_BUTTON);
}

bool DesktopXr::IsHeld(std::string_view button) const { return XrDevice::IsHeld(button) || namedKeys_.IsHeld(button); }

bool DesktopXr::Key(std::string_view key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

void DesktopXr::ReleaseAll() {
    // Must run before keys_ is cleared, as that list says which named keys to release. The hand's
    // place and the head's angles are kept, so losing focus does not move them.
    for (const std::string& key : keys_) namedKeys_.SetKey(key, false);
    keys_.clear();
    std::fill(std::begin(mouse_), std::end(mouse_), false);
    std::fill(std::begin(pad_), std::end(pad_), 0.0f);
    std::fill(std::begin(padButtons_), std::end(padButtons_), false);
}

void DesktopXr::Apply(const DesktopEvent& e) {
    using Kind = DesktopEvent::Kind;
    switch (e.kind) {
        case Kind::KeyDown:
            // Escape opens the menu and a second press closes it: a window pauses the game while
            // its menu is open, and nobody holds a key down for that.
            if (e.key == "Escape" && !Key(e.key)) menuOpen_ = !menuOpen_;
            if (!Key(e.key)) keys_.push_back(e.key);
            namedKeys_.SetKey(e.key, true);
            break;
        case Kind::KeyUp:
            std::erase(keys_, e.key);
            namedKeys_.SetKey(e.key, false);
            break;
        case Kind::MouseMotion:
            if (Key("Tab")) {
                yaw_ = std::fmod(yaw_ + e.dx * degreesPerPixel, 360.0f);
                pitch_ = std::clamp(pitch_ + e.dy * degreesPerPixel, -85.0f, 85.0f);
            } else {
                handX_ = std::clamp(handX_ + e.dx * handPerPixel, kMinX, kMaxX);
                handY_ = std::clamp(handY_ - e.dy * handPerPixel, kMinY, kRestY + kArcLength);
            }
            break;
        case Kind::MouseButtonDown:
        case Kind::MouseButtonUp:
            if (e.button >= 1 && e.button <= 3) mouse_[e.button] = e.kind == Kind::MouseButtonDown;
            break;
        case Kind::MouseWheel: reach_ = std::clamp(reach_ + e.dy * kReachPerNotch, kMinReach, kMaxReach); break;
        case Kind::PadAxis: pad_[std::clamp(int(e.axis), 0, 5)] = e.value; break;
        case Kind::PadButtonDown:
        case Kind::PadButtonUp: padButtons_[std::clamp(int(e.padButton), 0, 14)] = e.kind == Kind::PadButtonDown; break;
        case Kind::FocusLost: ReleaseAll(); break;
    }
}

void DesktopXr::ApplyVibration(Side, const Vibration&) {
    if (!rumble) return;
    // A pad has one pair of motors for both hands: the left hand drives the low one, the right the
    // high one, each as strong as its hand's amplitude, for as long as the longer asks.
    const Vibration& left = vibration(Side::Left);
    const Vibration& right = vibration(Side::Right);
    // A vibration of 0.5 seconds that has run for 0.2 has 0.3 left; an inactive hand counts as 0.
    auto remaining = [](const Vibration& v) { return v.active() ? std::max(0.0f, v.duration - v.elapsed) : 0.0f; };
    rumble(std::clamp(left.amplitude, 0.0f, 1.0f), std::clamp(right.amplitude, 0.0f, 1.0f),
           std::max(remaining(left), remaining(right)));
}

void DesktopXr::ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) {
    // Applying an event queues none, so the queue is read in place and keeps its room.
    for (const DesktopEvent& e : queued_) Apply(e);
    queued_.clear();

    auto axis = [&](PadAxis a) { return pad_[int(a)]; };
    auto pad = [&](PadButton b) { return padButtons_[int(b)]; };
    auto keyAxis = [&](const char* minus, const char* plus) { return float(Key(plus)) - float(Key(minus)); };

    const bool shift = Key("Left Shift") || Key("Right Shift");
    const Vector2 arrows{keyAxis("Left", "Right"), keyAxis("Down", "Up")};
    const Vector2 wasd{keyAxis("A", "D"), keyAxis("S", "W")};
    // Sticks report y down; thumbsticks y up.
    const Vector2 leftPad{Dead(axis(PadAxis::LeftX)), -Dead(axis(PadAxis::LeftY))};
    const Vector2 rightPad{Dead(axis(PadAxis::RightX)), -Dead(axis(PadAxis::RightY))};

    left.thumbstick = Clamped(wasd + (shift ? arrows : Vector2{0, 0}) + leftPad);
    right.thumbstick = Clamped((shift ? Vector2{0, 0} : arrows) + rightPad);
    left.buttonOne = Key("Q") || pad(PadButton::X);
    left.buttonTwo = Key("E") || pad(PadButton::Y);
    right.buttonOne = Key("R") || pad(PadButton::A);
    right.buttonTwo = Key("F") || pad(PadButton::B);
    left.thumbstickPress = Key("Z") || pad(PadButton::LeftStick);
    right.thumbstickPress = Key("X") || mouse_[2] || pad(PadButton::RightStick);
    left.menu = menuOpen_ || pad(PadButton::Start);
    right.menu = false;
    left.indexTrigger = std::clamp(axis(PadAxis::TriggerLeft), 0.0f, 1.0f);
    right.indexTrigger = mouse_[1] ? 1.0f : std::clamp(axis(PadAxis::TriggerRight), 0.0f, 1.0f);
    left.gripTrigger = pad(PadButton::LeftShoulder) ? 1.0f : 0.0f;
    right.gripTrigger = mouse_[3] || pad(PadButton::RightShoulder) ? 1.0f : 0.0f;

    head.position = {0, eyeHeight, 0};
    head.rotation = math::Euler(pitch_, yaw_, 0);
    head.tracked = true;
    const Vector2 arc = ArcOffset(std::max(0.0f, handY_ - kRestY));
    const Vector3 hand{handX_, std::min(handY_, kRestY) + arc.x, reach_ + arc.y};
    // H brings the right hand, and what it holds, to the head: how a helmet goes on.
    right.position = Key("H") ? head.position : head.position + head.rotation * hand;
    right.rotation = head.rotation;
    right.tracked = true;
    left.position = head.position + head.rotation * kLeftHandRest;
    left.rotation = head.rotation;
    left.tracked = true;
}

}  // namespace engine::xr
