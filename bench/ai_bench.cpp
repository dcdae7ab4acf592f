// One physics step of every computer player's decision and movement on a real league field: the
// ten players of the player's team and the eleven defenders, lined up before the snap, after the
// snap, and with a pass in the air. Reported per step of all 21 players and per player.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/field_scene.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/headless_runtime.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "tests/support/engine_fixture.h"

namespace {

// A league field loaded in a headless run, its players lined up.
class Field {
public:
    Field() {
        testing_support::BeginTestSession(dataDir_.path(), log_);
        ResetGlobalsForTesting();
        runtime_ = std::make_unique<engine::HeadlessRuntime>(content::StoreCatalog());
        content::RegisterScenes(runtime_->engine().scenes());
        GameManager().NewGame();
        runtime_->engine().scenes().LoadScene(
            content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bruiser}));
        runtime_->engine().RunFrames(400);
        for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
            if (auto* ai = object->GetComponent<PlayerAI>()) players.push_back(ai);
        }
        // Blocking and the rush need the player's hit box; a field built without one gets the rig
        // in its place, so the step measured is the whole one.
        if (!engine::FindWithTag("QB")) {
            if (engine::GameObject* rig = engine::Find("QB")) {
                for (PlayerAI* ai : players) ai->qb = &rig->transform();
                OffenseGlobals().qb = &rig->transform();
            }
        }
    }
    ~Field() {
        runtime_.reset();
        ResetGlobalsForTesting();
        testing_support::EndTestSession();
    }

    void Frames(int n) { runtime_->engine().RunFrames(n); }

    // The step every player takes in one physics step.
    void StepAll() {
        for (PlayerAI* ai : players) ai->FixedUpdate();
    }

    std::vector<PlayerAI*> players;

private:
    testing_support::TempDir dataDir_;
    std::vector<testing_support::LogLine> log_;
    std::unique_ptr<engine::HeadlessRuntime> runtime_;
};

void Report(benchmark::State& state, const Field& field) {
    const auto count = static_cast<double>(field.players.size());
    state.counters["players"] = count;
    state.counters["per_player"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AiStepBeforeTheSnap(benchmark::State& state) {
    Field field;
    for (auto _ : state) field.StepAll();
    Report(state, field);
}
BENCHMARK(BM_AiStepBeforeTheSnap)->Unit(benchmark::kMicrosecond);

void BM_AiStepAfterTheSnap(benchmark::State& state) {
    Field field;
    GameManager().state = PlayState::Snapped;
    field.Frames(60);  // blocks, routes and rushes under way
    for (auto _ : state) field.StepAll();
    Report(state, field);
}
BENCHMARK(BM_AiStepAfterTheSnap)->Unit(benchmark::kMicrosecond);

void BM_AiStepWithThePassInTheAir(benchmark::State& state) {
    Field field;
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
    Report(state, field);
}
BENCHMARK(BM_AiStepWithThePassInTheAir)->Unit(benchmark::kMicrosecond);

}  // namespace
