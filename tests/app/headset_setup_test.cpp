#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/input.h"
#include "engine/io/files.h"
#include "engine/render/quality_settings.h"
#include "engine/runtime/headless_runtime.h"
#include "engine/xr/openxr_runtime.h"
#include "engine/xr/xr_recording.h"
#include "game/core/globals.h"
#include "game/scenes/device_setup.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"
#include "tests/support/xr_test_runtime.h"

namespace {

using engine::xr::Recording;
using testing_support::ProgramResult;

std::unique_ptr<testing_support::DisplayScope> Display(std::string& why) {
    const std::string display = testing_support::TestDisplay(why);
    return display.empty() ? nullptr : std::make_unique<testing_support::DisplayScope>(display);
}

Recording Parse(const std::filesystem::path& path) {
    std::string error;
    std::optional<Recording> recording = engine::xr::ParseRecording(engine::io::ReadFile(path).value_or(""), &error);
    EXPECT_TRUE(recording) << error;
    return recording.value_or(Recording{});
}

// A headset run on the project's runtime at a display rate, recorded, in the locker room (whose
// bodies the physics steps move).
ProgramResult HeadsetRun(testing_support::TempFolder& folder, const std::string& name, int hz, int frames) {
    const auto file = folder.Write(name + ".txt", "start refresh " + std::to_string(hz) +
                                                      "\n"
                                                      "0 pose /user/head 0 1.65 0 0 0 0 1\n"
                                                      "0 pose /user/hand/right 0.2 1.2 -0.3 0 0 0 1\n");
    ::setenv("GRIDIRON_TEST_XR_SCRIPT", file.c_str(), 1);
    testing_support::TestXrRuntime runtime;
    const auto run = testing_support::RunProgram(
        GRIDIRON_EXE, {"--xr", "--scene", "LockerRoom", "--frames", std::to_string(frames), "--record",
                       (folder / (name + ".rec")).string(), "--data-dir", (folder / ("data-" + name)).string()});
    ::unsetenv("GRIDIRON_TEST_XR_SCRIPT");
    return run;
}

ProgramResult Replay(const std::filesystem::path& file) {
    return testing_support::RunProgram(GRIDIRON_EXE, {"--replay", file.string(), "--headless"});
}

// The physics step keeps pace with the headset's display, and the recording keeps it, so the
// headless replay (whose device has no display) comes out as the headset run did.
TEST(HeadsetSetupTest, TheStepFollowsTheDisplayRateAndTheReplayKeepsIt) {
    std::string why;
    const auto scope = Display(why);
    if (!scope) GTEST_SKIP() << why;
    testing_support::TempFolder folder;
    struct Case {
        int hz;
        float step;
    };
    // 120 Hz has no headset type of its own: the step of any other display.
    for (const Case c : {Case{72, 0.0138f}, Case{90, 0.0111f}, Case{120, 0.0125f}}) {
        SCOPED_TRACE(c.hz);
        const std::string name = "hz" + std::to_string(c.hz);
        const ProgramResult run = HeadsetRun(folder, name, c.hz, 150);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Recording recording = Parse(folder / (name + ".rec"));
        ASSERT_EQ(recording.frames.size(), 150u);
        // From the first frame: the scene was built on the headset's step.
        for (const engine::xr::RecordedFrame& frame : recording.frames) ASSERT_EQ(frame.fixedStep, c.step);
        const ProgramResult replay = Replay(folder / (name + ".rec"));
        EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
        EXPECT_NE(replay.out.find("150 frames as recorded"), std::string::npos) << replay.out;
        if (c.hz != 90) continue;
        // Without the steps (a recording of the format before them) the replay runs at the old
        // step and parts from the run.
        const auto old = folder.Write("old.rec", engine::xr::EncodeRecording(recording, 1));
        EXPECT_EQ(Parse(old).frames.back().fixedStep, engine::xr::kOldRecordingStep);
        const ProgramResult oldReplay = Replay(old);
        EXPECT_EQ(oldReplay.exitCode, 1) << oldReplay.out;
        EXPECT_NE(oldReplay.out.find("parts from the recording"), std::string::npos) << oldReplay.out;
    }
}

// On the headset the right hand presses the locker room's two quality set-ups: each sets its
// level and says so. A run starts at the second generation's level, which a desktop keeps.
TEST(HeadsetSetupTest, TheHandPressesTheQualitySetUpsOnTheHeadset) {
    testing_support::TempDir data;
    std::vector<testing_support::LogLine> log;
    testing_support::BeginTestSession(data.path(), log);
    ResetGlobalsForTesting();
    {
        testing_support::TestXrRuntime runtime;
        engine::HeadlessRuntime headless(content::StoreCatalog());
        engine::Engine& engine = headless.engine();
        // The game reads the headset alone.
        engine.RemoveSystem(headless.xr());
        engine::Input::RemoveSource(headless.xr());
        std::string error;
        auto xr = engine::xr::OpenXrRuntime::Open({.graphics = false, .unitsPerMeter = 1.0f}, error);
        ASSERT_TRUE(xr) << error;
        xr->Install(engine);
        content::RegisterScenes(engine.scenes());
        ASSERT_TRUE(LoadFirstScene("LockerRoom"));
        for (int i = 0; i < 600 && !SceneLoader::doneFading(); ++i) engine.Step();
        EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), QUALITY_DESKTOP) << "a desktop runtime keeps its settings";
        const auto hand = [&](const engine::Vector3& world, float trigger) {
            const engine::GameObject* rig = engine::Find("CameraRig");
            ASSERT_NE(rig, nullptr);
            const engine::Vector3 local = rig->transform().InverseTransformPoint(world);
            runtime.set_pose("/user/hand/right",
                             testing_support::TestXrRuntime::ToRuntime(local, engine::Quaternion(1, 0, 0, 0), 1.0f), 1);
            runtime.set_input("/user/hand/right/input/trigger/value", trigger, 0);
            engine.RunFrames(3);
        };
        struct Case {
            const char* button;
            int level;
            const char* line;
        };
        for (const Case c : {Case{"Quest Quality Button", 0, "Quest Quality Setting"},
                             Case{"Quest2 Quality Button", 1, "Quest2 Quality Setting"}}) {
            SCOPED_TRACE(c.button);
            const engine::GameObject* button = engine::Find(c.button);
            ASSERT_NE(button, nullptr);
            log.clear();
            hand(button->transform().position(), 0);
            hand(button->transform().position(), 1);
            hand(button->transform().position(), 0);
            hand({0.3f, 1.3f, 0.2f}, 0);
            EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), c.level);
            EXPECT_EQ(testing_support::LinesOf(log, engine::LogLevel::Info),
                      std::vector<std::string>{c.line});
        }
    }
    engine::QualitySettings::ResetForTesting();
    ResetGlobalsForTesting();
    testing_support::EndTestSession();
}

}  // namespace
