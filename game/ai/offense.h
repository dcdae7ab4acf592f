#pragma once
// The coordinator of the player's computer-controlled team. It answers what a single player cannot:
// which defender each blocker takes, which receiver plays a thrown ball, where and when he catches
// it, and when the human is moved into that receiver's body.
#include <array>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "game/ai/space_time.h"

class Offense;

// One offensive player and the defender he blocks (none when he is not blocking).
struct BlockAssignment {
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> responsibility;
};

struct OffenseRecord {
    static constexpr int OFFENSE_PLAYERS = 10;
    static constexpr int DEFENSE_PLAYERS = 11;

    // The defense's players by defensive index.
    std::array<engine::Ref<engine::Transform>, DEFENSE_PLAYERS> defenders;
    // By offensive index.
    std::array<BlockAssignment, OFFENSE_PLAYERS> assignments;
    engine::Ref<engine::Transform> football;
    // The human player's hit box.
    engine::Ref<engine::Transform> qb;
    // The receiver chosen for the current pass; kept until the next throw.
    engine::Ref<engine::Transform> catcher;
    // The catcher's catch point; its time is his margin (at or below zero: he is there in time).
    SpaceTime catchST;
    // Set once a pass has had a catcher: before that there is no catch point.
    bool hasCatchPoint = false;
    // First and last point of the current pass at catching height or lower, on the ground plane,
    // with their times from the moment they were computed.
    std::array<SpaceTime, 2> catchableZone;
    // The first offense created (the one whose marker the receiver swap shows).
    engine::Ref<Offense> _instance;
};

OffenseRecord& OffenseGlobals();

// How a player moves, as the interception estimates see him.
struct Mover {
    engine::Vector3 position{0.0f};
    engine::Vector3 velocity{0.0f};
    float acceleration = 0;
    float deceleration = 0;
    float maxSpeed = 0;
};

// The velocity of body's rigidbody; zero when it has none.
engine::Vector3 BodyVelocity(const engine::Transform& body);

class Offense : public engine::Component {
public:
    // A pass must stay in the air at least this long for the receiver swap.
    static constexpr float MIN_BALL_IN_AIR_FOR_SWAP = 1.0f;
    // Seconds between the throw and the swap.
    static constexpr float DELAY_FOR__RECEIVER_SWAP = 0.5f;
    // The ball is catchable at or below this height on its way down.
    static constexpr float CATCH_HEIGHT = 1.4f;

    // Marks the catch area for the human receiver; may be absent.
    engine::Ref<engine::GameObject> catchAreaDisplay;

    void Start() override;
    // The catch point while a pass is in the air, then the blocking matches.
    void Update() override;

    // The throw is released: picks the catcher and his catch point, and starts the receiver swap
    // when the pass hangs long enough and the player catches himself.
    static void DetermineTarget();
    // Fills catchableZone from the ball's current position and velocity.
    static void GetCatchableZone();

    // Seconds until the defender closes on a target moving at targetVel, from his closing rate over
    // one physics step; infinite when there is no defender or he is not closing.
    static float InterceptTime(const engine::Transform* defender, const engine::Vector3& target,
                               const engine::Vector3& targetVel);
    // The best point of the stretch sp0..sp1 for this player, with his time margin there.
    static SpaceTime EstimateIntercept(const engine::Transform& player, const SpaceTime& sp0, const SpaceTime& sp1);
    static SpaceTime EstimateIntercept(const Mover& player, const SpaceTime& sp0, const SpaceTime& sp1);
    // Seconds the player needs to reach the point from his current motion.
    static float TimeToPoint(const engine::Transform& player, const engine::Vector3& point);
    static float TimeToPoint(const Mover& player, const engine::Vector3& point);
    // The larger root of a t² + b t + c = 0.
    static float QuadraticRootMax(float a, float b, float c);

    // The instance's catch-area marker, for the receiver-mode steering.
    static bool CatchAreaActive();
    // Where the marker stands while it is shown; zero otherwise.
    static engine::Vector3 CatchAreaPosition();

    // The player's motion: body velocity and speed attributes.
    static Mover MoverOf(const engine::Transform& player);

private:
    engine::Routine DelayedReceiverSwap();

    // A defender and how soon he can reach the protected point.
    struct Threat {
        engine::Transform* defender = nullptr;
        float time = 0;
    };
};
