/*
 * Turns how directly the head faces an object into feedback. OnLookingAt compares a view cosine
 * with separate thresholds for picture and sound, and its two flags remember which is on, so each
 * is put out once when the gaze leaves. Being held or disabled hides both at once. AnimateOnLookAt
 * works with an angle in degrees instead and passes the result to its animator on each update.
 */
#include "game/interaction/gaze.h"

#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "game/interaction/pickupable.h"

namespace {

// 0 at the threshold, 1 looking (or listening) straight at the object.
float Strength(float d, float threshold) { return (d - threshold) / (1.0f - threshold); }

}  // namespace

void OnLookingAt::Start() {
    if (engine::GameObject* camera = engine::FindWithTag("MainCamera")) cam = engine::Ref<engine::Transform>(camera->transform());
    pickupable = engine::Ref<Pickupable>(GetComponent<Pickupable>());
    if (lookingAtVisual) lookingAtVisual->color.a = 0;
    if (lookingAtAudio) lookingAtAudio->Stop();
}

void OnLookingAt::Update() {
    if (pickupable && pickupable->activated()) {
        Hide();
        return;
    }
    if (!cam) return;
    const engine::Vector3 toObject = engine::math::Normalized(transform().position() - cam->position());
    // With unit vectors this is the cosine of the angle off the view axis: a threshold of 0.9 is a
    // cone of about 26 degrees, and d = 0.95 gives strength 0.5. A threshold must stay below 1, or
    // Strength divides by zero.
    const float d = glm::dot(toObject, cam->forward());
    if (lookingAtVisual) {
        if (d > lookingAtVisualThreshhold) {
            isLookingAtVisual = true;
            lookingAtVisual->color.a = Strength(d, lookingAtVisualThreshhold);
        } else if (isLookingAtVisual) {
            lookingAtVisual->color.a = 0;
            isLookingAtVisual = false;
        }
    }
    if (lookingAtAudio) {
        if (d > lookingAtAudioThreshhold) {
            isHearingAudio = true;
            // Starts the sound only when it is silent, so it isn't restarted every frame.
            if (!lookingAtAudio->isPlaying()) lookingAtAudio->Play();
            lookingAtAudio->volume = Strength(d, lookingAtAudioThreshhold);
        } else if (isHearingAudio) {
            lookingAtAudio->Stop();
            isHearingAudio = false;
        }
    }
}

void OnLookingAt::OnDisable() { Hide(); }

void OnLookingAt::Hide() {
    if (lookingAtAudio) lookingAtAudio->Stop();
    isHearingAudio = false;
    if (lookingAtVisual) lookingAtVisual->color.a = 0;
    isLookingAtVisual = false;
}

void AnimateOnLookAt::Update() {
    if (!animator || !head) return;
    const float angle = engine::math::Angle(head->forward(), transform().position() - head->position());
    animator->SetBool(LOOKED_AT, angle < lookThresholdDegrees);
}
