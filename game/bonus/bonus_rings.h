#pragma once
// The bonus round's targets: rings floating in front of the passer, a gold ring that slides across
// the field after a bonus touchdown, and bonus receivers that run for the end zone. Hits count as
// completions, score and bring further receivers. Also the practice field's ring statistics, the
// round-bonus panel's trigger, and the testing launcher.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"
#include "game/core/notification.h"

class Football;

// What the bonus round has scored so far, for whoever reports a match.
struct BonusRoundTally {
    int ringsHit = 0;
    int goldRingsHit = 0;
    int receiversSpawned = 0;
    int receiversCaught = 0;
};

BonusRoundTally& BonusTally();

// A ring: a hit spins it for `resetTime`, then it moves elsewhere in its area around the ball spot.
class BonusRing : public engine::Component {
public:
    float xOffset = 0, yOffset = 3.5f, zOffset = 15;
    float xRange = 15, yRange = 2, zRange = 10;
    float resetTime = 1;
    std::string reciever;
    std::string plusOnePrefab;
    std::string plusTwoPrefab;
    // 0: normal, 1: hot streak; shown as the renderer's second material.
    std::vector<engine::MaterialPtr> materials;
    engine::Ref<engine::Renderer> ringMesh;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    float resetTimer() const { return resetTimer_; }

private:
    void Move();
    void ShowStreakMaterial(bool hot);

    float resetTimer_ = 0;
    int prevStreak_ = 0;
};

struct BonusRingGoldGlobals {
    // A caught bonus receiver reached the end zone: the gold ring shows up.
    Notification OnBonusTD;
};

BonusRingGoldGlobals& BonusRingGoldStatics();

// The gold ring: after a bonus touchdown it enters from one side and bounces between the sidelines
// of its lane until a ball passes through it.
class BonusRingGold : public engine::Component {
public:
    static constexpr float xPos = 9;
    static constexpr float speed = 6;
    static constexpr float yOffset = 2, yRange = 1, zOffset = 6, zRange = 3;
    static constexpr float resetTime = 1;

    std::string reciever;
    std::string plusFivePrefab;
    engine::Ref<engine::GameObject> gold;

    static void TriggerTD();

    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void NewPosition();
    int dir() const { return dir_; }

private:
    int dir_ = 1;
    float resetTimer_ = 0;
    bool listening_ = false;
};

// A bonus receiver: runs for the end zone; a ball that reaches him scores 7 and he sprints home.
class BonusPlayer : public engine::Component {
public:
    float xRange = 4;
    float runForce = 35;
    float maxSpeed = 9;
    std::string plusSevenPrefab;

    bool caught() const { return caught_; }

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<engine::AudioSource> sound_;
    bool caught_ = false;
    bool markedForDestruction_ = false;
};

struct RingCounterGlobals {
    int ringsHit = 0;
    int highestStreak = 0;
    float highestHPM = 0;
};

RingCounterGlobals& RingCounterStatics();

// The practice field's board: rings hit, the best streak, and hits per minute once enough rings
// have been hit for the figure to mean something.
class RingCounter : public engine::Component {
public:
    engine::Ref<engine::TextLabel> ringsHitCounter;
    engine::Ref<engine::TextLabel> streakCounter;
    engine::Ref<engine::TextLabel> hitsPerMinuteCounter;
    engine::Ref<engine::TextLabel> highestHPMDisplay;
    float hitsPerMinuteUpdateInterval = 1;
    int hitsPerMinuteMinThrows = 15;

    void Start() override;
    void Update() override;

private:
    float firstThrowTime_ = -1;
    float nextHPMUpdate_ = 0;
};

struct BonusPointPopupGlobals {
    int points = 0;
};

BonusPointPopupGlobals& BonusPointPopupStatics();

// Shows the round bonus a win paid, on a panel made at its own place.
class BonusPointPopup : public engine::Component {
public:
    std::string popupPrefab;

    static void Popup(int value);

    void Awake() override;
    void Update() override;
};

// For testing: "Fire1" and "Fire2" send a ball off the launch point along its up axis.
class BallLauncher : public engine::Component {
public:
    std::string projectile1;
    std::string projectile2;
    engine::Ref<engine::Transform> launcher;
    float launchforce = 550;
    engine::Ref<engine::Animator> anim;

    void Update() override;

private:
    void Launch(const std::string& projectile);
};
