#pragma once
// The view's blink while the player jumps into a receiver: when the view animator's "Teleport"
// parameter turns on, the headset's screen fades to dark, and when it turns off, back to clear.
// The fade runs on real time, as the game stands still meanwhile.
#include "engine/anim/animator.h"
#include "engine/core/component.h"

namespace content {

class ViewBlink : public engine::Component {
public:
    // Seconds of each fade: as long as the wait on either side of the jump.
    float fadeTime = 0.4f;

    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::Animator> animator_;
    bool dark_ = false;
};

}  // namespace content
