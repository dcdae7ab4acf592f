#include "engine/anim/animator_events.h"

#include "engine/core/game_object.h"

namespace engine {

void AnimatorEvents::Add(std::string state, float normalizedTime, std::function<void()> call) {
    events_.push_back({std::move(state), normalizedTime, std::move(call)});
    fired_.push_back(false);
}

void AnimatorEvents::Start() {
    if (!animator) animator = GetComponent<Animator>();
}

void AnimatorEvents::LateUpdate() {
    if (!animator) return;
    const std::string state = animator->currentStateName(layer);
    const float time = animator->normalizedTime(layer);
    // A new visit: the state changed, or the same state began again.
    if (state != visiting_ || time < lastTime_) {
        visiting_ = state;
        fired_.assign(events_.size(), false);
    }
    lastTime_ = time;
    // A call may change the animator (a trigger for the next state): those take effect next frame.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (fired_[i] || events_[i].state != state || time < events_[i].normalizedTime) continue;
        fired_[i] = true;
        if (events_[i].call) events_[i].call();
    }
}

}  // namespace engine
