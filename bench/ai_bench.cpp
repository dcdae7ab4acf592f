// One physics step of every computer player's decision and movement on a real league field: the
// ten players of the player's team and the eleven defenders, lined up before the snap, after the
// snap, and with a pass in the air. Reported per step of all 21 players and per player.
#include <benchmark/benchmark.h>

#include "bench/ai_bench_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/core/game_manager.h"

namespace {

using bench_support::LeagueField;
using bench_support::ReportPerPlayer;

void BM_AiStepBeforeTheSnap(benchmark::State& state) {
    LeagueField field;
    for (auto _ : state) field.StepAll();
    ReportPerPlayer(state, field);
}
BENCHMARK(BM_AiStepBeforeTheSnap)->Unit(benchmark::kMicrosecond);

void BM_AiStepAfterTheSnap(benchmark::State& state) {
    LeagueField field;
    GameManager().state = PlayState::Snapped;
    field.Frames(60);  // blocks, routes and rushes under way
    for (auto _ : state) field.StepAll();
    ReportPerPlayer(state, field);
}
BENCHMARK(BM_AiStepAfterTheSnap)->Unit(benchmark::kMicrosecond);

void BM_AiStepWithThePassInTheAir(benchmark::State& state) {
    LeagueField field;
    GameManager().state = PlayState::Snapped;
    field.Frames(90);
    if (engine::GameObject* ball = engine::FindWithTag("Football")) {
        auto* rb = ball->GetComponent<engine::Rigidbody>();
        ball->transform().SetParent(nullptr);
        rb->SetIsKinematic(false);
        rb->SetPosition({0, 1.8f, 18});
        rb->SetVelocity({4, 6, 14});
    }
    GameManager().state = PlayState::Thrown;
    Offense::DetermineTarget();
    field.Frames(10);
    for (auto _ : state) field.StepAll();
    ReportPerPlayer(state, field);
}
BENCHMARK(BM_AiStepWithThePassInTheAir)->Unit(benchmark::kMicrosecond);

}  // namespace
