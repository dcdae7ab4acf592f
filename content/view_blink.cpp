#include "content/view_blink.h"

#include "engine/xr/xr_device.h"

namespace content {

void ViewBlink::Start() { animator_ = GetComponent<engine::Animator>(); }

void ViewBlink::LateUpdate() {
    if (!animator_) return;
    const bool teleport = animator_->GetBool("Teleport");
    if (teleport == dark_) return;
    dark_ = teleport;
    // Only a change starts a fade, so the scene's own fades are left alone.
    engine::xr::ScreenFade& fade = engine::xr::XrDevice::Get().fade();
    if (dark_) {
        fade.FadeOut(fadeTime);
    } else {
        fade.FadeIn(fadeTime);
    }
}

}  // namespace content
