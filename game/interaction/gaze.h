#pragma once
// Props that notice the player's gaze.
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"

class Pickupable;

// Fades a hint picture in and a hint sound up the more directly the headset points at the
// object; nothing while the object is held.
class OnLookingAt : public engine::Component {
public:
    float lookingAtAudioThreshhold = 0.9f;
    float lookingAtVisualThreshhold = 0.9f;
    engine::Ref<engine::AudioSource> lookingAtAudio;
    engine::Ref<engine::SpriteRenderer> lookingAtVisual;
    engine::Ref<engine::Transform> cam;
    bool isLookingAtVisual = false;
    bool isHearingAudio = false;
    engine::Ref<Pickupable> pickupable;

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Hide();
};

// Sets the animator's "lookedAt" while the object lies within the cone around the head's view.
class AnimateOnLookAt : public engine::Component {
public:
    static constexpr const char* LOOKED_AT = "lookedAt";

    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Transform> head;
    float lookThresholdDegrees = 20.0f;

    void Update() override;
};
