/*
 * Copies the current device's head pose, as last polled, into the object's local transform on
 * update.
 */
#include "engine/xr/tracked_head.h"

#include "engine/xr/xr_device.h"

namespace engine::xr {

void TrackedHead::Update() {
    const HeadPose& head = XrDevice::Get().head();
    if (!head.tracked) return;
    transform().SetLocalPosition(head.position);
    transform().SetLocalRotation(head.rotation);
}

}  // namespace engine::xr
