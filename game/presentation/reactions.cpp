/*
 * Turns play events, collisions and the game's state into sounds, animator triggers and changes to
 * scene objects. Event handlers start a reaction at once, while the Update methods handle what
 * lasts: fading the crowd, ending a cheer, choosing the mascot's head. The crowd's sound depends
 * on two flags that an outcome raises and the next play's start clears.
 */
#include "game/presentation/reactions.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/pickupable.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"

namespace {

// Takes off a share of the volume equal to the frame time: at 0.02 s, 1 becomes 0.98, then about
// 0.96. The cap at 1 keeps a frame longer than a second from driving the volume below zero.
void FadeOut(engine::AudioSource* source) {
    if (!source) return;
    source->volume += (0 - source->volume) * std::min(engine::Time::deltaTime, 1.0f);
}

}  // namespace

// ---- CrowdNoise ----

void CrowdNoise::OnPlayStart() {
    if (YardSticks().down == 4) StartRoutine(Bells());
    // Clearing the flags lets Update fade whatever is still sounding from the last play.
    cheering = false;
    booing = false;
}

void CrowdNoise::OnPlayStop() {
    if (whistle) whistle->Play();
}

void CrowdNoise::Uproar() {
    cheering = true;
    if (!uproar) return;
    // An earlier fade may have left the volume near zero, so it is restored before playing.
    uproar->volume = 1;
    uproar->SetTime(0);
    uproar->Play();
}

void CrowdNoise::Boo() {
    booing = true;
    if (!boo) return;
    // Starts one second into the clip.
    boo->SetTime(1);
    boo->volume = 1;
    boo->Play();
}

engine::Routine CrowdNoise::Bells() {
    const std::vector<engine::AudioSource*> bells = gameObject().GetComponents<engine::AudioSource>();
    // Rings up to three audio sources of this object in component order, at 0, 1.5 and 3 seconds;
    // with fewer sources it rings fewer.
    for (std::size_t i = 0; i < 3 && i < bells.size(); ++i) {
        if (i > 0) co_await engine::WaitForSeconds{BELL_GAP};
        bells[i]->Play();
    }
}

void CrowdNoise::Update() {
    if (!cheering) FadeOut(uproar.get());
    if (!booing) FadeOut(boo.get());
}

// ---- Animated reactions ----

void AnimatedReaction::React(const char* trigger, float maxOffset) const {
    auto* animator = GetComponent<engine::Animator>();
    if (!animator) return;
    animator->SetTrigger(trigger);
    // A negative maxOffset leaves "Offset" at its previous value.
    if (maxOffset >= 0) animator->SetFloat("Offset", engine::Random::Range(0.0f, maxOffset));
}

void Mascot::LookAround() const {
    if (gameObject().activeInHierarchy()) React("lookaround");
}

void Mascot::OnCollisionEnter(const engine::Collision& collision) {
    if (!gameObject().activeInHierarchy() || !collision.gameObject || !collision.gameObject->CompareTag("Football")) return;
    React("hit");
    AchievementManager::Unlock("IneligibleReceiver");
}

// ---- CrowdAnimation ----

void CrowdAnimation::OnStart() {
    anim = GetComponent<engine::Animator>();
    // Replaces the value set on the component, once, at the start.
    if (useHomeTeam) yourTeam = Conference().homeGame();
}

void CrowdAnimation::Cheer(bool when) const {
    // Only ever turns cheering on; Update turns it off when the state returns to Start.
    if (when && anim) anim->SetBool("Cheering", true);
}

void CrowdAnimation::Update() {
    if (!anim) return;
    const PlayState state = GameManager().state;
    if (state == PlayState::Award) anim->SetBool("Cheering", true);
    if (state == PlayState::Start) anim->SetBool("Cheering", false);
}

// ---- MascotHead ----

void MascotHead::Update() {
    const int shown = offense ? GameManager().saveGame.team : Conference().oppIndex();
    // Stops at the shorter list, so a missing head or team is never indexed.
    const int teams = std::min(int(heads.size()), int(Conference().teams.size()));
    for (int i = 0; i < teams; ++i) {
        if (engine::GameObject* head = heads[std::size_t(i)].get(); head && head->activeSelf() != (i == shown)) {
            head->SetActive(i == shown);
        }
    }
}

// ---- CrowdFlip ----

void CrowdFlip::Update() {
    // Acts once per change of `flip`, in either direction: x = 12 with yaw 30 becomes -12 and -30,
    // and clearing `flip` mirrors it back.
    if (flip == doneDidIt) return;
    doneDidIt = flip;
    engine::Vector3 position = transform().position();
    position.x = -position.x;
    engine::Vector3 euler = transform().eulerAngles();
    euler.y = -euler.y;
    transform().SetPosition(position);
    transform().SetEulerAngles(euler);
}

// ---- CoachHit ----

void CoachHit::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->GetComponent<Pickupable>()) return;
    // A hit during a grunt is dropped, and the turn does not advance.
    if (!mustacheSource || mustacheSource->isPlaying() || grunts.empty()) return;
    // The remainder keeps a larger starting `clip` in range: 5 with three grunts plays index 2,
    // then 0 comes next.
    mustacheSource->PlayOneShot(grunts[std::size_t(clip) % grunts.size()]);
    clip = (clip + 1) % int(grunts.size());
}
