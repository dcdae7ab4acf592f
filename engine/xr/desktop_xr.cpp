#include "engine/xr/desktop_xr.h"

#include <algorithm>
#include <cmath>

namespace engine::xr {
namespace {

// Where the hands rest and how far they reach, in yards in the head's frame.
constexpr float kRestY = -0.2f;
constexpr float kMinX = -0.6f, kMaxX = 0.8f, kMinY = -0.8f, kMaxY = 0.8f;
constexpr float kMinReach = 0.2f, kMaxReach = 0.9f, kReachPerNotch = 0.05f;
// How much a raised hand swings forward, per yard it rises above rest.
constexpr float kSwingForward = 0.6f;
constexpr Vector3 kLeftHandRest{-0.22f, -0.2f, 0.45f};
constexpr float kStickDeadZone = 0.15f;

Vector2 Clamped(Vector2 v) {
    const float length = glm::length(v);
    return length > 1.0f ? v / length : v;
}

float Dead(float v) { return std::abs(v) < kStickDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f); }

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
        "Mouse: right hand    Wheel: nearer / farther    Tab + mouse: look around",
        "Left button: trigger (hold, flick up, release to throw)    Right button: grip",
        "W A S D: run    Arrows: pick a play    Shift + arrows: left stick",
        "Q E: left buttons    R F: right buttons (Fire1, Fire2)    Z X: stick presses",
        "H: right hand to the head (hold the trigger on the helmet, then H to put it on)",
        "Escape: pause    C: spectator camera    F11: full screen    F1: this help",
        "Game controller: sticks, triggers, bumpers (grip), A B X Y, Start",
    };
}

DesktopXr::DesktopXr() : XrDevice(DefaultInfo()) {
    // The default keys put the stick presses on Q and E, which are face buttons here.
    namedKeys_.ClearBindings();
    namedKeys_.Bind("Left Ctrl", "Fire1");
    namedKeys_.Bind("Left Alt", "Fire2");
    namedKeys_.Bind("C", "SpectatorCamera");
}

bool DesktopXr::IsHeld(std::string_view button) const { return XrDevice::IsHeld(button) || namedKeys_.IsHeld(button); }

bool DesktopXr::Key(std::string_view key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

void DesktopXr::ReleaseAll() {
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
                handY_ = std::clamp(handY_ - e.dy * handPerPixel, kMinY, kMaxY);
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
    left.menu = Key("Escape") || pad(PadButton::Start);
    right.menu = false;
    left.indexTrigger = std::clamp(axis(PadAxis::TriggerLeft), 0.0f, 1.0f);
    right.indexTrigger = mouse_[1] ? 1.0f : std::clamp(axis(PadAxis::TriggerRight), 0.0f, 1.0f);
    left.gripTrigger = pad(PadButton::LeftShoulder) ? 1.0f : 0.0f;
    right.gripTrigger = mouse_[3] || pad(PadButton::RightShoulder) ? 1.0f : 0.0f;

    head.position = {0, eyeHeight, 0};
    head.rotation = math::Euler(pitch_, yaw_, 0);
    head.tracked = true;
    const float swing = std::max(0.0f, handY_ - kRestY) * kSwingForward;
    // H brings the right hand, and what it holds, to the head: how a helmet goes on.
    right.position = Key("H") ? head.position : head.position + head.rotation * Vector3(handX_, handY_, reach_ + swing);
    right.rotation = head.rotation;
    right.tracked = true;
    left.position = head.position + head.rotation * kLeftHandRest;
    left.rotation = head.rotation;
    left.tracked = true;
}

}  // namespace engine::xr
