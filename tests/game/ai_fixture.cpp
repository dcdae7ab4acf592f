/*
 * Assembles players, balls, passers and coordinators from bare game objects for the AI tests, and
 * paces the physics clock for them. AiTest starts from an empty scene, so a test places just the
 * objects it needs, with BuildPlayer wiring stats, model and AI together by hand. Drive then puts
 * a player under a SteeringDriver, which feeds its targets into PlayerAI and runs ApplyMovement in
 * place of the player's own step. LeagueFieldTest instead loads a complete field scene and sorts
 * the players found there into two lists.
 */
#include "tests/game/ai_fixture.h"

#include <gtest/gtest.h>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/ai/defense.h"
#include "game/ai/offense.h"
#include "game/core/game_manager.h"

using engine::GameObject;
using engine::Vector3;

void SteeringDriver::Start() {
    // The player has started (he was created first); from now on only the driver steers him.
    if (ai) ai->SetEnabled(false);
}

void SteeringDriver::FixedUpdate() {
    if (!ai || !steering) return;
    // Copied again on every driven step because the movement clips moveTarget in place; the
    // driver's own target stays as the test set it.
    ai->moveTarget = moveTarget;
    ai->moveTargetVelocity = moveTargetVelocity;
    ai->lookTarget = lookTarget;
    ai->ApplyMovement();
    ++steps;
}

void AiTest::SetUp() {
    SceneTest::SetUp();
    RegisterScene("AiField", [] {});
    ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
}

void ForcedVelocity::FixedUpdate() {
    auto* rb = GetComponent<engine::Rigidbody>();
    // The callback sees the time before this step is added, so its first call gets 0.
    if (rb && velocity) rb->SetVelocity(velocity(elapsed));
    elapsed += engine::Time::fixedDeltaTime;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

PlayerAI& BuildPlayer(const PlayerSetup& setup) {
    GameObject* body = GameObject::Create(setup.isOffense ? "Offense" + std::to_string(setup.index)
                                                          : "Defense" + std::to_string(setup.index));
    body->tag = "Player";
    body->transform().SetPosition(setup.position);
    auto& rb = body->AddComponent<engine::Rigidbody>();
    if (setup.frozenUpright) {
        rb.SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);
    } else {
        // With its height left free, the body would fall under gravity, so gravity is off instead.
        rb.SetUseGravity(false);
        rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    }
    GameObject* model = GameObject::Create("Model", &body->transform());
    auto& capsule = model->AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.9f);
    // Half the height of 1.9, which puts the capsule's bottom at the body's origin.
    capsule.SetCenter(Vector3(0, 0.95f, 0));
    model->AddComponent<engine::Animator>();

    auto& stats = body->AddComponent<PlayerStats>();
    stats.offense = setup.isOffense;
    stats.speedBoost = setup.speed;
    if (setup.withController) body->AddComponent<PlayerAnimationController>();
    auto& ai = body->AddComponent<PlayerAI>();
    ai.index = setup.index;
    ai.isOffense = setup.isOffense;
    ai.stats = &stats;
    ai.model = &model->transform();
    return ai;
}

PlayerAI& AiTest::AddPlayer(const PlayerSetup& setup) { return BuildPlayer(setup); }

SteeringDriver& AiTest::Drive(PlayerAI& ai, const Vector3& target) {
    auto& driver = ai.gameObject().AddComponent<SteeringDriver>();
    driver.ai = &ai;
    driver.moveTarget = target;
    // A fixed point one yard down the field from where he stands now; it does not travel with him.
    driver.lookTarget = ai.transform().position() + engine::math::kForward;
    return driver;
}

GameObject& AiTest::AddBall(const Vector3& position) {
    GameObject* ball = GameObject::Create("Football");
    ball->tag = "Football";
    ball->transform().SetPosition(position);
    auto& rb = ball->AddComponent<engine::Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetDetectCollisions(false);
    return *ball;
}

GameObject& AiTest::AddQuarterback(const Vector3& position) {
    GameObject* qb = GameObject::Create("QB");
    qb->tag = "QB";
    qb->transform().SetPosition(position);
    return *qb;
}

GameObject& AiTest::AddCoordinators() {
    GameObject* coordinators = GameObject::Create("Coordinators");
    coordinators->AddComponent<Offense>();
    coordinators->AddComponent<Defense>();
    return *coordinators;
}

void AiTest::RunSteps(int n) {
    const float before = engine::Time::fixedTime;
    // The half step absorbs rounding in the summed clock. With steps of 0.02 and n = 3 the limit
    // is 0.05 on: 0.04 is still below it and 0.06 ends the loop.
    const float until = before + (static_cast<float>(n) - 0.5f) * engine::Time::fixedDeltaTime;
    while (engine::Time::fixedTime < until) Step();
}

engine::Animator* AiTest::AnimatorOf(PlayerAI& ai) {
    return ai.model ? ai.model->gameObject().GetComponent<engine::Animator>() : nullptr;
}

void LeagueFieldTest::SetUp() {
    SceneTest::SetUp();
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bruiser})));
    for (GameObject* object : engine::FindObjectsWithTag("Player")) {
        // Tagged objects without a PlayerAI are passed over. The lists follow the order of the tag
        // search, so a position in them is not a player's index.
        if (auto* ai = object->GetComponent<PlayerAI>()) (ai->isOffense ? offense : defense).push_back(ai);
    }
}
