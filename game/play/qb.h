#pragma once
// The player's rig: the tracking space the headset and hands move in (QB), and the physics body the
// thumbsticks drive over the field (QB_MoveTarget). Before the snap both wait behind the ball;
// during a play the tracking space follows the body.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite.h"
#include "game/core/player_stats.h"

struct QBGlobals {
    // The origin the throw tracking measures hand motion in.
    engine::Ref<engine::Transform> playArea;
    // The player is down: the body and the rig stay put until the next pre-snap frame.
    bool tackled = false;
    bool heightChanged = false;
    float lastHeightAdjustment = 0;
    // Extra yaw of the rig, set by the catch transitions.
    float lookAngle = 0;
};
QBGlobals& QBStatics();

struct QBMoveTargetGlobals {
    bool isReceiver = false;
    float timeAtIncreasedSpeed = 0;

    bool IsReceiver() const { return isReceiver; }
    // Entering receiver mode restarts the fading speed bonus.
    void SetIsReceiver(bool receiver);
};
QBMoveTargetGlobals& QBMoveTargetStatics();

// What the rig asks of the rest of the game; each is set by the code that provides it.
struct QBLinks {
    // Both thumbsticks as one normalised direction (x, 0, y); unset reads as centred.
    engine::Vector3 (*inputDirection)() = nullptr;
    // Where the catch area of the pass in the air is; false while the offense shows none.
    bool (*catchArea)(engine::Vector3& position) = nullptr;
};
QBLinks& QBLinkage();

class QB : public engine::Component {
public:
    static constexpr float SNAP_DISTANCE = 3;
    static constexpr float FIELD_GOAL_DISTANCE = 10;

    engine::Ref<engine::Transform> awardMarker;
    engine::Ref<engine::Transform> moveTarget;
    engine::Ref<engine::Transform> cameraRig;
    std::string activeScene;
    engine::Vector3 nonFlippedEulers{0, 0, 0};

    void Start() override;
    void Update() override;

    // How far behind the ball the player waits before the snap.
    static float DistanceBehindBall();
};

class QB_MoveTarget : public engine::Component {
public:
    static constexpr float MIN_X = -28, MAX_X = 28, MIN_Z = -11, MAX_Z = 111;
    static constexpr float LIMIT_INSET = 0.1f;

    bool runningEnabled = true;
    engine::Ref<QB> qbScript;
    engine::Ref<engine::Image> vignetteL, vignetteR;
    engine::Ref<PlayerStats> stats;
    float receiverSpeedIncrease = 12;
    float timeTilNormalSpeed = 4;
    engine::Vector3 moveTarget{0, 0, 0};
    engine::Vector3 moveTargetVelocity{0, 0, 0};
    float vignetteIntensityMin = 0;
    float vignetteIntensityMax = 0.5f;
    float vignetteLerpSpeed = 2;
    float startY = 0;
    int baseSpeed = 0;
    engine::Ref<engine::AudioSource> runAudio;
    engine::Ref<engine::Rigidbody> rb;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    void Move();
    float ETA() const;
    // Keeps a target inside the field's outer limits along the line from `from` to it.
    static engine::Vector3 LimitToField(const engine::Vector3& from, engine::Vector3 target);

private:
    void UpdateSpeedBonus();
    void Steer();
    void UpdateFeedback();
};
