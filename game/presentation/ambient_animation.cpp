/*
 * Drives animators from collisions, random numbers, the score, the music setting and stick
 * presses. The components do not depend on one another. Those that use the Animator on their own
 * object look it up when they act and do nothing without one, while BebopHeadBob and Spin use the
 * one they reference.
 */
#include "game/presentation/ambient_animation.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"

void AnimateOnCollision::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject) return;
    if (std::find(tags.begin(), tags.end(), collision.gameObject->tag) == tags.end()) return;
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger(triggerName);
}

void AnimationEvent::RunAnimationEvents() {
    // Calling an empty std::function throws, hence the test. An action must not add or remove
    // entries here, as that would invalidate the running loop.
    for (const auto& action : animationEvents) {
        if (action) action();
    }
}

void AnimationRandomFrame::Start() {
    if (auto* animator = GetComponent<engine::Animator>())
        animator->Play(animationName, 0, engine::Random::Decor().Range(0.0f, 1.0f));
}

void AnimationRandomFrameTime::Start() {
    auto* animator = GetComponent<engine::Animator>();
    if (!animator) return;
    // Replays whichever state layer 0 is in, so no name has to be set.
    const std::string state = animator->currentStateName(0);
    if (!state.empty()) animator->Play(state, 0, engine::Random::Decor().Range(0.0f, 1.0f));
}

void AnimationRandomStart::OnEnable() { counter = engine::Random::Decor().Range(0, 30); }

void AnimationRandomStart::Update() {
    // Counts updates, not seconds: a draw of 5 triggers on the fifth Update, while 0 and 1 both
    // trigger on the first.
    --counter;
    if (counter > 0) return;
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("start");
    // Removes just this component, so the trigger is set once and the object stays.
    engine::Destroy(this);
}

void AnimatorScore::Update() {
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetInteger("score", GameManager().score());
}

void Bebop::Start() {
    if (!Tutorial().complete() || !swapTransform) return;
    // Copied first, because the next call overwrites this transform.
    const engine::Vector3 position = transform().position();
    const engine::Quaternion rotation = transform().rotation();
    transform().SetPositionAndRotation(swapTransform->position(), swapTransform->rotation());
    swapTransform->SetPositionAndRotation(position, rotation);
}

void BebopHeadBob::Update() {
    if (bebopAnimator) bebopAnimator->SetBool("MusicPlaying", GameManager().saveGame.music >= 0);
}

void Spin::Update() {
    // The timer starts at 1, so the first spin is possible after one second, later ones after two.
    // Presses during the wait are dropped, and left wins if both come together.
    if (timer >= waitTime && anim) {
        if (engine::Input::GetButtonDown("LeftStickPress")) {
            anim->Play("Spin_Left");
            timer = 0;
        } else if (engine::Input::GetButtonDown("RightStickPress")) {
            anim->Play("Spin_Right");
            timer = 0;
        }
    }
    timer += engine::Time::deltaTime;
}
