#pragma once
// A computer-controlled football player on either team. Every physics step the role logic picks
// where to go (moveTarget), how fast that target itself moves (moveTargetVelocity) and where to
// face (lookTarget); ApplyMovement then turns the body, keeps the target on the field and changes
// the body's velocity within the player's speed attributes.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "game/ai/space_time.h"

namespace engine {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace engine

class PlayerAnimationController;
struct Assignment;
struct BlockAssignment;
class PlayerStats;
struct PlayerPace;

struct PlayerAIGlobals {
    static constexpr int OFFENSE_PLAYERS = 10;

    // Per offensive index, whether that player moved in his last step on his feet. The snap is
    // allowed only while at most one is set.
    std::array<bool, OFFENSE_PLAYERS> inMotion{};

    int MovingCount() const;
};

PlayerAIGlobals& PlayerAIStatics();

class PlayerAI : public engine::Component {
public:
    // Scene values.
    // Slot in the team: offense 0 to 9, defense 0 to 10.
    int index = 0;
    bool isOffense = true;
    engine::Ref<PlayerStats> stats;
    std::vector<std::shared_ptr<const engine::AudioClip>> blockSounds;
    engine::Ref<engine::AudioSource> tackleAudioSource;
    // The visual model; its colliders are the body's colliders.
    engine::Ref<engine::Transform> model;
    engine::PhysicMaterial noFric{0, 0, 0, engine::PhysicMaterialCombine::Minimum,
                                  engine::PhysicMaterialCombine::Average};
    engine::PhysicMaterial fric{};
    float lookSpeed = 12.5f;
    float collisionSoundThreshold = 5;
    float tackleHeight = 0.125f;
    float tackleForce = 500;
    float tackleAngularForce = 1000;
    float getUpTime = 2;

    // Play state.
    int routeIndex = 0;
    float getUpTimer = 0;
    float immunity = 0;
    // Where the player stood at the snap; route waypoints are offsets from it.
    engine::Vector3 routeStart{0.0f};
    bool tackled = false;

    // Taken at start.
    engine::Ref<engine::Transform> football;
    engine::Ref<engine::Rigidbody> footballRb;
    // The human player's hit box and his movement body.
    engine::Ref<engine::Transform> qb;
    engine::Ref<engine::Rigidbody> qbRb;
    std::vector<engine::Ref<engine::Transform>> opponents;
    std::vector<engine::Ref<engine::Transform>> teammates;

    // Ball-carrier progress watch.
    float prevZ = 0;
    float timeSinceProgress = 0;
    // The ball is within reach for a handoff.
    bool handoff = false;

    // The steering inputs.
    engine::Vector3 moveTarget{0.0f};
    engine::Vector3 lookTarget{0.0f};
    engine::Vector3 moveTargetVelocity{0.0f};
    // Optional marker shown at the move target.
    engine::Ref<engine::Transform> moveTargetIndicator;

    engine::Ref<engine::Rigidbody> rb;
    // May be absent.
    engine::Ref<PlayerAnimationController> pac;
    std::vector<engine::Ref<engine::Collider>> colliders;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Contact.
    // Whether the offensive player in this slot may shove or be shoved now: a route runner neither
    // blocks nor is blocked while the ball has not been caught.
    static bool CanShove(int playerIndex);
    // The shoving hand's stiff arm is broken: this defender tackles the player.
    void BreakStiffArm();
    // This player holds the ball.
    bool IsCarrier() const;

    // Locomotion.
    // One physics step of turning, field limits and velocity change.
    void ApplyMovement();
    // The velocity change only.
    void Move();
    // Seconds to reach moveTarget at the current closing rate; infinity when not closing.
    float ETA() const;
    float ETA(const engine::Vector3& pos, const engine::Vector3& velocity) const;
    // Physics steps until this player meets target at the current closing rate, or -1.
    float TimeTillCollision(const engine::Transform& target) const;
    // Where this player, carrying the ball, should run to avoid one tackler.
    engine::Vector3 Angle(const engine::Transform& tackler) const;
    // The ball carrier's running target against all opponents.
    engine::Vector3 BestAngle();
    // This player stands in front of target, as target faces.
    bool IsInFrontOf(const engine::Transform& target) const;
    // Behind the ball spot and within 6 yards of it across the field.
    bool IsInTacklBox() const;

    // Role queries.
    engine::Vector3 CalculateLead(const engine::Transform* target, const engine::Vector3& fallback) const;
    // Where this player, running at his top speed, meets a target that keeps its velocity.
    engine::Vector3 CalculateLead(const engine::Vector3& targetPos, const engine::Vector3& velocity,
                                  const engine::Vector3& fallback) const;
    // The point to cover a receiver from, or fallback when the cover would end up behind him.
    engine::Vector3 CalculateCoverageLead(const engine::Transform& target, const engine::Vector3& fallback) const;
    // Where this player is once at full speed in targetVel's direction, and when.
    SpaceTime CoverSpaceTime(const engine::Vector3& targetVel) const;
    // The opponent nearest to position (the first in list order on a tie); null without opponents.
    engine::Transform* ClosestOpponent(const engine::Vector3& position) const;
    // A teammate with a lower index stands less than a yard from position.
    bool TeammateInSpot(const engine::Vector3& position) const;

    // The attributes through stats; a player without stats neither accelerates nor brakes.
    float maxSpeed() const;
    float acceleration() const;
    float deceleration() const;
    // All three at once.
    PlayerPace pace() const;
    // The body's position and velocity (zero without a body).
    engine::Vector3 position() const;
    engine::Vector3 velocity() const;

private:
    // The middle of the end zone each team runs the ball into.
    static constexpr float OFFENSE_END_ZONE_Z = 105;
    static constexpr float DEFENSE_END_ZONE_Z = -5;

    // Contact rules (player_contact.cpp).
    void MeetPlayer(PlayerAI& other, const engine::Collision& collision);
    void TackleHuman();
    void Shove(PlayerAI& other, const engine::Collision& collision);
    // Down on the ground: no steering until he gets up, and his colliders grip.
    void KnockDown();
    // Knocked down and falling over.
    void KnockDownAndFall();
    // The tackler's own motion: the dive or lunge animation, and the body free to topple.
    void TacklingMotion();
    void ReleaseConstraints();
    void PlayTackleSound();

    // The run after the catch and every later state (ball_carrier.cpp).
    void StepAfterCatch(const engine::Vector3& pos, const engine::Vector3& sv);
    void StepCaught(const engine::Vector3& pos, const engine::Vector3& sv);
    void StepAfterPlay(const engine::Vector3& pos);
    void CarryBall(const engine::Vector3& pos, const engine::Vector3& sv);
    void BlockForCarrier(const engine::Vector3& pos, const engine::Vector3& carrier,
                         const engine::Vector3& carrierVelocity);
    void Pursue(const engine::Vector3& pos, const engine::Vector3& carrier, const engine::Vector3& carrierVelocity);
    void TackleDive(const engine::Vector3& target);

    void GetUp();
    void SetColliderMaterial(const engine::PhysicMaterial& material);
    engine::Vector3 LiningUpSpot(const Assignment& assignment) const;
    void LineUp(const engine::Vector3& pos);
    void OffenseAfterSnap(const engine::Vector3& pos);
    void RunRoute(const engine::Vector3& pos, const Assignment& assignment);
    void TakePasserBody();
    // The defense coordinator has this player in his slot.
    bool KnownToDefense() const;
    const BlockAssignment* OwnBlockAssignment() const;
    // His responsibility, or the nearest opponent when that one cannot close on the point.
    const engine::Transform* BlockTarget(const engine::Vector3& protectedPoint) const;
    void Block(const engine::Vector3& pos);
    void DefenseAfterSnap(const engine::Vector3& pos);
    void Rush(const engine::Vector3& pos, int gap);
    void CoverMan(const engine::Vector3& pos, const engine::Transform* man);
    void CoverZone(const engine::Vector3& pos, const std::vector<engine::Ref<engine::Transform>>& zone);
    void CoverZoneReceiver(const engine::Vector3& pos, const engine::Transform& receiver);
    // Raised to linebacker depth inside the tackle box.
    void HoldTackleBoxDepth(engine::Vector3& target) const;
    // He would reach the point, with a quarter yard to spare, before the ball does.
    bool ArrivesEarly(const engine::Vector3& point, const engine::Vector3& pos, const engine::Vector3& sv,
                      const engine::Vector3& ballGround, const engine::Vector3& ballGroundVelocity) const;
    // Runs to the point to catch the ball there, turning to face it once it is close.
    void PlayTheBall(const engine::Vector3& point, const engine::Vector3& pos, const engine::Vector3& sv);
    void OffenseInTheAir(const engine::Vector3& pos, const engine::Vector3& sv);
    void DefenseInTheAir(const engine::Vector3& pos, const engine::Vector3& sv);

    // The model's animator, driven directly when there is no animation controller.
    engine::Ref<engine::Animator> animator_;
    // The teammates' AI components, so lookups by index need no search.
    std::vector<engine::Ref<PlayerAI>> teammateAIs_;
};
