#pragma once
// Animation starters and small animated props of the stadium and the locker room.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"

class AnimateOnCollision : public engine::Component {
public:
    std::string triggerName = "collided";
    std::vector<std::string> tags{"Stadium"};
    void OnCollisionEnter(const engine::Collision& collision) override;
};

class AnimationEvent : public engine::Component {
public:
    std::vector<std::function<void()>> animationEvents;
    void RunAnimationEvents();
};

class AnimationRandomFrame : public engine::Component {
public:
    std::string animationName;
    void Start() override;
};

class AnimationRandomFrameTime : public engine::Component {
public:
    void Start() override;
};

class AnimationRandomStart : public engine::Component {
public:
    int counter = 0;
    void OnEnable() override;
    void Update() override;
};

class AnimatorScore : public engine::Component {
public:
    void Update() override;
};

// The locker room's dancer: once the tutorial is done he takes the place of `swapTransform`.
class Bebop : public engine::Component {
public:
    engine::Ref<engine::Transform> swapTransform;
    void Start() override;
};

class BebopHeadBob : public engine::Component {
public:
    engine::Ref<engine::Animator> bebopAnimator;
    void Update() override;
};

class Spin : public engine::Component {
public:
    engine::Ref<engine::Animator> anim;
    float timer = 1;
    float waitTime = 2;
    void Update() override;
};
