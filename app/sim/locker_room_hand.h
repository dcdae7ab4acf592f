#pragma once
// The bot's right hand on the locker room's buttons: it waits for the room to fade in, reaches
// for a button at an easy pace and presses it once a second until the press has taken effect, all
// through the VR runtime.
#include "engine/core/game_object.h"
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

// The bot's right hand in the locker room for as long as it lives, the hands readied first. Each
// frame it looks for what it works on; once that is there and the room in view it moves, counting
// the seconds since; until then the trigger stays open and the count starts over.
class LockerRoomHand {
public:
    explicit LockerRoomHand(engine::xr::ScriptedXr& xr);
    virtual ~LockerRoomHand();
    LockerRoomHand(const LockerRoomHand&) = delete;
    LockerRoomHand& operator=(const LockerRoomHand&) = delete;

    // What the hand works on was there in the last frame.
    bool found() const { return found_; }

protected:
    // Looks up what the hand works on; false while the room does not hold it.
    virtual bool Locate() = 0;
    // One frame of the hand, seconds_ after the room came into view; `space` is the tracking space.
    virtual void Move(const engine::Transform& space, engine::xr::ControllerState& right) = 0;

    engine::xr::ScriptedXr& xr_;
    float seconds_ = 0;

private:
    void Think();
    bool found_ = false;
};

}  // namespace app
