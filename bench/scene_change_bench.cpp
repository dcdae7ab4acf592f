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

// From the settled scene `from`, a request for `to` (none: the scene's own loader is activated, as
// the locker-room helmet does) until `target` has run its first frame.
void BM_SceneChange(benchmark::State& state, const char* from, const char* to, const char* target) {
    const testing_support::TempDir scratch;
    engine::Log::SetLevel(engine::LogLevel::Error);
    engine::io::SetDataFolderOverride(scratch.path());
    ResetGlobalsForTesting();
    engine::HeadlessRuntime runtime(content::StoreCatalog());
    engine::Engine& engine = runtime.engine();
    content::RegisterScenes(engine.scenes());
    GameManager().NewGame();
    const std::string arrival = SceneLoader::Resolve(target);
    double switchMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadFirstScene(from);
        engine.RunFrames(150);  // faded in and settled
        state.ResumeTiming();
        if (*to) {
            ActivateScene(to);
        } else {
            SceneLoader::Activate();
        }
        Clock::duration switchFrame{};
        for (int frame = 0; engine.scenes().activeSceneName() != arrival; ++frame) {
            if (frame == 72 * 5) {
                state.SkipWithError("the change did not arrive");
                return;
            }
            const auto start = Clock::now();
            engine.RunFrames(1);
            switchFrame = Clock::now() - start;
        }
        engine.RunFrames(1);  // the new scene's first frame: its objects start
        switchMs += Ms(switchFrame);
    }
    state.counters["switch_ms"] = benchmark::Counter(switchMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_SceneChange, FieldToLockerRoom, "Field", "LockerRoom", "LockerRoom")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneChange, LockerRoomToLoadScreen, "LockerRoom", "", "LoadScreen")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SceneChange, LoadScreenToField, "LoadScreen", "Field", "Field")->Unit(benchmark::kMillisecond);

}  // namespace
