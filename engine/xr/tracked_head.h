#pragma once
#include "engine/core/component.h"

namespace engine::xr {

// Puts its object where the runtime says the headset is, in the tracking space of its parent.
// Nothing moves while the headset is not tracked.
class TrackedHead : public Component {
public:
    void Update() override;
};

}  // namespace engine::xr
