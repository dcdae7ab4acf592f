/*
 * Plays the configured animation when a collider tagged Football enters.
 */
#include "game/play/jump_catch.h"

void JumpCatch::OnTriggerEnter(engine::Collider& other) {
    if (!anim || animationName.empty()) return;
    if (other.gameObject().CompareTag("Football")) anim->Play(animationName);
}
