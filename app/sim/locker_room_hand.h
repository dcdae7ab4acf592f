#pragma once
// The bot's right hand on the locker room's buttons: it waits for the room to fade in, reaches
// for a button at an easy pace and presses it once a second until the press has taken effect, all
// through the VR runtime.
#include "engine/math/math.h"
#include "engine/xr/scripted_xr.h"

namespace app {

inline constexpr float REACH_SECONDS = 0.5f;
inline constexpr float PRESS_SECONDS = 0.1f;
// Longer than a start takes to fade the view out, so a press that worked is not repeated.
inline constexpr float PRESS_INTERVAL = 1.0f;
inline constexpr engine::Vector3 HAND_REST{0.3f, 1.3f, 0.2f};

// Both hands tracked, the right one at rest, the head at standing height.
void ReadyLockerRoomHands(engine::xr::ScriptedXr& xr);
// Whether the view is clear, so a hand can see what it presses.
bool LockerRoomInView();
// The right hand `seconds` into reaching from `from` for `target` (tracking space) and pressing it.
void ReachAndPress(engine::xr::ControllerState& right, const engine::Vector3& from, const engine::Vector3& target,
                   float seconds);

}  // namespace app
