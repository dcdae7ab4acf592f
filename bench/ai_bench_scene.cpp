/*
 * Sets up a league field without a window and steps its computer players directly for the
 * benchmarks. The constructor starts a test session in a temporary folder, loads the field, runs
 * it for 400 frames and then collects the players; StepAll calls their FixedUpdate alone, so the
 * rest of an engine frame stays out of the timing.
 */
#include "bench/ai_bench_scene.h"

#include "content/field_scene.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"

namespace bench_support {

LeagueField::LeagueField() {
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
}

// The runtime goes first, so the scene is torn down before the globals and the session it ran on.
LeagueField::~LeagueField() {
    runtime_.reset();
    ResetGlobalsForTesting();
    testing_support::EndTestSession();
}

void LeagueField::Frames(int n) { runtime_->engine().RunFrames(n); }

void LeagueField::StepAll() {
    for (PlayerAI* ai : players) ai->FixedUpdate();
}

void ReportPerPlayer(benchmark::State& state, const LeagueField& field) {
    const auto count = static_cast<double>(field.players.size());
    state.counters["players"] = count;
    // The inverted rate is time divided by iterations times count: 21 players stepped in 42
    // microseconds show as 2 microseconds each.
    state.counters["per_player"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench_support
