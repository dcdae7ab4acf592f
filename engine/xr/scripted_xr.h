#pragma once
#include <functional>

#include "engine/xr/xr_device.h"

namespace engine::xr {

// The VR runtime for tests and the bot quarterback: whatever is set here is what the game reads
// from the next frame on (the state is published at the start of each frame, as a headset's
// would be). A per-frame script may change it just before it is published.
class ScriptedXr final : public XrDevice {
public:
    explicit ScriptedXr(DeviceInfo info = DefaultInfo());

    static DeviceInfo DefaultInfo();

    ControllerState& input(Side side) { return pending_[side == Side::Right ? 1 : 0]; }
    HeadPose& headInput() { return pendingHead_; }
    DeviceInfo& deviceInfo() { return info_; }

    // Called at the start of every frame with the frame number, before the state is published.
    // A script may hand over to another one (or clear itself) from inside.
    void SetScript(std::function<void(ScriptedXr&, int frame)> script) { script_ = std::move(script); }

protected:
    void ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) override;

private:
    ControllerState pending_[2];
    HeadPose pendingHead_;
    std::function<void(ScriptedXr&, int)> script_;
};

}  // namespace engine::xr
