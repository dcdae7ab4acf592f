/*
 * Runs the game in a real window, either to be played on the wall clock or to render frames in a
 * hidden window on a fixed clock for a picture and figures. Both ways go through OpenWindow, which
 * seeds the random numbers, opens the runtime and registers the scenes, and then LoadFirstScene,
 * which needs those scenes registered. A played run may add a headset, whose device then stands in
 * for the desktop one as the hands. It may also add a recording, which has to wrap the clock
 * before the runtime takes it and is started before the first scene loads.
 */
#include "app/window_run.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/sim/run_record.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/runtime/desktop_runtime.h"
#include "engine/xr/openxr_runtime.h"
#include "game/core/game_manager.h"
#include "game/presentation/fireworks.h"

namespace app {
namespace {

// Processor time in seconds: this thread's, or the whole process's (the software rasterizer's
// threads too). Unlike frames a second, it hardly moves with the machine's other work.
double CpuSeconds(clockid_t clock) {
    // Zeroed first, so a clock that cannot be read gives 0 rather than garbage.
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Takes over the clock. Returns null when the runtime does not open, with the reason left in error
// for the caller to report.
std::unique_ptr<engine::DesktopRuntime> OpenWindow(const WindowRun& run, bool hidden,
                                                   std::unique_ptr<engine::Clock> clock, std::string& error,
                                                   bool headset = false) {
    // Seeded before the runtime opens and the scene loads, so random numbers drawn during either
    // already follow from the run's seed.
    engine::Random::InitState(run.seed);
    engine::DesktopSettings settings;
    settings.window.hidden = hidden;
    if (headset) {
        // The headset keeps the frames to its own display.
        settings.window.vsync = false;
        settings.frameCap = 0;
    }
    if (hidden) {
        // Figures and pictures on the fixed clock: as fast as the renderer goes, and silent.
        settings.window.vsync = false;
        settings.frameCap = 0;
        settings.sound = false;
        settings.showHelp = false;
    }
    auto runtime = engine::DesktopRuntime::Open(content::StoreCatalog(), settings, std::move(clock), error);
    if (runtime) content::RegisterScenes(runtime->engine().scenes());
    return runtime;
}

bool LoadFirstScene(engine::DesktopRuntime& runtime, const WindowRun& run) {
    return BeginRun(runtime.engine(), SceneStart(run.scene));
}

}  // namespace

// True means the run is over and exitCode holds its result, even a failed one; false leaves
// exitCode untouched, for the caller to go on headless.
bool PlayInWindow(const WindowRun& run, int& exitCode) {
    std::string error, headsetName, noHeadset = "no headset asked for";
    // With the headset off the runtime is not even asked, and noHeadset keeps its first text for
    // the log line below.
    bool onHeadset = run.headset != Headset::Off && engine::xr::OpenXrRuntime::Available(headsetName, noHeadset);
    if (!onHeadset && run.headset == Headset::Required) {
        std::fprintf(stderr, "gridiron: --xr: %s\n", noHeadset.c_str());
        exitCode = 1;
        return true;
    }
    // Declared before the runtime, so it is destroyed after it: the runtime owns the clock that
    // the recording wrapped.
    std::unique_ptr<RunRecording> recording;
    if (!run.record.empty()) recording = std::make_unique<RunRecording>(run.record, run.seed);
    std::unique_ptr<engine::Clock> clock = std::make_unique<engine::WallClock>();
    if (recording) clock = recording->WrapClock(std::move(clock));
    auto runtime = OpenWindow(run, false, std::move(clock), error, onHeadset);
    if (!runtime) {
        engine::Log::Warning("No window (" + error + "); running headless");
        return false;
    }
    // Declared after the runtime, so it is destroyed first; its session-end callback holds a
    // reference to the runtime's engine.
    std::unique_ptr<engine::xr::OpenXrRuntime> headset;
    if (onHeadset) {
        headset = engine::xr::OpenXrRuntime::Open({}, error);
        if (!headset) {
            // A headset that was found can still fail to open. Unless it was required, the run
            // goes on in the window and this reason is logged.
            noHeadset = error;
            onHeadset = false;
            if (run.headset == Headset::Required) {
                std::fprintf(stderr, "gridiron: --xr: %s\n", error.c_str());
                exitCode = 1;
                return true;
            }
        }
    }
    engine::Log::Info(onHeadset ? "Playing on the headset: " + headsetName : "Playing in a window: " + noHeadset);
    if (headset) {
        headset->Install(runtime->engine());
        // The hands are the headset's alone: the desk's keys stay out of the game (and of a recording).
        engine::Input::RemoveSource(runtime->xr());
        engine::Engine& engine = runtime->engine();
        headset->onSessionEnd = [&engine](const std::string&) {
            // Whatever the headset did, the career so far is kept.
            GameManager().saveGame.Save();
            engine.quitRequested = true;
        };
    }
    engine::xr::XrDevice& hands = headset ? static_cast<engine::xr::XrDevice&>(*headset) : runtime->xr();
    if (recording) recording->Start(runtime->engine(), hands, SceneStart(run.scene));
    exitCode = LoadFirstScene(*runtime, run) ? 0 : 1;
    if (exitCode != 0) return true;
    if (!run.framesGiven) {
        runtime->RunUntilClosed();
    } else {
        int played = 0;
        // Closing the window ends the loop early, so the summary prints the frames played, not
        // those asked for.
        while (played < run.frames && !runtime->closed()) {
            runtime->Frame();
            ++played;
        }
        std::printf("frames=%d scene=%s window=%dx%d sound=%s\n", played,
                    runtime->engine().scenes().activeSceneName().c_str(), runtime->window().drawableWidth(),
                    runtime->window().drawableHeight(), runtime->soundOn() ? "on" : "off");
    }
    // A recording that cannot be finished fails the run even when the play itself went well.
    if (recording && !recording->Finish()) exitCode = 1;
    return true;
}

int RenderFrames(const WindowRun& run) {
    std::string error;
    auto runtime = OpenWindow(run, true, std::make_unique<engine::HeadlessClock>(), error);
    if (!runtime) {
        std::fprintf(stderr, "gridiron: %s\n", error.c_str());
        return 1;
    }
    if (!LoadFirstScene(*runtime, run)) return 1;
    if (run.fireworks) {
        // Its first launch comes at once, then one every three seconds, as the show goes.
        auto& show = engine::GameObject::Create("Fireworks Show")->AddComponent<FireworksShow>();
        show.timer = show.frequency;
    }
    // At least one frame is rendered, so there is a picture to capture and the averages have
    // something to divide by.
    const int frames = std::max(run.frames, 1);
    // The first frames upload meshes and textures; the figures are of the frames after them.
    const int warmUp = std::min(10, frames / 4);
    int64_t drawCalls = 0, triangles = 0;
    auto start = std::chrono::steady_clock::now();
    double mainCpu = 0, allCpu = 0;
    for (int i = 0; i < frames; ++i) {
        if (i == warmUp) {
            start = std::chrono::steady_clock::now();
            // These hold the starting readings until the loop is done, when they are turned into
            // differences.
            mainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            allCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        }
        runtime->Frame();
        if (i >= warmUp) {
            drawCalls += runtime->render().lastFrameStats().drawCalls;
            triangles += runtime->render().lastFrameStats().triangles;
        }
    }
    // Read before the screenshot is taken, so that writing the file does not count in the figures.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    mainCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainCpu;
    allCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - allCpu;
    if (!run.screenshot.empty()) {
        if (!runtime->render().CaptureNow(run.screenshot, 1)) return 1;
        std::printf("screenshot=%s frames=%d scene=%s\n", run.screenshot.c_str(), frames,
                    runtime->engine().scenes().activeSceneName().c_str());
    }
    if (run.stats) {
        // With 100 frames 90 are measured: 1.5 seconds for them is 60.0 fps, and 0.9 seconds of
        // processor time is 10.00 ms a frame. The process figure adds up all threads, so it can
        // exceed the time a frame took.
        const int measured = frames - warmUp;
        std::printf(
            "fps=%.1f draw_calls=%.1f triangles=%.0f cpu_ms=%.2f main_cpu_ms=%.2f frames=%d size=%dx%d scene=%s "
            "video=%s renderer=%s\n",
            seconds > 0 ? measured / seconds : 0.0, double(drawCalls) / measured, double(triangles) / measured,
            allCpu * 1000 / measured, mainCpu * 1000 / measured, measured, runtime->window().drawableWidth(), runtime->window().drawableHeight(),
                    runtime->engine().scenes().activeSceneName().c_str(), runtime->window().videoDriver().c_str(),
                    runtime->window().rendererName().c_str());
    }
    return 0;
}

}  // namespace app
