/*
 * Turns the match state and calls from other code into animator parameters. Start fetches the
 * animator and rigidbody, and Update then chooses stance, celebration or defeat from the shared
 * game state. The pose bools go through SetBool, which drops repeats, while the contact triggers
 * go straight to the animator. With no animator these calls do nothing.
 */
#include "game/ai/player_animation_controller.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"

PlayerAnimationGlobals& PlayerAnimationStatics() { return Record<PlayerAnimationGlobals>(); }

void PlayerAnimationController::Start() {
    // Taken here, not when created: the scene sets the fields and adds the model afterwards.
    anim = GetComponentInChildren<engine::Animator>();
    // Each player starts his run cycle at a different point, so the team does not move in step.
    if (anim) anim->Play(randomFrameAnimationName, 0, engine::Random::Range(0.0f, 1.0f));
    hasRoute_ = true;
    rb = GetComponent<engine::Rigidbody>();
    // Shared by the players' controllers, so a win has to be recorded after they have started.
    PlayerAnimationStatics().wonGame = false;
    Celebrate(false);
    Defeated(false);
    Catch(false);
}

void PlayerAnimationController::Update() {
    switch (GameManager().state) {
        case PlayState::Start:
            // The lowered catch pose here keeps a catch from carrying over into the next snap.
            if (takesStanceBeforeSnap) TakeStance(true);
            Catch(false);
            break;
        case PlayState::GameOver:
            if (PlayerAnimationStatics().wonGame) {
                Celebrate(true);
            } else {
                Defeated(true);
            }
            break;
        default: TakeStance(false); break;
    }
}

void PlayerAnimationController::SetBool(Flag flag, const char* name, bool value) {
    if (!anim) return;
    // Set every step, changed seldom: the animator is told only what it does not hold yet.
    if (anim.get() != flagsOf_) {
        flagsOf_ = anim.get();
        // Stale bits in flagsSet_ do no harm, because a flag's value counts only once its known
        // bit is set again.
        flagsKnown_ = 0;
    }
    const std::uint32_t bit = 1u << static_cast<std::uint32_t>(flag);
    // CaughtBall is flag 2, so its bit is 4. The first Catch(false) goes through because bit 4 is
    // unknown; a second one stops here, and Catch(true) passes.
    if ((flagsKnown_ & bit) && ((flagsSet_ & bit) != 0) == value) return;
    anim->SetBool(name, value);
    flagsKnown_ |= bit;
    flagsSet_ = value ? flagsSet_ | bit : flagsSet_ & ~bit;
}

void PlayerAnimationController::Celebrate(bool b) { SetBool(Flag::Celebrating, "isCelebrating", b); }
void PlayerAnimationController::Defeated(bool b) { SetBool(Flag::Defeated, "isDefeated", b); }
void PlayerAnimationController::Catch(bool b) { SetBool(Flag::CaughtBall, "isCaughtBall", b); }
void PlayerAnimationController::TakeStance(bool b) { SetBool(Flag::Stance, "inStance", b); }

void PlayerAnimationController::Running(bool isRunning) {
    if (!isRunning) {
        SetBool(Flag::Backpedaling, "isBackpedaling", false);
        SetBool(Flag::Bouncing, "isBouncing", false);
        return;
    }
    // A velocity of (0, 0, -3) facing (0, 0, 1) gives -3, so backwards. Zero speed or no rigidbody
    // counts as forwards.
    const bool backwards = rb && glm::dot(rb->velocity(), transform().forward()) < 0;
    if (backwards) {
        SetBool(Flag::Backpedaling, "isBackpedaling", true);
    } else {
        SetBool(Flag::Bouncing, "isBouncing", true);
    }
}

void PlayerAnimationController::GotTackled() {
    if (anim) anim->SetTrigger("GotTackled");
}
void PlayerAnimationController::Tackling() {
    if (anim) anim->SetTrigger("IsTackling");
}
void PlayerAnimationController::Pushing() {
    if (anim) anim->SetTrigger("Push");
}
