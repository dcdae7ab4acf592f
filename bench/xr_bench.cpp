// A frame of the league match in a window, drawn for the desktop (one view) and for the headset
// through OpenXR on the project's test runtime (two eyes), at the same size per view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/sim/run_record.h"
#include "app/sim/scratch_data.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/runtime/desktop_runtime.h"
#include "engine/xr/openxr_runtime.h"
#include "game/core/globals.h"
#include "tests/support/virtual_display.h"
#include "tests/support/xr_test_runtime.h"

namespace {

constexpr int kView = 960;  // pixels each way of the window, and of each eye

void FrameOfTheMatch(benchmark::State& state, bool headset) {
    std::string why;
    const std::string display = testing_support::TestDisplay(why);
    if (display.empty()) return state.SkipWithError(why.c_str());
    testing_support::DisplayScope scope(display);
    ResetGlobalsForTesting();
    app::ScratchDataFolder data;
    testing_support::TestXrRuntime runtime;
    runtime.set_view(kView, kView, 72, 0.064f);
    runtime.set_pose("/user/head", XrPosef{{0, 0, 0, 1}, {0, 1.6f, 0}}, 1);
    runtime.keep_frames(-1);  // the runtime's read-back is not the game's cost

    engine::DesktopSettings settings;
    settings.window = {.width = kView, .height = kView, .hidden = true, .vsync = false};
    settings.frameCap = 0;
    settings.sound = false;
    settings.showHelp = false;
    std::string error;
    auto desktop = engine::DesktopRuntime::Open(content::StoreCatalog(), settings,
                                                std::make_unique<engine::HeadlessClock>(), error);
    if (!desktop) return state.SkipWithError(error.c_str());
    std::unique_ptr<engine::xr::OpenXrRuntime> xr;
    if (headset) {
        xr = engine::xr::OpenXrRuntime::Open({}, error);
        if (!xr) return state.SkipWithError(error.c_str());
        xr->Install(desktop->engine());
    }
    content::RegisterScenes(desktop->engine().scenes());
    if (!app::BeginRun(desktop->engine(), "match")) return state.SkipWithError("no match scene");
    // Past the load and the first uploads.
    for (int i = 0; i < 120; ++i) desktop->Frame();
    for (auto _ : state) desktop->Frame();
    state.counters["frames_ended_by_runtime"] = double(runtime.frames_ended());
    xr.reset();
    desktop.reset();
    ResetGlobalsForTesting();
}

void BM_MatchFrameDesktop(benchmark::State& state) { FrameOfTheMatch(state, false); }
void BM_MatchFrameOpenXrBothEyes(benchmark::State& state) { FrameOfTheMatch(state, true); }
BENCHMARK(BM_MatchFrameDesktop)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_MatchFrameOpenXrBothEyes)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
