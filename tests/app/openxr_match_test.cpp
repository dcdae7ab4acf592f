/*
 * Plays one match twice, once with the game reading the bot's scripted hands directly and once
 * with the same hands passing through the OpenXR runtime, and expects the same play by play. The
 * other tests start the whole program to see how it handles a session that ends, a recording made
 * on the headset and a runtime that is absent. They set environment variables before the start,
 * because a child process gets its copy at launch, and clear them afterwards so that later tests
 * do not inherit them. Without a display they are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/sim/scratch_data.h"
#include "app/sim/sim.h"
#include "content/store_catalog.h"
#include "engine/core/input.h"
#include "engine/runtime/headless_runtime.h"
#include "engine/xr/openxr_runtime.h"
#include "game/core/globals.h"
#include "game/core/save_game.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"
#include "tests/support/xr_test_runtime.h"

namespace {

using engine::xr::Side;

// The bot's hands, planned on the scripted runtime, reach the game through the OpenXR runtime:
// every frame, as the runtime waits for it, the plan's state becomes the headset's.
struct PlanThroughHeadset {
    // Both are references, so the plan and the runtime must outlive every call of the hook.
    engine::xr::ScriptedXr& plan;
    testing_support::TestXrRuntime& runtime;
    // Static with a void pointer, to fit a plain callback; self must be the bridge that was
    // registered along with it.
    static void Hook(void* self, int64_t) {
        auto& p = *static_cast<PlanThroughHeadset*>(self);
        // Polled first, so that the hands and the head read below belong to this frame and not to
        // the one before.
        p.plan.PollInput();
        p.runtime.SetTouchController(Side::Left, p.plan.controller(Side::Left), 1.0f);
        p.runtime.SetTouchController(Side::Right, p.plan.controller(Side::Right), 1.0f);
        const engine::xr::HeadPose& head = p.plan.head();
        // The scale of 1 goes with the unitsPerMeter of 1 that PlayByPlay opens the runtime with;
        // the two have to change together.
        p.runtime.set_pose("/user/head", testing_support::TestXrRuntime::ToRuntime(head.position, head.rotation, 1.0f),
                           head.tracked);
    }
};

// A null runtime selects the scripted path, any other the headset. The globals are reset before
// and after the match, so two calls in a row start from the same state.
std::string PlayByPlay(std::uint32_t seed, testing_support::TestXrRuntime* runtime) {
    ResetGlobalsForTesting();
    std::string out;
    {
        // The inner block destroys the headless runtime and then the scratch folder before the
        // globals are reset below.
        app::ScratchDataFolder data;
        engine::HeadlessRuntime headless(content::StoreCatalog(), app::SimClock());
        app::SimMatchOptions options;
        options.seed = seed;
        if (!runtime) {
            out = app::PlayByPlay(app::PlayMatch(options, headless));
        } else {
            // The game reads the headset; the scripted runtime only carries the bot's plan.
            headless.engine().RemoveSystem(headless.xr());
            // Taken out of the input sources as well, or the game could still read the bot's hands
            // directly and equal results would say nothing about the headset's path. The hook
            // polls the plan from now on.
            engine::Input::RemoveSource(headless.xr());
            std::string error;
            // Tracking space units as they are, so the plan arrives bit for bit.
            auto xr = engine::xr::OpenXrRuntime::Open({.graphics = false, .unitsPerMeter = 1.0f}, error);
            EXPECT_TRUE(xr) << error;
            if (!xr) return "";
            xr->Install(headless.engine());
            PlanThroughHeadset bridge{headless.xr(), *runtime};
            // The bridge is a local object, so the hook is set only for the length of the match
            // and cleared before the bridge goes out of scope.
            runtime->set_frame_hook(&PlanThroughHeadset::Hook, &bridge);
            out = app::PlayByPlay(app::PlayMatch(options, headless.engine(), &headless.xr()));
            runtime->set_frame_hook(nullptr, nullptr);
            // Shows that the match really ran on the runtime's frames; equal text alone would not.
            EXPECT_GT(runtime->frames_ended(), 1000);
        }
    }
    ResetGlobalsForTesting();
    return out;
}

// The display the program started draws on; none (and why) without one.
std::unique_ptr<testing_support::DisplayScope> Display(std::string& why) {
    const std::string display = testing_support::TestDisplay(why);
    // The caller must keep the returned scope in a local variable for as long as it needs the
    // display; null tells it to skip.
    return display.empty() ? nullptr : std::make_unique<testing_support::DisplayScope>(display);
}

TEST(OpenXrMatchTest, TheBotPlaysTheSameMatchThroughTheHeadsetAsThroughTheScriptedRuntime) {
    testing_support::TestXrRuntime runtime;
    const std::string scripted = PlayByPlay(4, nullptr);
    const std::string headset = PlayByPlay(4, &runtime);
    // PlayByPlay returns an empty string when the runtime does not open. Asking for the final line
    // first keeps two empty or cut texts from passing as equal.
    ASSERT_NE(scripted.find("Final: "), std::string::npos) << scripted;
    EXPECT_EQ(headset, scripted);
}

// ./play on the project's runtime: the session the runtime ends ends the run, career saved.
TEST(OpenXrMatchTest, AnEndedOrLostSessionEndsTheRunCleanlyWithTheCareerSaved) {
    std::string why;
    const auto scope = Display(why);
    if (!scope) GTEST_SKIP() << why;
    for (const char* ending : {"exit", "lose"}) {
        SCOPED_TRACE(ending);
        testing_support::TempFolder folder;
        // Writes a line such as "40 exit", which falls long before the 400 frames the program is
        // asked to play.
        const auto script = folder.Write("script.txt", std::string("# frame, then what\n40 ") + ending + "\n");
        ::setenv("GRIDIRON_TEST_XR_SCRIPT", script.c_str(), 1);
        testing_support::TestXrRuntime runtime;  // XR_RUNTIME_JSON for the program started
        // There is no --xr among the arguments: the program takes the headset by itself, as the
        // line checked below says.
        const auto run = testing_support::RunProgram(
            GRIDIRON_EXE, {"--frames", "400", "--data-dir", (folder / "data").string(), "--seed", "2"});
        ::unsetenv("GRIDIRON_TEST_XR_SCRIPT");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("Playing on the headset: Gridiron test headset through Gridiron test runtime"),
                  std::string::npos)
            << run.err;
        // One side is wrapped in std::string because == on two char pointers would compare
        // addresses and not the words.
        EXPECT_NE(
            run.err.find(std::string("OpenXR: ") +
                         (ending == std::string("exit") ? "the runtime stopped the session" : "the session was lost") +
                         "; the game ends"),
            std::string::npos)
            << run.err;
        EXPECT_NE(run.out.find("frames=4"), std::string::npos) << "the run ended with the session\n" << run.out;
        EXPECT_TRUE(std::filesystem::exists(folder / "data" / SaveGame::FILE_NAME));
        // A lost session is the runtime's error: said once, with its name.
        const auto error = run.err.find("[error]");
        if (ending == std::string("exit")) {
            EXPECT_EQ(error, std::string::npos) << run.err;
        } else {
            // Cuts the message from its tag to the end of the line. If there is no such tag,
            // substr throws and the test fails.
            EXPECT_EQ(run.err.substr(error, run.err.find('\n', error) - error),
                      "[error] OpenXR xrWaitFrame: XR_ERROR_SESSION_LOST");
            // Searching from one past the first tag finds a second error, if there is one.
            EXPECT_EQ(run.err.find("[error]", error + 1), std::string::npos) << run.err;
        }
    }
}

// A run on the headset records what the headset gave and replays headless as it was.
TEST(OpenXrMatchTest, AHeadsetRunRecordsAndReplaysHeadless) {
    std::string why;
    const auto scope = Display(why);
    if (!scope) GTEST_SKIP() << why;
    testing_support::TempFolder folder;
    // The title's trigger pull, a walk on the left stick, the right hand swung forward.
    const auto script = folder.Write("script.txt",
                                     "0 pose /user/head 0 1.65 0 0 0 0 1\n"
                                     "0 pose /user/hand/right 0.2 1.2 -0.3 0 0 0 1\n"
                                     "0 pose /user/hand/left -0.2 1.2 -0.3 0 0 0 1\n"
                                     "120 input /user/hand/right/input/trigger/value 1\n"
                                     "140 input /user/hand/right/input/trigger/value 0\n"
                                     "200 input /user/hand/left/input/thumbstick 0 1\n"
                                     "260 pose /user/hand/right 0.25 1.5 -0.6 0.2 0 0 0.98\n"
                                     "280 input /user/hand/left/input/thumbstick 0 0\n");
    ::setenv("GRIDIRON_TEST_XR_SCRIPT", script.c_str(), 1);
    testing_support::TestXrRuntime runtime;
    const auto file = folder / "headset.rec";
    // The script's last event is at frame 280, so 360 frames take in all of it and some frames
    // after the stick is released.
    const auto run = testing_support::RunProgram(
        GRIDIRON_EXE, {"--xr", "--frames", "360", "--record", file.string(), "--data-dir", (folder / "data").string()});
    ::unsetenv("GRIDIRON_TEST_XR_SCRIPT");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("recorded 360 frames"), std::string::npos) << run.out;
    // The script variable is cleared by now and --headless is given, so the replay has to take its
    // input from the file.
    const auto replay = testing_support::RunProgram(GRIDIRON_EXE, {"--replay", file.string(), "--headless"});
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_NE(replay.out.find("360 frames as recorded"), std::string::npos) << replay.out;
}

TEST(OpenXrMatchTest, XrWithoutARuntimeFailsWithOneLine) {
    std::string why;
    const auto scope = Display(why);
    if (!scope) GTEST_SKIP() << why;
    testing_support::TempFolder folder;
    ::setenv("XR_RUNTIME_JSON", (folder / "none.json").c_str(), 1);
    // Nothing has written none.json into the new folder, so the variable set above names a file
    // that does not exist.
    const auto run =
        testing_support::RunProgram(GRIDIRON_EXE, {"--xr", "--frames", "5", "--data-dir", (folder / "data").string()});
    ::unsetenv("XR_RUNTIME_JSON");
    EXPECT_EQ(run.exitCode, 1);
    // Compares all of the error output, so one extra line fails the test too. Having asked for
    // --xr, the program must exit with 1 and not go on without a headset.
    EXPECT_EQ(run.err, "gridiron: --xr: no OpenXR runtime is active (XR_ERROR_RUNTIME_UNAVAILABLE)\n");
}

}  // namespace
