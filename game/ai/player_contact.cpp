// Where bodies touch: blocking shoves, a carrier pushing his own men aside, knock-downs, tackles of
// an AI carrier, sacks and tackles of the human player, and the handoff reach.
#include <algorithm>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/player_ai.h"
#include "game/ai/player_animation_controller.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/play/football.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"

using engine::Vector3;
namespace math = engine::math;

namespace {

// Multiples of the push force, drawn anew for each push: a force of 10 gives 12.5 to 17.5 on a
// teammate and 7.5 to 12.5 on an opponent.
constexpr float TEAMMATE_PUSH_MIN = 1.25f;
constexpr float TEAMMATE_PUSH_MAX = 1.75f;
constexpr float SHOVE_MIN = 0.75f;
constexpr float SHOVE_MAX = 1.25f;
// Both controllers vibrate this long when the player is hit.
constexpr float HIT_RUMBLE_SECONDS = 1;

void Rumble() {
    if (const auto rumble = HitBoxLinkage().rumble) rumble(HIT_RUMBLE_SECONDS);
}

// True only when the ball's direct parent carries the Hand tag; no ball, or one without a parent,
// gives false.
bool BallInPlayersHand(const engine::Transform* ball) {
    const engine::Transform* parent = ball ? ball->parent() : nullptr;
    return parent && parent->gameObject().CompareTag("Hand");
}

float PushForceOf(const PlayerAI& ai) { return ai.stats ? ai.stats->pushForce() : 0.0f; }

}  // namespace

bool PlayerAI::IsCarrier() const { return football && football->parent() == &transform(); }

// Keeps players on a route out of shoving while the state is Snapped or Thrown. Index 3 with a
// Route assignment gives false while Thrown but true once Caught. An index outside the current
// play returns true before GetAssignment is reached, so no assignment is looked up for it.
bool PlayerAI::CanShove(int playerIndex) {
    const PlayState state = GameManager().state;
    if (state != PlayState::Snapped && state != PlayState::Thrown) return true;
    if (playerIndex < 0 || playerIndex >= Playbook().currentPlay().Count()) return true;
    return Playbook().GetAssignment(playerIndex).type != AssignmentType::Route;
}

void PlayerAI::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other) return;
    GameManagerRecord& gm = GameManager();

    if (other->CompareTag("Player")) {
        if (PlayerAI* ai = other->GetComponent<PlayerAI>()) MeetPlayer(*ai, collision);
        return;
    }

    const bool humanTouched = other->CompareTag("QB") || other->CompareTag("Football");
    // Once the state is Caught, the human can be tackled only while a hand holds the ball; while
    // Snapped that is not asked.
    const bool humanLive =
        gm.state == PlayState::Snapped || (gm.state == PlayState::Caught && BallInPlayersHand(football.get()));
    if (!isOffense && humanTouched && humanLive) {
        TackleHuman();
        return;
    }

    // A ball that hits a player after the whistle knocks him over.
    if (!tackled && (gm.state == PlayState::End || gm.state == PlayState::GameOver) && other->CompareTag("Football")) {
        KnockDownAndFall();
    }
}

// Settles the contact for this player alone: he may fall or push the other, but the other's
// tackled flag is not written here.
void PlayerAI::MeetPlayer(PlayerAI& other, const engine::Collision& collision) {
    GameManagerRecord& gm = GameManager();
    const bool carrier = IsCarrier();

    if (other.isOffense == isOffense) {
        if (!tackled && carrier && other.isOffense && !other.tackled) {
            // The carrier runs through his own men.
            const Vector3 away =
                math::Normalized(Vector3(other.position().x - position().x, 0, other.position().z - position().z));
            const float force = PushForceOf(*this) * engine::Random::Range(TEAMMATE_PUSH_MIN, TEAMMATE_PUSH_MAX);
            if (other.rb) other.rb->AddForce(away * force, engine::ForceMode::Impulse);
        } else if (!tackled && other.tackled && gm.state != PlayState::Caught) {
            // A falling teammate takes him down.
            KnockDownAndFall();
        }
        return;
    }

    if (tackled) return;
    if (carrier) {
        // Any touch of an opponent brings the carrier down; nobody has to dive for him.
        KnockDownAndFall();
        // Only a carrier brought down while Caught moves the state to Tackled; in other states he
        // just falls. Leaving Caught also keeps the change and its sound from happening twice.
        if (gm.state == PlayState::Caught) {
            gm.state = PlayState::Tackled;
            PlayTackleSound();
        }
        return;
    }
    if (!other.tackled) {
        // The index handed over is the offensive player's, whichever side this is, so a route
        // runner neither shoves nor is shoved while the rule applies.
        if (CanShove(isOffense ? index : other.index)) Shove(other, collision);
        return;
    }
    // He trips over the downed opponent, unless he has just got up himself.
    if (immunity <= 0) KnockDownAndFall();
}

// Pushes along this player's own facing, flattened to the ground, rather than along the line
// between the two.
void PlayerAI::Shove(PlayerAI& other, const engine::Collision& collision) {
    const Vector3 facing = math::Normalized(Vector3(transform().forward().x, 0, transform().forward().z));
    const float force = PushForceOf(*this) * engine::Random::Range(SHOVE_MIN, SHOVE_MAX);
    if (other.rb) other.rb->AddForce(facing * force, engine::ForceMode::Impulse);
    if (pac) pac->Pushing();
    // Only the offensive side makes the sound, so two players shoving each other are not heard
    // twice. The impulse has to exceed the threshold; one equal to it stays silent.
    if (!isOffense || blockSounds.empty() || math::Magnitude(collision.impulse) <= collisionSoundThreshold) return;
    if (auto* source = GetComponent<engine::AudioSource>()) {
        // The pick indexes the list, so this relies on the integer Range leaving out its upper
        // bound: three sounds then give 0 to 2.
        const int pick = engine::Random::Range(0, static_cast<int>(blockSounds.size()));
        source->clip = blockSounds[static_cast<size_t>(pick)];
        source->Play();
    }
}

void PlayerAI::TackleHuman() {
    GameManagerRecord& gm = GameManager();
    Rumble();
    // A hit while still Snapped is a sack: the flag stays set for PlayStop to read, and the
    // completion streak starts over.
    if (gm.state == PlayState::Snapped) {
        Events().sacked = true;
        gm.CompletionStreak = 0;
    }
    PlayTackleSound();
    QBStatics().tackled = true;
    KnockDown();
    TacklingMotion();

    // The ball goes down where the tackler stands across the field.
    HitBox::EndRunAt(football ? football->position().z : position().z, position().x);
}

// Unlike TackleHuman, this sets Tackled itself and touches neither the sack flag nor the spot
// where the run ends.
void PlayerAI::BreakStiffArm() {
    Rumble();
    GameManager().state = PlayState::Tackled;
    PlayTackleSound();
    QBStatics().tackled = true;
    KnockDown();
    TacklingMotion();
}

// Sets handoff when this player's trigger meets the ball's direct parent; OnTriggerExit clears it.
// Both act only while Snapped.
void PlayerAI::OnTriggerEnter(engine::Collider& other) {
    if (GameManager().state != PlayState::Snapped || !football) return;
    if (football->parent() == &other.transform()) handoff = true;
}

void PlayerAI::OnTriggerExit(engine::Collider& other) {
    if (GameManager().state != PlayState::Snapped || !football) return;
    if (football->parent() == &other.transform()) handoff = false;
}

// Records the fall without moving the body. KnockDownAndFall adds the animation of being hit,
// while the tackles of the human follow it with TacklingMotion instead.
void PlayerAI::KnockDown() {
    getUpTimer = 0;
    tackled = true;
    SetColliderMaterial(fric);
}

void PlayerAI::KnockDownAndFall() {
    KnockDown();
    if (pac) {
        pac->GotTackled();
    } else if (animator_) {
        animator_->SetBool("isBouncing", false);
    }
    ReleaseConstraints();
}

void PlayerAI::TacklingMotion() {
    if (pac) {
        pac->Tackling();
    } else if (animator_) {
        animator_->SetBool("isBouncing", false);
    }
    ReleaseConstraints();
}

// With no axis locked, physics can tip the body over.
void PlayerAI::ReleaseConstraints() {
    if (rb) rb->SetConstraints(engine::RigidbodyConstraints::None);
}

void PlayerAI::PlayTackleSound() {
    if (tackleAudioSource) tackleAudioSource->Play();
}
