/*
 * Hands the base class a copy of the pending state on each poll, after the script has had its
 * chance to edit it.
 */
#include "engine/xr/scripted_xr.h"

#include "engine/core/time.h"

namespace engine::xr {

DeviceInfo ScriptedXr::DefaultInfo() {
    DeviceInfo info;
    info.deviceName = "ScriptedXr";
    info.processorType = "Scripted";
    return info;
}

ScriptedXr::ScriptedXr(DeviceInfo info) : XrDevice(std::move(info)) {
    for (ControllerState& c : pending_) c.tracked = true;
    // TrackedHead ignores an untracked pose, so the scripted head counts as tracked from the
    // start.
    pendingHead_.tracked = true;
}

void ScriptedXr::ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) {
    if (script_) {
        // A script may replace itself; the running copy must outlive that call.
        const std::function<void(ScriptedXr&, int)> running = script_;
        running(*this, Time::frameCount);
    }
    left = pending_[0];
    right = pending_[1];
    head = pendingHead_;
}

}  // namespace engine::xr
