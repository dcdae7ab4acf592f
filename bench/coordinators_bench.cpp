// Frame cost of the two coordinators with full teams: the offense's catch estimate and blocking
// matches during a pass, the defense's wide count and zones; and the catcher's choice at a throw.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/defense.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/core/player_stats.h"
#include "game/plays/playbook.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Two teams lined up at the 30, the ball in the air, the coordinators started.
struct Field {
    // Declared first and so destroyed last: the folder outlasts the engine and the physics world.
    testing_support::TempDir data;
    engine::Engine engine;
    engine::PhysicsWorld world{engine};
    Offense* offense = nullptr;
    Defense* defense = nullptr;
    GameObject* ball = nullptr;

    Field() {
        // The final 1 overwrites a value already in the environment, so the benchmark uses its own
        // temporary folder.
        setenv("GRIDIRON_DATA_DIR", data.path().c_str(), 1);
        ResetGlobalsForTesting();
        for (int i = 0; i < 21; ++i) {
            const bool isOffense = i < 10;
            // Each team counts from zero: bodies 0 to 9 are offense 0 to 9, and bodies 10 to 20
            // are defense 0 to 10.
            const int index = isOffense ? i : i - 10;
            GameObject* body = GameObject::Create("Player" + std::to_string(i));
            body->tag = "Player";
            // Offense 0 to 6 stand 1.5 apart from -4.5 to 4.5, and 7, 8 and 9 at -20, -5 and 10.
            // The defenders stand 2 apart from -10 to 10, staggered over depths 33, 34 and 35.
            const float x =
                isOffense ? (index < 7 ? -4.5f + 1.5f * index : -20.0f + 15.0f * (index - 7)) : -10.0f + 2.0f * index;
            body->transform().SetPosition({x, 0, isOffense ? 29.0f : 33.0f + index % 3});
            auto& rb = body->AddComponent<engine::Rigidbody>();
            rb.SetConstraints(engine::RigidbodyConstraints::FreezePositionY |
                              engine::RigidbodyConstraints::FreezeRotation);
            rb.SetVelocity({0.5f * (index % 3 - 1), 0, isOffense ? 5.0f : -3.0f});
            body->AddComponent<engine::CapsuleCollider>().SetRadius(0.4f);
            auto& stats = body->AddComponent<PlayerStats>();
            stats.offense = isOffense;
            auto& ai = body->AddComponent<PlayerAI>();
            ai.index = index;
            ai.isOffense = isOffense;
            ai.stats = &stats;
            ai.SetEnabled(false);  // only the coordinators are measured
        }
        for (int i = 0; i < 10; ++i) {
            // Indices 1 to 5 block; 0 and 6 to 9 run routes.
            Playbook().GetAssignment(i).type = i == 0 || i >= 6 ? AssignmentType::Route : AssignmentType::Block;
        }
        ball = GameObject::Create("Football");
        ball->tag = "Football";
        ball->transform().SetPosition({0, 2, 25});
        ball->AddComponent<engine::Rigidbody>().SetUseGravity(false);
        GameObject* qb = GameObject::Create("QB");
        qb->tag = "QB";
        qb->transform().SetPosition({0, 0, 25});
        offense = &GameObject::Create("Offense")->AddComponent<Offense>();
        defense = &GameObject::Create("Defense")->AddComponent<Defense>();
        // Runs before the roles, the ball's velocity and the play state are set below, so the
        // benchmarks begin from exactly those values and not from what a frame made of them.
        engine.Step();
        for (int i = 4; i <= 10; ++i) DefenseGlobals().assignments[static_cast<size_t>(i)].role = DefenderRole::Zone;
        ball->GetComponent<engine::Rigidbody>()->SetVelocity({2, 8, 15});
        GameManager().state = PlayState::Thrown;
        GameManager().saveGame.playCatch = false;  // no swap routines pile up
        // Comes after the state and velocity are set, so the target is chosen for a ball already
        // in flight.
        Offense::DetermineTarget();
    }
    // This body runs before the members are destroyed, so the globals are reset while the engine
    // and its objects still exist.
    ~Field() { ResetGlobalsForTesting(); }
};

// Calls the two Update methods directly instead of stepping the engine, so no physics step moves
// the ball or the players and the iterations keep working on the same moment of the pass.
void BM_CoordinatorsFrameDuringAPass(benchmark::State& state) {
    Field field;
    for (auto _ : state) {
        field.offense->Update();
        field.defense->Update();
    }
    benchmark::DoNotOptimize(OffenseGlobals().catchST.time);
}
BENCHMARK(BM_CoordinatorsFrameDuringAPass)->Unit(benchmark::kMicrosecond);

void BM_CatcherChosenAtTheThrow(benchmark::State& state) {
    Field field;
    // The constructor has already chosen once, so every timed call is a repeated choice on an
    // unchanged field.
    for (auto _ : state) Offense::DetermineTarget();
    benchmark::DoNotOptimize(OffenseGlobals().catcher.get());
}
BENCHMARK(BM_CatcherChosenAtTheThrow)->Unit(benchmark::kMicrosecond);

}  // namespace
