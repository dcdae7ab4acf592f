#pragma once
// The league field the computer-player benchmarks step: loaded in a headless run, its players
// lined up.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/runtime/headless_runtime.h"
#include "game/ai/player_ai.h"
#include "tests/support/engine_fixture.h"

namespace bench_support {

class LeagueField {
public:
    LeagueField();
    ~LeagueField();
    LeagueField(const LeagueField&) = delete;
    LeagueField& operator=(const LeagueField&) = delete;

    void Frames(int n);
    // The step every player takes in one physics step.
    void StepAll();

    std::vector<PlayerAI*> players;

private:
    testing_support::TempDir dataDir_;
    std::vector<testing_support::LogLine> log_;
    std::unique_ptr<engine::HeadlessRuntime> runtime_;
};

// The players stepped, and the time of one step per player.
void ReportPerPlayer(benchmark::State& state, const LeagueField& field);

}  // namespace bench_support
