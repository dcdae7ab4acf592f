#pragma once
// Tests of whole scenes: the game's headless runtime (engine, physics, null devices, scripted VR
// runtime, local store) around each test, with the game's scenes registered and its records reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/headless_runtime.h"
#include "tests/support/engine_fixture.h"

namespace testing_support {

// Each test gets a fresh data folder (GRIDIRON_DATA_DIR), a fixed seed, the log captured, the
// game's records in their first-touch state and a fresh headless runtime.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    engine::HeadlessRuntime& runtime() { return *runtime_; }
    engine::Engine& engine() { return runtime_->engine(); }
    engine::xr::ScriptedXr& xr() { return runtime_->xr(); }
    const std::filesystem::path& dataDir() const { return dataDir_->path(); }

    // A new runtime on another clock (a different frame rate, say), with the records reset and the
    // game's scenes registered again; the test's own scenes need registering again too.
    void RestartRuntime(std::unique_ptr<engine::Clock> clock);

    // Adds a scene of the test's own next to the game's.
    void RegisterScene(std::string name, engine::SceneBuilder builder);
    // Loads the scene through the scene manager and runs the frame it takes effect in, so its
    // objects have started; a scene without a loader counts as faded in. An unknown name fails the test (fatally: wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop there).
    void LoadScene(std::string_view name);

    void Step(int frames = 1) { engine().RunFrames(frames); }
    // Runs one frame without advancing game time: what was just built starts (Start runs before
    // a frame's fixed steps, so a plain Step would also move it one step) and nothing moves.
    void StartObjects();
    // Steps frame by frame until the predicate holds, at most maxFrames frames; true when it held.
    // A predicate that already holds runs no frame.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames);

    // The scripted right hand at a world point (through the tracking space of the scene's "CameraRig").
    void RightHandAt(const engine::Vector3& world);
    // The right hand reaches the object, pulls the trigger, moves along `path` (world points) one
    // point a frame, lets go, and goes back to `rest` (in the tracking space).
    void DragWithRightHand(const engine::GameObject& object, const std::vector<engine::Vector3>& path,
                           const engine::Vector3& rest);

    std::vector<std::string> LogLines(engine::LogLevel level) const { return LinesOf(log, level); }
    std::vector<std::string> Errors() const { return LogLines(engine::LogLevel::Error); }
    std::vector<LogLine> log;

private:
    std::unique_ptr<TempDir> dataDir_;
    std::unique_ptr<engine::HeadlessRuntime> runtime_;
};

}  // namespace testing_support
