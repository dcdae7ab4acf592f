// A whole league match played by the bot quarterback on the headless runtime: how many seconds of
// game the engine, the physics, the AI and the frame logic get through in a second of wall time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/sim/season.h"
#include "app/sim/sim.h"
#include "content/store_catalog.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/runtime/headless_runtime.h"
#include "game/core/globals.h"
#include "tests/support/engine_fixture.h"

namespace {

// Runs `play` (seeds 1, 2, ...) once per iteration on a fresh runtime, records and scratch data
// folder, and reports the game seconds it simulated per wall second: the "× real time" of the sims.
void SimulatedRuns(benchmark::State& state, const std::function<float(engine::HeadlessRuntime&, unsigned)>& play) {
    const testing_support::TempDir scratch;
    const std::filesystem::path& folder = scratch.path();
    engine::Log::SetLevel(engine::LogLevel::Error);
    engine::io::SetDurableWrites(false);  // a scratch folder, as gridiron sim's own
    double simulated = 0;
    unsigned seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::io::SetDataFolderOverride(folder);
        ResetGlobalsForTesting();
        state.ResumeTiming();
        engine::HeadlessRuntime runtime(content::StoreCatalog(), app::SimClock());
        simulated += play(runtime, seed++);
    }
    engine::io::SetDurableWrites(true);
    state.counters["realtime_x"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["game_s"] = simulated;
}

void BM_WholeMatch(benchmark::State& state) {
    SimulatedRuns(state, [&state](engine::HeadlessRuntime& runtime, unsigned seed) {
        app::SimMatchOptions options;
        options.round = static_cast<int>(state.range(0));
        options.seed = seed;
        return app::PlayMatch(options, runtime).simulatedSeconds;
    });
}
BENCHMARK(BM_WholeMatch)->Arg(0)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(8);

// A bot's season from the title through every scene it reaches and back to the locker room.
void BM_WholeSeason(benchmark::State& state) {
    SimulatedRuns(state, [](engine::HeadlessRuntime& runtime, unsigned seed) {
        app::SimSeasonOptions options;
        options.seed = seed;
        return app::PlaySeason(options, runtime).simulatedSeconds;
    });
}
BENCHMARK(BM_WholeSeason)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
