#pragma once
// A receiver's leap for the ball: when the ball enters this object's trigger, the animator plays the
// leaping state.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/physics/collider.h"

class JumpCatch : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;
    // The animator state of the leap; nothing plays while it is empty.
    std::string animationName;

    void OnTriggerEnter(engine::Collider& other) override;
};
