// One physics step of every computer player's decision and movement on a real league field after
// a catch: the carrier picking his angle against all eleven defenders, his blockers and the
// pursuit; and after the whistle, when everyone converges on the ball. Reported per step of all 21
// players and per player.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/field_scene.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/runtime/headless_runtime.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/support/engine_fixture.h"

namespace {

// A league field loaded in a headless run, its players lined up, and a receiver who has just
// caught the ball a second into the play.
class CaughtField {
public:
    CaughtField() {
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
        GameManager().state = PlayState::Snapped;
        runtime_->engine().RunFrames(72);
        engine::GameObject* ballObject = engine::FindWithTag("Football");
        Football* ball = ballObject ? ballObject->GetComponent<Football>() : nullptr;
        for (PlayerAI* ai : players) {
            if (!ball || !ai->isOffense || Playbook().GetAssignment(ai->index).type != AssignmentType::Route) continue;
            ball->AttachTo(ai->gameObject(), ai->position() + engine::Vector3(0, 1.2f, 0.3f));
            carrier = ai;
            break;
        }
        GameManager().state = PlayState::Caught;
    }
    ~CaughtField() {
        runtime_.reset();
        ResetGlobalsForTesting();
        testing_support::EndTestSession();
    }

    void Frames(int n) { runtime_->engine().RunFrames(n); }

    // The step every player takes in one physics step, the state held where it is.
    void StepAll() {
        const PlayState state = GameManager().state;
        for (PlayerAI* ai : players) ai->FixedUpdate();
        GameManager().state = state;
    }

    std::vector<PlayerAI*> players;
    PlayerAI* carrier = nullptr;

private:
    testing_support::TempDir dataDir_;
    std::vector<testing_support::LogLine> log_;
    std::unique_ptr<engine::HeadlessRuntime> runtime_;
};

void Report(benchmark::State& state, const CaughtField& field) {
    const auto count = static_cast<double>(field.players.size());
    state.counters["players"] = count;
    state.counters["per_player"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_AiStepAfterTheCatch(benchmark::State& state) {
    CaughtField field;
    if (!field.carrier) {
        state.SkipWithError("no receiver to carry the ball");
        return;
    }
    for (auto _ : state) field.StepAll();
    Report(state, field);
}
BENCHMARK(BM_AiStepAfterTheCatch)->Unit(benchmark::kMicrosecond);

void BM_AiStepAfterTheWhistle(benchmark::State& state) {
    CaughtField field;
    GameManager().state = PlayState::Tackled;
    for (auto _ : state) field.StepAll();
    Report(state, field);
}
BENCHMARK(BM_AiStepAfterTheWhistle)->Unit(benchmark::kMicrosecond);

}  // namespace
