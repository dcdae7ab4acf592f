// One physics step of every computer player's decision and movement on a real league field after
// a catch: the carrier picking his angle against all eleven defenders, his blockers and the
// pursuit; and after the whistle, when everyone converges on the ball. Reported per step of all 21
// players and per player.
#include <benchmark/benchmark.h>

#include "bench/ai_bench_scene.h"
#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"

namespace {

using bench_support::LeagueField;
using bench_support::ReportPerPlayer;

// The league field with a receiver who has just caught the ball a second into the play.
class CaughtField : public LeagueField {
public:
    CaughtField() {
        GameManager().state = PlayState::Snapped;
        Frames(72);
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

    // The step every player takes in one physics step, the state held where it is.
    void StepAllHeld() {
        const PlayState state = GameManager().state;
        StepAll();
        GameManager().state = state;
    }

    PlayerAI* carrier = nullptr;
};

void BM_AiStepAfterTheCatch(benchmark::State& state) {
    CaughtField field;
    if (!field.carrier) {
        state.SkipWithError("no receiver to carry the ball");
        return;
    }
    for (auto _ : state) field.StepAllHeld();
    ReportPerPlayer(state, field);
}
BENCHMARK(BM_AiStepAfterTheCatch)->Unit(benchmark::kMicrosecond);

void BM_AiStepAfterTheWhistle(benchmark::State& state) {
    CaughtField field;
    GameManager().state = PlayState::Tackled;
    for (auto _ : state) field.StepAllHeld();
    ReportPerPlayer(state, field);
}
BENCHMARK(BM_AiStepAfterTheWhistle)->Unit(benchmark::kMicrosecond);

}  // namespace
