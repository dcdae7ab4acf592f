/*
 * Tracks what a hand touches and holds, and turns trigger presses into grabs, snaps and bonus
 * balls. Contacts feed Touch, which keeps the nearest candidate in closestTouched; Interact
 * chooses an object from the scene, the play state and that candidate, then activates it with this
 * hand's transform as the actor. That actor decides ownership: Update and Disengage both check it
 * before trusting heldObject. HandStatics carries the buttons, timers and flags both hands share;
 * the right hand runs the startup timer and kick charging, the left one switches the catch scheme.
 */
#include "game/interaction/hand.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/core/scene_requests.h"
#include "game/core/tutorial.h"
#include "game/interaction/interactable.h"
#include "game/interaction/interaction_links.h"
#include "game/interaction/pickupable.h"
#include "game/modes/conference.h"

namespace {

constexpr int BONUS_BALL_TUTORIAL_STAGE = 9;

Interactable* InteractableOf(engine::GameObject& object) { return object.GetComponent<Interactable>(); }

// The object whose Interactable a touching collider stands for: its own, else its body's.
engine::GameObject* TouchableOf(engine::Collider& collider) {
    engine::GameObject& own = collider.gameObject();
    if (InteractableOf(own)) return &own;
    if (engine::Rigidbody* body = collider.attachedRigidbody()) {
        if (InteractableOf(body->gameObject())) return &body->gameObject();
    }
    return nullptr;
}

CatchScheme NextCatchScheme(CatchScheme scheme) {
    switch (scheme) {
        case CatchScheme::CatchZone: return CatchScheme::Facing;
        case CatchScheme::Facing: return CatchScheme::Leading;
        case CatchScheme::Leading: return CatchScheme::CatchZone;
    }
    // A value that matches none of the cases restarts the cycle at CatchZone.
    return CatchScheme::CatchZone;
}

}  // namespace

engine::Vector3 HandGlobals::InputDirection() const {
    return engine::math::Normalized(inputDirectionLeft + inputDirectionRight);
}

HandGlobals& HandStatics() { return Record<HandGlobals>(); }

void Hand::Awake() {
    activeSceneName = engine::Engine::Get().scenes().activeSceneName();
    if (isRight) HandStatics().RightHand = engine::Ref<Hand>(this);
    WireHandLinks();
}

void Hand::Start() {
    sc = engine::Ref<engine::SphereCollider>(GetComponent<engine::SphereCollider>());
    football = engine::Ref<engine::GameObject>(engine::FindWithTag("Football"));
    arcadeSnapBall = engine::Ref<engine::GameObject>(engine::Find("ArcadeSnapBall"));
    if (arcadeSnapBall && Conference().round == 1) arcadeSnapBall->SetActive(false);
}

bool Hand::InFieldScene() const { return activeSceneName.starts_with("Field"); }

// Looks at the ball's direct parent only, so a ball attached deeper inside a player counts as
// carried only if that parent itself has the tag.
bool Hand::BallCarriedByAiPlayer() const {
    if (!football) return false;
    const engine::Transform* parent = football->transform().parent();
    return parent && parent->gameObject().CompareTag("Player");
}

bool Hand::BallLoose() const {
    const PlayState state = GameManager().state;
    return state == PlayState::Snapped || (state == PlayState::Caught && !BallCarriedByAiPlayer());
}

engine::GameObject* Hand::TakeTouched() {
    // Read before Untouch, which clears the reference.
    engine::GameObject* touched = closestTouched.get();
    Untouch();
    return touched;
}

void Hand::Update() {
    if (isRight) UpdateStartup();
    if (InFieldScene()) UpdateTouchSphere();
    ProcessControllerInput();

    // Forgets an object that was released or taken over by another actor. This runs after the
    // input step, so a grab or release made there is already reflected in Show below.
    if (heldObject) {
        const Interactable* held = InteractableOf(*heldObject);
        if (!held || held->actor.get() != &transform()) heldObject.reset();
    }

    HandGlobals& hands = HandStatics();
    // Either timer above zero counts both down, so one may go negative; the test only asks whether
    // it is positive. rumbleTime is shared and each hand subtracts the frame time, so with two
    // hands updating it falls twice as fast as feedbackTimer.
    if (feedbackTimer > 0 || hands.rumbleTime > 0) {
        feedbackTimer -= engine::Time::deltaTime;
        hands.rumbleTime -= engine::Time::deltaTime;
        Rumble();
    }
    if (!heldObject) Show();

    const GameManagerRecord& game = GameManager();
    if (!isRight && hands.leftButtonOnePressed && game.state == PlayState::Start && game.saveGame.playCatch)
        CycleCatchScheme();
    if (isRight && game.exhibitionMode && puntController && game.state == PlayState::Start) ChargeKicks();
}

// Leaving the Start state clears the shared flag, so the settle time must pass again before each
// snap. At 0.01 s a frame, 0.25 s takes about 25 frames.
void Hand::UpdateStartup() {
    HandGlobals& hands = HandStatics();
    if (GameManager().state != PlayState::Start) {
        hands.finishedStartup = false;
        startupTime = 0;
        return;
    }
    if (hands.finishedStartup) return;
    startupTime += engine::Time::deltaTime;
    if (startupTime >= STARTUP_TIME) {
        hands.finishedStartup = true;
        startupTime = 0;
    }
}

void Hand::UpdateTouchSphere() {
    if (!sc) return;
    sc->SetEnabled(!heldObject && BallLoose());
}

void Hand::CycleCatchScheme() {
    SaveGame& save = GameManager().saveGame;
    save.catchScheme = NextCatchScheme(save.catchScheme);
    // Raised after the save game is changed, so listeners reading it find the new scheme.
    HandStatics().catchSchemeChanged.Raise();
}

void Hand::ChargeKicks() {
    const HandGlobals& hands = HandStatics();
    puntController->SetBool("ChargePunt", hands.rightButtonOneDown);
    // Until the interval has passed the animator keeps its last ChargeFieldGoal value. After a
    // play change at 10.0 s with the default 0.5, the button is passed on again once the time
    // exceeds 10.5 s.
    if (engine::Time::time - hands.lastPlayChange > playChangeInterval)
        puntController->SetBool("ChargeFieldGoal", hands.rightButtonTwoDown);
}

void Hand::Interact() {
    engine::GameObject* chosen = nullptr;
    bool process = true;

    if (activeSceneName == "Title") {
        // A press on the title does nothing until the background load is ready.
        if (TitleLoadPercentage() >= 1) ActivateTitleScene();
    } else if (closestTouched && closestTouched->tag.find("Football") == std::string::npos) {
        // A touched object that isn't a football wins over the field actions, so a button within
        // reach can be used without snapping the ball. The search matches "Football" anywhere in
        // the tag.
        chosen = TakeTouched();
    } else if (InFieldScene() && SceneFadeDone()) {
        chosen = ChooseOnField(process);
    } else if (closestTouched) {
        chosen = TakeTouched();
    }

    // The fade is checked again because the touched-object branches above don't check it. A press
    // during the fade still puts out the glow there, but grabs nothing.
    if (chosen && SceneFadeDone()) {
        if (Interactable* interactable = InteractableOf(*chosen)) {
            Rumble();
            // Set before Activate, which may refuse. The object's actor is then not this hand, and
            // the ownership check in Update clears heldObject.
            heldObject = engine::Ref<engine::GameObject>(chosen);
            interactable->Activate(transform(), process);
        }
    }
    if (arcadeSnapBall && arcadeSnapBall->activeSelf()) arcadeSnapBall->SetActive(false);
}

// The branches are tried in order: snap, catch of a thrown ball, loose ball, bonus ball. process
// becomes false only for the loose ball and keeps the caller's value when nothing is chosen.
engine::GameObject* Hand::ChooseOnField(bool& process) {
    GameManagerRecord& game = GameManager();
    const HandGlobals& hands = HandStatics();
    const InteractionLinks& links = InteractionLinkage();
    const int moving = PlayerAIStatics().MovingCount();

    if (football && game.state == PlayState::Start) {
        // Said on screen: a click that does nothing looks like a broken game.
        const char* refusal = !hands.finishedStartup ? "the ball is not ready yet"
                              : moving > 1           ? "players are still moving to their places"
                              : !hands.InPocket      ? "step back behind the ball first"
                                                     : nullptr;
        // These reasons mirror the snap condition below, so the text is empty exactly when the
        // snap goes ahead; change both together. When several apply, the first in the list is
        // shown. One player still moving doesn't block the snap.
        HandGlobals& record = HandStatics();
        record.snapRefusal = refusal ? refusal : "";
        record.snapRefusedAt = engine::Time::time;
    }
    if (football && moving <= 1 && game.state == PlayState::Start && hands.finishedStartup && hands.InPocket) {
        if (auto* body = football->GetComponent<engine::Rigidbody>()) body->SetDetectCollisions(false);
        game.clockStopped = false;
        game.state = PlayState::Snapped;
        feedbackTimer = SNAP_FEEDBACK_TIME;
        if (mouth && links.saySnap) links.saySnap(*mouth);
        process = true;
        return football.get();
    }
    if (game.state == PlayState::Thrown && game.saveGame.playCatch && closestTouched) {
        process = true;
        return TakeTouched();
    }
    // The loose ball is chosen whether or not the hand touches it.
    if (football && BallLoose()) {
        feedbackTimer = SNAP_FEEDBACK_TIME;
        process = false;
        return football.get();
    }
    if (game.state == PlayState::BonusTime && !game.clockStopped) {
        Tutorial().AdvanceFrom(BONUS_BALL_TUTORIAL_STAGE);
        process = true;
        return SpawnBonusBall();
    }
    return nullptr;
}

// Returns null when no prefab is set or it can't be created, and Interact then grabs nothing. Init
// runs here so that it comes before Interact's Activate.
engine::GameObject* Hand::SpawnBonusBall() {
    if (bonusFootball.empty()) return nullptr;
    engine::GameObject* ball = engine::Instantiate(bonusFootball, transform().position(), transform().rotation());
    if (!ball) return nullptr;
    if (auto* pickupable = ball->GetComponent<Pickupable>()) pickupable->Init();
    return ball;
}

// Leaves the object alone if another actor has taken it over. heldObject isn't cleared here;
// Update does that once the actor is gone.
void Hand::Disengage() {
    if (!heldObject) return;
    Interactable* held = InteractableOf(*heldObject);
    if (!held || held->actor.get() != &transform()) return;
    if (heldObject == football.get() && GameManager().state == PlayState::Caught) return;
    held->Deactivate(true);
}

void Hand::Highlight(engine::GameObject& target, bool toggle) {
    if (Interactable* interactable = InteractableOf(target)) interactable->Highlight(toggle);
}

// The glow is reference-counted, so each switch-on in Touch needs one matching switch-off, or the
// object would stay lit.
void Hand::Untouch() {
    if (closestTouched) Highlight(*closestTouched, false);
    closestTouched.reset();
}

void Hand::BallToHand(engine::GameObject& ball) {
    Rumble();
    heldObject = engine::Ref<engine::GameObject>(ball);
    ball.transform().SetPosition(transform().position());
    if (Interactable* interactable = InteractableOf(ball)) interactable->Activate(transform(), false);
}

void Hand::Show() {
    if (!overrideModel) return;
    const bool touching = static_cast<bool>(closestTouched);
    if (neutralHand) neutralHand->SetActive(!touching);
    if (hoverHand) hoverHand->SetActive(touching);
}

void Hand::Hide() {
    if (!overrideModel) return;
    if (neutralHand) neutralHand->SetActive(false);
    if (hoverHand) hoverHand->SetActive(false);
}

// Rebuilds the sphere's centre in world space from the hand's axes, without applying scale: a
// local centre of (0, 0, 0.1) lies 0.1 along forward. Without a sphere it is the hand's position.
engine::Vector3 Hand::TouchCentre() const {
    const engine::Transform& own = transform();
    const engine::Vector3 centre = sc ? sc->center() : engine::Vector3{0, 0, 0};
    return own.position() + own.forward() * centre.z + own.up() * centre.y + own.right() * centre.x;
}

// Stay events repeat while colliders overlap, so the nearest object is chosen anew as the hand
// moves between several.
void Hand::OnTriggerStay(engine::Collider& other) {
    if (heldObject) return;
    if (engine::GameObject* touched = TouchableOf(other)) Touch(*touched);
}

void Hand::Touch(engine::GameObject& other) {
    if (closestTouched.get() == &other) return;
    if (closestTouched) {
        const engine::Vector3 centre = TouchCentre();
        const float toOld = engine::math::Distance(centre, closestTouched->transform().position());
        const float toNew = engine::math::Distance(centre, other.transform().position());
        // Only a strictly nearer object takes over: 0.05 beats 0.08, while a tie keeps the current
        // one and avoids repeating the sound and vibration.
        if (!(toNew < toOld)) return;
        Highlight(*closestTouched, false);
    }
    if (highlightSound) highlightSound->Play();
    closestTouched = engine::Ref<engine::GameObject>(other);
    Highlight(other, true);
    Rumble();
}

void Hand::OnTriggerExit(engine::Collider& other) {
    if (!closestTouched) return;
    // The leaving collider may be the touched object's own or one that stands for it through its
    // body. Leaving any other object keeps the current touch.
    if (&other.gameObject() != closestTouched.get() && TouchableOf(other) != closestTouched.get()) return;
    Untouch();
}

void Hand::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject || !collision.rigidbody) return;
    if (collision.gameObject->CompareTag("Player")) Shove(*collision.gameObject, *collision.rigidbody);
}

void Hand::Shove(engine::GameObject& defender, engine::Rigidbody& body) {
    auto* player = defender.GetComponentInParent<PlayerAI>();
    if (!player || player->isOffense) return;

    engine::Vector3 away = defender.transform().position() - transform().position();
    // Flattened so the push is horizontal whatever the hand's height.
    away.y = 0;
    body.AddForce(engine::math::Normalized(away) * SHOVE_IMPULSE, engine::ForceMode::Impulse);
    if (auto* sound = defender.GetComponent<engine::AudioSource>()) sound->Play();
    feedbackTimer = SHOVE_FEEDBACK_TIME;
    if (GameManager().state != PlayState::Caught) return;
    // The chance grows with the conference round: round 3 gives 0.25 + 0.05 * 3 = 0.40. It is
    // rolled on each shove, but only while the ball is caught.
    const float chance = STIFF_ARM_BREAK_CHANCE + STIFF_ARM_BREAK_CHANCE_PER_ROUND * Conference().round;
    if (engine::Random::value() < chance) player->BreakStiffArm();
}
