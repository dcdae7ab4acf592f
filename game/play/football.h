#pragma once
// The ball. Every frame it runs the play cycle from the state of the match: it readies the ball
// before the snap, flies and spins it after the throw, notices an incomplete pass or a carrier in
// the end zone, spots a tackled carrier a moment after he goes down, and when a play has ended
// restarts the next one or decides the match. Its contacts turn a touch into a catch, an
// interception, a deflection or an incompletion, and SpotBall ends every play of the player's team.
// Bonus balls carry the same component: they fly, spin and go away after landing.
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/core/game_manager.h"

class Pickupable;

// What the last spot was asked and found, for a record of the match.
struct SpotCall {
    float yardsGained = 0;
    float xYardsGained = 0;
    int downsGained = 0;
    PlayState from = PlayState::Start;  // the state the play was in when it was spotted
    float clock = 0;                    // time left when it was spotted, before any clock it cost
    bool deflected = false;
    // The play itself had stopped the clock before its spot: a pass fell incomplete, or the carrier
    // or the quarterback left the field.
    bool clockStopped = false;
};

// What every ball shares.
struct FootballGlobals {
    // The ball burns (completion streak above 2).
    bool onFire = false;
    // The ball is passing from a receiver to the player in receiver mode; the AI and the contact
    // rules leave it alone meanwhile.
    bool transferringPossession = false;
    // The pass was deflected; cleared by every spot.
    bool tipped = false;
    // Seconds between the end of a play and the next play's set-up.
    float waitTime = 2;
    SpotCall lastSpot;
};

FootballGlobals& FootballStatics();

// The calls the ball makes into the rest of the game, which sits above it. Each is set by the code
// that provides it; while one is unset its call is skipped (and a question reads as "no").
struct FootballLinks {
    // The hand holding the ball, when its parent is a hand: -1 the right, 1 the left, 0 none.
    int (*holdingHandSide)(engine::Transform& parent) = nullptr;
    // The hand that holds the ball forgets the object it touches.
    void (*untouchHoldingHand)(engine::GameObject& ball) = nullptr;
    // The team and slot of an AI player's body; false when the body is no AI player.
    bool (*playerSlot)(engine::GameObject& body, bool& isOffense, int& index) = nullptr;
    // Whether the defender in this slot blitzes on the current call.
    bool (*defenderBlitzes)(int index) = nullptr;
    // The defense's interception decision for this touch (a fresh roll each time).
    bool (*intercept)() = nullptr;
    // The defense rolls its call for the next play.
    void (*newPlayCall)() = nullptr;
    // The opponent's simulated possession starts from this yard line (seen from their side).
    void (*opponentOffenseStarts)(float fieldPosition) = nullptr;
    // Fireworks for a touchdown.
    void (*launchFireworks)() = nullptr;
    // The exhibition's end of game.
    void (*exhibitionGameOver)() = nullptr;
    // Shows the bonus points a league win paid.
    void (*showBonusPoints)(int points) = nullptr;
    // Puts the ball into the player's right hand without a grab gesture.
    void (*ballToRightHand)(engine::GameObject& ball) = nullptr;
};

FootballLinks& FootballLinkage();

class Football : public engine::Component {
public:
    static constexpr float blinkTime = 0.4f;
    static constexpr float RECEIVER_TIME_TO_STOP = 0.25f;
    static constexpr float CATCH_TO_HAND_TIME = 0.12f;
    static constexpr float CATCH_CAPSULE_HEIGHT = 2.5f;
    static constexpr float CATCH_CAPSULE_RADIUS = 0.5f;
    static constexpr float LOOK_ANGLE_CATCH_RESET_THRESHOLD = 65;
    // The sidelines and the far ends of the two end zones.
    static constexpr float SIDELINE_X = 26.663f;
    static constexpr float FIELD_START_Z = -10;
    static constexpr float FIELD_END_Z = 110;

    // Whether `at` lies beyond a sideline or an end line.
    static bool OutOfBounds(const engine::Vector3& at) {
        return std::abs(at.x) > SIDELINE_X || at.z < FIELD_START_Z || at.z > FIELD_END_Z;
    }

    // Where a carrier who went down in bounds at `down` and lies out of bounds at `now` (forward of
    // `down`) left the field: the point his path crossed the sideline, never behind where he went down.
    static engine::Vector3 SidelineSpot(const engine::Vector3& down, const engine::Vector3& now);

    // Scene settings. The match ball needs isBonusBall false.
    bool isBonusBall = true;
    // Set on a drill's field: a match that ends there leads to this scene, not on through the
    // career (the award ceremony or the locker room by the round).
    std::string drillEndScene;
    engine::Ref<engine::ParticleSystem> fire;
    engine::Ref<engine::GameObject> fireModel;
    engine::Ref<engine::GameObject> model;
    engine::Ref<engine::GameObject> normalTrail;
    engine::Ref<engine::GameObject> receiverModeTrail;
    std::vector<engine::AudioClipPtr> throwSounds;
    std::vector<engine::AudioClipPtr> onFireThrowSounds;
    std::vector<engine::AudioClipPtr> fireLoopSounds;
    engine::AudioClipPtr receiverTeleportClip;
    engine::Ref<engine::AudioSource> igniteAugioSource;
    engine::Ref<engine::AudioSource> fireAudioSource;
    engine::Ref<engine::AudioSource> firstImpactAudioSource;
    engine::Ref<engine::AudioSource> impactAudioSource;
    engine::Ref<engine::AudioSource> catchAudioSource;
    bool hideWhileCaught = false;

    // Tells the AI players to stop.
    bool freezePlayers = false;
    // Bonus balls: gold rings passed, and whether it scored.
    int goldRingsHit = 0;
    bool complete = false;

    bool isBurning = false;
    bool restarting = false;
    bool thrown = false;
    bool markedForDestruction = false;
    bool landed = false;
    // -1 when last held in the right hand, 1 in the left.
    int spinDir = -1;
    // Turns per second.
    float spinSpeed = 0;
    bool modelsHidden = false;
    bool spotting = false;
    // Where the carrier went down.
    engine::Vector3 spot{0, 0, 0};

    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<Pickupable> pickupable;
    engine::Ref<engine::Animator> teleportAnim;
    engine::Ref<engine::CapsuleCollider> catchCapsule;
    engine::Ref<engine::Transform> qbTransform;

    // Ends a play of the player's team: moves the ball, counts the down, scores, and raises the
    // play-stop notifications. downsGained is 1 for a normal play and 4 for a change of possession.
    static void SpotBall(float yardsGained, float xYardsGained, int downsGained);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void RevealModels();
    void HideModels();
    void RemoveCatchCapsule();
    // Places the ball at `point`, stops it simulating and makes it travel with `body`.
    void AttachTo(engine::GameObject& body, const engine::Vector3& point);

    // Headset blinks of the field-goal toggle, on unscaled time.
    engine::Routine BlinkOut();
    engine::Routine BlinkIn();

    // The player takes over a receiver. Each transition is a routine that freezes or slows game time
    // while it waits on real time, blinks the view and swaps the player's body (`qbRb`, found by
    // `qb`, his head or hit box) with the receiver's; it always hands the time scale back at 1.
    // While one runs (`transferringPossession`) a second catcher or receiver transition is refused.
    // An AI receiver holds a caught ball: the player carries it on from his place.
    void TransitionToCatcher(engine::Rigidbody& receivingPlayerRb, engine::Transform& qb, engine::Rigidbody& qbRb);
    // The pass is in the air: the player moves into its receiver to catch it himself.
    void TransitionToReceiver(engine::Rigidbody& receivingPlayerRb, engine::Transform& qb, engine::Rigidbody& qbRb);
    // The player grabbed the flying ball: the catch counts unless his head is out of bounds.
    void TransitionToCaught();

private:
    void UpdateStart();
    void UpdateThrown();
    void UpdateCaught();
    void UpdateEnd();
    void UpdateBonusBall();
    void Ignite();
    void PutOut();
    void FlyAndSpin(bool followVelocity);
    void StartFlight();
    void GameOverRoutine();
    void PlayFirstImpact();
    // The pass hits the ground: the down is spent, or a missed field-goal try hands the ball over.
    void FallIncomplete();
    void ContactThrown(const engine::Collision& collision);
    void ContactBonusBall(const engine::Collision& collision);
    void LandBonusBall();

    engine::Routine DelaySpot();
    engine::Routine RestartPlay();
    engine::Routine BonusTime();
    engine::Routine FirstOpponent();

    // Catch transitions (catch_transitions.cpp).
    engine::Routine CatcherTransition(engine::Ref<engine::Rigidbody> receiver, engine::Ref<engine::Transform> qb,
                                      engine::Ref<engine::Rigidbody> qbRb);
    engine::Routine ReceiverTransition(engine::Ref<engine::Rigidbody> receiver, engine::Ref<engine::Transform> qb,
                                       engine::Ref<engine::Rigidbody> qbRb);
    engine::Routine CaughtTransition();
    engine::Routine SlowToStop();
    void SwapBodies(engine::Rigidbody* receiver, const engine::Transform* qb, engine::Rigidbody* qbRb,
                    const engine::Vector3& receiverAt);
    void FaceTheBall(const engine::Rigidbody& qbRb, const engine::Vector3& receiverAt);
    void AddCatchCapsule();
    void SetTeleport(bool teleport);
    void PlayTeleportSound();
    bool CaughtOutOfBounds() const;

    // The player's catch hid both trails; the next play's restart shows the normal one again.
    bool trailsHiddenByCatch_ = false;
};
