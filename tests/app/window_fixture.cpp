/*
 * Opens the game in a hidden window for each test, which then posts mouse and key events and runs
 * frames by hand. Posted input waits in the queue, so a test runs a frame before looking for its
 * effect. Setup changes process-wide state (environment, data folder, globals) that teardown puts
 * back for the next test.
 */
#include "tests/app/window_fixture.h"

#include <cstdlib>
#include <filesystem>

#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/io/folders.h"
#include "game/core/globals.h"
#include "tests/support/window_events.h"

namespace testing_support {

void WindowGameTest::SetUp() {
    std::string why;
    const std::string display = TestDisplay(why);
    if (display.empty()) GTEST_SKIP() << why;
    scope_ = std::make_unique<DisplayScope>(display);
    ::setenv("GRIDIRON_DATA_DIR", data_.path().c_str(), 1);
    engine::io::SetDataFolderOverride(data_.path());
    ResetGlobalsForTesting();
    engine::Random::InitState(5);
    engine::DesktopSettings settings;
    settings.window.hidden = true;
    settings.window.vsync = false;
    settings.frameCap = 0;
    settings.sound = false;
    settings.showHelp = false;
    std::string error;
    runtime_ = engine::DesktopRuntime::Open(content::StoreCatalog(), settings,
                                            std::make_unique<engine::HeadlessClock>(), error);
    if (!runtime_) GTEST_SKIP() << error;
    content::RegisterScenes(runtime_->engine().scenes());
}

void WindowGameTest::TearDown() {
    // Runs after a skipped SetUp too, when either pointer may be null and reset does nothing. The
    // runtime goes first, so its window closes while the display scope still stands.
    runtime_.reset();
    scope_.reset();
    ResetGlobalsForTesting();
    engine::io::SetDataFolderOverride({});
    ::unsetenv("GRIDIRON_DATA_DIR");
}

void WindowGameTest::Frames(int n) {
    for (int i = 0; i < n; ++i) runtime_->Frame();
}

void WindowGameTest::Button(bool down) { PostMouseButton(runtime_->window().id(), down); }

void WindowGameTest::Motion(int dx, int dy) { PostMouseMotion(runtime_->window().id(), dx, dy); }

void WindowGameTest::KeyState(SDL_Keycode key, bool down) { PostKey(runtime_->window().id(), key, down); }

void WindowGameTest::Key(SDL_Keycode key) {
    for (const bool down : {true, false}) {
        // A frame after each event keeps press and release apart, so one key costs two frames.
        KeyState(key, down);
        Frames(1);
    }
}

Picture WindowGameTest::Shoot(const char* name) {
    const char* keep = std::getenv("GRIDIRON_TEST_PICTURES");
    const std::string path = (((keep && *keep) ? std::filesystem::path(keep) : pictures_.path()) / name).string();
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(runtime_->render().CaptureNow(path, 1)) << path;
    return LoadPicture(path);
}

}  // namespace testing_support
