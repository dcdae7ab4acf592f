#include "app/sim/locker_room_hand.h"

#include <cmath>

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
    right.indexTrigger = std::fmod(seconds - REACH_SECONDS, PRESS_INTERVAL) < PRESS_SECONDS ? 1.0f : 0.0f;
}

}  // namespace app
