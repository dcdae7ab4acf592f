#pragma once
// AI player tests: a headless runtime with an empty field scene, and players built the way the
// field scenes build them (a body with frozen height and rotation, a model with a capsule).
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/player_ai.h"
#include "game/ai/player_animation_controller.h"
#include "game/core/player_stats.h"
#include "tests/support/scene_fixture.h"

struct PlayerSetup {
    bool isOffense = true;
    int index = 0;
    engine::Vector3 position{0.0f};
    // maxSpeed = 6.4 + speed / 4 (acceleration the same, deceleration maxSpeed / 0.3).
    float speed = 0;
    bool withController = false;
    // The body is held at its height and upright, as on the field.
    bool frozenUpright = true;
};

// Stands in for the role logic: writes the steering inputs and runs the locomotion every physics
// step, so a test can steer a player directly. The player's own step is switched off meanwhile.
class SteeringDriver : public engine::Component {
public:
    PlayerAI* ai = nullptr;
    engine::Vector3 moveTarget{0.0f};
    engine::Vector3 moveTargetVelocity{0.0f};
    engine::Vector3 lookTarget{0.0f};
    bool steering = true;
    int steps = 0;

    void Start() override;
    void FixedUpdate() override;
};

// Builds a player the way the field scenes do.
PlayerAI& BuildPlayer(const PlayerSetup& setup);

// Sets the body's velocity after the player's own step, so a test decides how he runs while his
// contact rules and the rest of his step stay his own.
class ForcedVelocity : public engine::Component {
public:
    std::function<engine::Vector3(float elapsed)> velocity;
    float elapsed = 0;

    void FixedUpdate() override;
};

void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected, float tolerance = 1e-3f);

class AiTest : public testing_support::SceneTest {
protected:
    void SetUp() override;

    PlayerAI& AddPlayer(const PlayerSetup& setup);
    // Puts the player under a driver that steers him towards target from the next physics step on.
    SteeringDriver& Drive(PlayerAI& ai, const engine::Vector3& target);
    engine::GameObject& AddBall(const engine::Vector3& position);
    engine::GameObject& AddQuarterback(const engine::Vector3& position);
    // The offense and defense coordinators; they find the players when they start.
    engine::GameObject& AddCoordinators();
    // Keeps a player where he is: his own step no longer runs.
    static void Hold(PlayerAI& ai) { ai.SetEnabled(false); }

    // Runs whole frames until at least n more physics steps have run.
    void RunSteps(int n);
    static engine::Rigidbody& Body(PlayerAI& ai) { return *ai.rb; }
    static engine::Animator* AnimatorOf(PlayerAI& ai);
};

// The home league field, both teams lined up as it builds them.
class LeagueFieldTest : public testing_support::SceneTest {
protected:
    void SetUp() override;

    std::vector<PlayerAI*> offense, defense;
};
