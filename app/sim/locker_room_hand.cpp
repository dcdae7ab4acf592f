/*
 * Moves the scripted right hand one frame at a time. The constructor installs Think as the XR
 * script and the destructor removes it; Think asks the subclass to locate its target, then to
 * move. ReachAndPress turns the seconds counted by Think into a hand position and trigger.
 */
#include "app/sim/locker_room_hand.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/xr/xr_device.h"

namespace app {

void ReadyLockerRoomHands(engine::xr::ScriptedXr& xr) {
    auto& right = xr.input(engine::xr::Side::Right);
    right = {};
    right.tracked = true;
    right.position = HAND_REST;
    xr.input(engine::xr::Side::Left).tracked = true;
    xr.headInput().tracked = true;
    xr.headInput().position = {0, 1.8f, 0};
}

bool LockerRoomInView() {
    const engine::xr::ScreenFade& view = engine::xr::XrDevice::Get().fade();
    return view.level() <= 0 && !view.isFading();
}

void ReachAndPress(engine::xr::ControllerState& right, const engine::Vector3& from, const engine::Vector3& target,
                   float seconds) {
    if (seconds < REACH_SECONDS) {
        right.position = engine::math::Lerp(from, target, seconds / REACH_SECONDS);
        return;
    }
    right.position = target;
    // The trigger is down for the first 0.1 s of each second after arrival: at 1.55 s the
    // remainder is 0.05 and it is pressed, at 1.7 s it is 0.2 and open.
    right.indexTrigger = std::fmod(seconds - REACH_SECONDS, PRESS_INTERVAL) < PRESS_SECONDS ? 1.0f : 0.0f;
}

LockerRoomHand::LockerRoomHand(engine::xr::ScriptedXr& xr) : xr_(xr) {
    ReadyLockerRoomHands(xr_);
    xr_.SetScript([this](engine::xr::ScriptedXr&, int) { Think(); });
}

LockerRoomHand::~LockerRoomHand() { xr_.SetScript(nullptr); }

void LockerRoomHand::Think() {
    auto& right = xr_.input(engine::xr::Side::Right);
    engine::GameObject* rig = engine::Find("CameraRig");
    found_ = rig && Locate();
    if (!found_ || !LockerRoomInView()) {
        right.indexTrigger = 0;
        seconds_ = 0;
        return;
    }
    seconds_ += engine::Time::unscaledDeltaTime;
    Move(rig->transform(), right);
}

}  // namespace app
