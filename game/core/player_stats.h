#pragma once
// Per-player attributes set in the scene, from which the AI players and the player's own mover
// derive speed, acceleration, mass and push force. Defenders grow with the round, the offense
// while the ball burns.
#include "engine/core/component.h"

struct PlayerStatsHooksRecord {
    // The ball owns its burning flag and answers through this; unset reads as not burning.
    bool (*ballOnFire)() = nullptr;
};

PlayerStatsHooksRecord& PlayerStatsHooks();

// A player's top speed and how fast he gains and sheds it (yards per second, per second squared).
struct PlayerPace {
    float maxSpeed = 0;
    float acceleration = 0;
    float deceleration = 0;
};

class PlayerStats : public engine::Component {
public:
    bool offense = false;
    int strength = 0;
    int size = 0;
    int speed = 0;
    // Changed at run time only by the player's mover in receiver mode.
    float speedBoost = 0;

    int scale() const;
    float pushForce() const;
    float mass() const;
    float maxSpeed() const;
    float acceleration() const { return maxSpeed(); }
    float deceleration() const { return maxSpeed() / 0.3f; }
    // The three above from one reading of the scale, for the callers that need them all each step.
    PlayerPace pace() const {
        const float top = maxSpeed();
        return {top, top, top / 0.3f};
    }
    float tackleDist() const { return 1.5f; }
};
