// A scene change on the headless runtime, from the request to the first frame of the new scene:
// the loader's one-second fade-out (72 frames of the old scene), the switch, and the new scene's
// build and first frame. "switch_ms" is the frame in which the old scene goes and the new one is
// built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/runtime/headless_runtime.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/core/scene_requests.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/engine_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// From `from` to `to`: the whole change and the frame of the switch, in wall milliseconds.
void BM_SceneChange(benchmark::State& state, const char* from, const char* to) {
    const testing_support::TempDir scratch;
    engine::Log::SetLevel(engine::LogLevel::Error);
    engine::io::SetDataFolderOverride(scratch.path());
    ResetGlobalsForTesting();
    engine::HeadlessRuntime runtime(content::StoreCatalog());
    engine::Engine& engine = runtime.engine();
    content::RegisterScenes(engine.scenes());
    GameManager().NewGame();
    double switchMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadFirstScene(from);
        engine.RunFrames(150);  // faded in and settled
        const std::string target = SceneLoader::Resolve(to);
        state.ResumeTiming();
        ActivateScene(to);
        Clock::duration switchFrame{};
        while (engine.scenes().activeSceneName() != target) {
            const auto start = Clock::now();
            engine.RunFrames(1);
            switchFrame = Clock::now() - start;
        }
        engine.RunFrames(1);  // the new scene's first frame: its objects start
        switchMs += Ms(switchFrame);
    }
    state.counters["switch_ms"] = benchmark::Counter(switchMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_SceneChange, LockerRoomToField, "LockerRoom", "Field")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneChange, FieldToLockerRoom, "Field", "LockerRoom")->Unit(benchmark::kMillisecond);

}  // namespace
