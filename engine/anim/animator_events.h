#pragma once
// Calls made at points of an animator's states, as a clip's events are: each fires once per visit
// of its state, when the state's normalised time reaches the event's time.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"

namespace engine {

class AnimatorEvents : public Component {
public:
    struct Event {
        std::string state;
        float normalizedTime = 0;
        std::function<void()> call;
    };

    // The animator watched; the one on the same object when unset.
    Ref<Animator> animator;
    int layer = 0;

    void Add(std::string state, float normalizedTime, std::function<void()> call);
    void Start() override;
    // After the animator has moved on this frame.
    void LateUpdate() override;

private:
    std::vector<Event> events_;
    std::vector<bool> fired_;
    std::string visiting_;
    float lastTime_ = -1;
};

}  // namespace engine
