/*
 * Tracks whether an effect is playing and how far into its cycle it is; nothing is drawn here.
 * `Play` and `Stop` reach this effect alone or the whole hierarchy through `ForEachBelow`, and
 * `Update` advances the clock.
 */
#include "engine/render/particle_system.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace engine {

void ParticleSystem::ForEachBelow(bool withChildren, void (ParticleSystem::*action)()) {
    if (!withChildren) {
        (this->*action)();
        return;
    }
    // This one and every effect below, active or not, so a later activation finds it stopped.
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) (p->*action)();
}

void ParticleSystem::StartCycle() {
    playing_ = true;
    time_ = 0.0f;
}

void ParticleSystem::Halt() { playing_ = false; }

void ParticleSystem::Play(bool withChildren) { ForEachBelow(withChildren, &ParticleSystem::StartCycle); }

void ParticleSystem::Stop(bool withChildren) { ForEachBelow(withChildren, &ParticleSystem::Halt); }

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    awakePlayDone_ = true;
    StartCycle();
}

void ParticleSystem::Start() {
    // Catches `playOnAwake` being set after `OnEnable` already ran; the flag prevents restarting a
    // cycle that has begun.
    if (!awakePlayDone_) OnEnable();
}

void ParticleSystem::OnDisable() { Halt(); }

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    if (time_ >= duration) {
        // Keeps the remainder: duration 2 and time 5 give 1. A zero duration halts instead of
        // dividing by zero.
        if (loop && duration > 0.0f)
            time_ -= duration * float(int(time_ / duration));
        else
            Halt();
    }
}

}  // namespace engine
