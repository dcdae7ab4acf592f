#include "engine/xr/screen_fade.h"

#include <algorithm>
#include <cmath>

namespace engine::xr {

// Frame times summed in float fall short of a whole second by a few ulps; a fade that is
// this close to its end has ended.
constexpr float kEndTolerance = 1e-4f;

void ScreenFade::SetLevel(float level) {
    if (std::isnan(level)) return;
    level_ = std::clamp(level, 0.0f, 1.0f);
    fading_ = false;
}

void ScreenFade::FadeTo(float target, float seconds) {
    if (!(seconds > 0.0f)) {
        SetLevel(target);
        return;
    }
    from_ = level_;
    to_ = target;
    duration_ = seconds;
    elapsed_ = 0.0f;
    fading_ = true;
}

void ScreenFade::Advance(float unscaledSeconds) {
    if (!fading_ || !(unscaledSeconds > 0.0f)) return;
    elapsed_ += unscaledSeconds;
    if (elapsed_ >= duration_ - kEndTolerance) {
        level_ = to_;
        fading_ = false;
        return;
    }
    level_ = from_ + (to_ - from_) * (elapsed_ / duration_);
}

}  // namespace engine::xr
