#pragma once
// One of the player's hands. It keeps what it touches and holds, makes the nearest touchable
// object glow, turns the trigger into grabbing and letting go, snaps the ball, hands out bonus
// balls, shoves defenders, cycles the catch scheme and drives its controller's vibration. The
// concrete hand of the headset's controllers is HandSteamVR.
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "game/core/notification.h"

class Hand;

// What both hands share.
struct HandGlobals {
    // The right hand, registered when it is created.
    engine::Ref<Hand> RightHand;
    // Vibration both hands run down; AI contacts and stiff-arm breaks set it.
    float rumbleTime = 0;
    // The face buttons: held this frame, and went down this frame.
    bool leftButtonOneDown = false;
    bool leftButtonTwoDown = false;
    bool rightButtonOneDown = false;
    bool rightButtonTwoDown = false;
    bool leftButtonOnePressed = false;
    bool leftButtonTwoPressed = false;
    bool rightButtonOnePressed = false;
    bool rightButtonTwoPressed = false;
    // Each thumbstick as (x, 0, y).
    engine::Vector3 inputDirectionLeft{0, 0, 0};
    engine::Vector3 inputDirectionRight{0, 0, 0};
    // Why the last try to snap was refused, in the player's words, and when (game time); empty
    // once a snap is taken.
    std::string snapRefusal;
    float snapRefusedAt = 0;
    // Game time of the last play change (the field-goal toggle sets it too).
    float lastPlayChange = 0;
    // Raised after the player switches the catch scheme; the save game holds the new one.
    Notification catchSchemeChanged;
    // The pre-snap settle time has passed.
    bool finishedStartup = false;
    // The player stands where a snap is allowed; the quarterback's hit box writes it every frame.
    bool InPocket = false;

    // Both thumbsticks together, normalised; zero when both are centred.
    engine::Vector3 InputDirection() const;
};

HandGlobals& HandStatics();

class Hand : public engine::Component {
public:
    static constexpr float STARTUP_TIME = 0.25f;
    static constexpr float SNAP_FEEDBACK_TIME = 0.25f;
    static constexpr float SHOVE_FEEDBACK_TIME = 0.5f;
    static constexpr float SHOVE_IMPULSE = 300;
    static constexpr float STIFF_ARM_BREAK_CHANCE = 0.25f;
    static constexpr float STIFF_ARM_BREAK_CHANCE_PER_ROUND = 0.05f;

    // Scene settings.
    engine::Ref<engine::GameObject> mouth;
    engine::Ref<engine::Animator> puntController;
    // Prefab of a bonus ball.
    std::string bonusFootball;
    bool isRight = true;
    engine::Ref<engine::AudioSource> highlightSound;
    engine::Ref<engine::GameObject> neutralHand;
    engine::Ref<engine::GameObject> hoverHand;
    bool overrideModel = true;
    float playChangeInterval = 0.5f;

    engine::Ref<engine::GameObject> closestTouched;
    engine::Ref<engine::GameObject> heldObject;
    float feedbackTimer = 0;
    engine::Ref<engine::GameObject> football;
    engine::Ref<engine::GameObject> arcadeSnapBall;
    engine::Ref<engine::SphereCollider> sc;
    std::string activeSceneName;
    float startupTime = 0;

    explicit Hand(bool right = true) : isRight(right) {}

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override { OnTriggerStay(other); }
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // Reads the controller; true when there was input this frame.
    virtual bool ProcessControllerInput() { return false; }
    virtual void Rumble() {}

    // The trigger went down: operate, snap, re-grab or take what is at hand.
    void Interact();
    // The trigger went up: let go of what this hand holds, except a caught ball.
    void Disengage();
    void Highlight(engine::GameObject& target, bool toggle);
    void Untouch();
    // Puts the ball into this hand without a grab gesture.
    void BallToHand(engine::GameObject& ball);
    void Show();
    void Hide();

protected:
    bool InFieldScene() const;

private:
    void UpdateStartup();
    void UpdateTouchSphere();
    void CycleCatchScheme();
    void ChargeKicks();
    void Touch(engine::GameObject& other);
    void Shove(engine::GameObject& defender, engine::Rigidbody& body);
    bool BallCarriedByAiPlayer() const;
    // The snapped ball, or a caught one no AI player carries: the hand may take it.
    bool BallLoose() const;
    // Puts out the nearest touched object's glow and hands it over.
    engine::GameObject* TakeTouched();
    // What the trigger takes in a field scene, and whether it is processed.
    engine::GameObject* ChooseOnField(bool& process);
    engine::GameObject* SpawnBonusBall();
    engine::Vector3 TouchCentre() const;
};
