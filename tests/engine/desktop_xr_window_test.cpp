/*
 * Runs the whole desktop runtime in a hidden SDL window and checks that window events change the
 * hands, buttons, clock, picture and sound. Tests push events into SDL's queue and call Frame,
 * which reads them, and then inspect the runtime or the Input, Time and Screen globals. SetUp
 * opens the runtime and skips the test when that fails, so test bodies can use it without a null
 * check. Those globals outlive a single test, so whatever a test or the fixture changes in them is
 * put back.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/io/folders.h"
#include "engine/render/camera.h"
#include "engine/runtime/desktop_runtime.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/virtual_display.h"
#include "tests/support/window_events.h"

namespace {

using namespace engine;

// The desktop runtime in a hidden window, on the fixed clock, with the window's events posted
// into SDL's queue as the windowing system would post them.
class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("GRIDIRON_DATA_DIR", data_.path().c_str(), 1);
        io::SetDataFolderOverride(data_.path());
        // Keeps only warnings. The callback holds `this`, so TearDown has to remove it before the
        // fixture goes away.
        Log::SetCapture([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) warnings_.emplace_back(text);
        });
        std::string why;
        const std::string display = testing_support::TestDisplay(why);
        // An empty name means no display was offered, and Open is then tried on whatever the
        // environment already has.
        if (!display.empty()) scope_ = std::make_unique<testing_support::DisplayScope>(display);
        runtime_ = Open(settings_, error_);
        // Skipping here bypasses the test body, but TearDown still runs with a null runtime_,
        // which reset() accepts.
        if (!runtime_) GTEST_SKIP() << error_ << (why.empty() ? "" : "; " + why);
    }

    void TearDown() override {
        // The runtime goes before the display scope, so its window is closed while the display is
        // still there.
        runtime_.reset();
        scope_.reset();
        Log::SetCapture(nullptr);
        ::unsetenv("GRIDIRON_DATA_DIR");
        io::SetDataFolderOverride({});
    }

    // Small, hidden and silent settings for quick frames. A test that needs something else changes
    // its own copy and calls Open again.
    static DesktopSettings HiddenSilent() {
        DesktopSettings settings;
        settings.window.width = 320;
        settings.window.height = 180;
        settings.window.hidden = true;
        settings.window.vsync = false;
        settings.frameCap = 0;
        settings.sound = false;
        return settings;
    }

    // Returns null and fills `error` when the runtime cannot start. Each call gets its own clock,
    // so a reopened runtime shares none with the one before.
    std::unique_ptr<DesktopRuntime> Open(const DesktopSettings& settings, std::string& error) {
        return DesktopRuntime::Open(store::Catalog{}, settings, std::make_unique<HeadlessClock>(), error);
    }

    void Key(SDL_Keycode key, bool down) { testing_support::PostKey(runtime_->window().id(), key, down); }
    void WindowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = runtime_->window().id();
        // SDL stores the window event's kind in a Uint8 field, hence the cast from the enum.
        e.window.event = Uint8(what);
        SDL_PushEvent(&e);
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime_->Frame();
    }
    const xr::ControllerState& hand(xr::Side side) { return runtime_->xr().controller(side); }

    // Share of bright text pixels at the top left, where the help shows.
    double HelpInk() {
        // Runs a frame first, so that keys posted just before the call have taken effect in the
        // picture.
        Frame();
        const std::string path = (data_.path() / "help.png").string();
        EXPECT_TRUE(runtime_->render().CaptureNow(path, 1));
        // Counts pixels with red and green above 200 in the left half and top 30 percent of the
        // picture. Blue is not looked at, so white and yellow text both count.
        return testing_support::Share(
            testing_support::LoadPicture(path), [](testing_support::Rgb c) { return c.r > 200 && c.g > 200; }, 0, 0,
            0.5, 0.3);
    }

    DesktopSettings settings_ = HiddenSilent();
    std::unique_ptr<DesktopRuntime> runtime_;
    std::string error_;
    std::vector<std::string> warnings_;

private:
    // Built before SetUp and destroyed after TearDown, so the data folder exists for as long as
    // the runtime does.
    testing_support::TempDir data_;
    std::unique_ptr<testing_support::DisplayScope> scope_;
};

TEST_F(DesktopWindowTest, KeysAndMouseFromTheWindowReachTheHandsNextFrame) {
    Frame();
    // A copy, because hand() returns a reference whose contents change with the frames below.
    const Vector3 rest = hand(xr::Side::Right).position;
    Key(SDLK_w, true);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    SDL_PushEvent(&click);
    // The first click takes the mouse, which drops motion queued with it.
    Frame();
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // Negative is upward, so 40 pixels should raise the hand, by more than 0.1 as checked below.
    motion.motion.yrel = -40;
    SDL_PushEvent(&motion);
    Frame();
    EXPECT_EQ(hand(xr::Side::Left).thumbstick, Vector2(0, 1));
    EXPECT_EQ(hand(xr::Side::Right).indexTrigger, 1.0f);
    EXPECT_GT(hand(xr::Side::Right).position.y, rest.y + 0.1f);
    // W was held across both frames above with a single key-down event. Only this release centres
    // the stick.
    Key(SDLK_w, false);
    Frame();
    EXPECT_EQ(hand(xr::Side::Left).thumbstick, Vector2(0, 0));
}

TEST_F(DesktopWindowTest, LosingFocusLetsGoOfHeldKeys) {
    Key(SDLK_LCTRL, true);
    Frame();
    ASSERT_TRUE(Input::GetButton("Fire1"));
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(Input::GetButton("Fire1"));
}

TEST_F(DesktopWindowTest, HelpShowsAtStartAndF1HidesAndShowsIt) {
    EXPECT_GT(HelpInk(), 0.01);
    // Press and release are both posted before HelpInk runs its frame, so the toggle must act on
    // the press.
    Key(SDLK_F1, true);
    Key(SDLK_F1, false);
    EXPECT_EQ(HelpInk(), 0.0);
    Key(SDLK_F1, true);
    Key(SDLK_F1, false);
    EXPECT_GT(HelpInk(), 0.01);
}

TEST_F(DesktopWindowTest, EscapeOpensTheMenuAndPausesTheGameUntilPressedAgain) {
    // Hides the help first, so any bright text found later would mean that Escape had brought it
    // back.
    Key(SDLK_F1, true);
    Key(SDLK_F1, false);
    // Deliberately not 1, so that restoring the saved scale can be told apart from resetting it to
    // the default.
    Time::timeScale = 0.5f;
    for (const bool open : {true, false}) {
        Key(SDLK_ESCAPE, true);
        Key(SDLK_ESCAPE, false);
        Frame(2);
        EXPECT_EQ(Input::GetButton("Pause"), open) << "the menu button stays held while the menu is open";
        EXPECT_EQ(Time::timeScale, open ? 0.0f : 0.5f) << "paused, then the game's own scale back";
        EXPECT_EQ(HelpInk(), 0.0) << "the help is F1's alone";
    }
    // timeScale is global and would otherwise slow the tests that follow in this process.
    Time::timeScale = 1;
}

TEST_F(DesktopWindowTest, MinimisedWindowPausesTheGame) {
    Frame(3);
    const int before = Time::frameCount;
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();  // reads the event
    // Taken after the frame that read the event, as that frame may still count. This is why the
    // check below allows before + 1.
    const int paused = Time::frameCount;
    Frame(3);
    EXPECT_EQ(Time::frameCount, paused);
    EXPECT_LE(paused, before + 1);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frame(3);
    EXPECT_GT(Time::frameCount, paused);
}

TEST_F(DesktopWindowTest, F11TogglesFullScreenAndBack) {
    Frame();
    ASSERT_FALSE(runtime_->window().fullscreen());
    for (const bool expected : {true, false}) {
        Key(SDLK_F11, true);
        Key(SDLK_F11, false);
        // Runs after a complete press and release, so the mode must flip once per press and not
        // again on the release.
        Frame(2);
        EXPECT_EQ(runtime_->window().fullscreen(), expected);
    }
}

TEST_F(DesktopWindowTest, ClosingTheWindowEndsTheRun) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Queued before the loop starts, because RunUntilClosed returns only when something closes the
    // window.
    SDL_PushEvent(&quit);
    runtime_->RunUntilClosed();
    EXPECT_TRUE(runtime_->closed());
}

TEST_F(DesktopWindowTest, ResizedWindowRendersAndCapturesAtItsNewSize) {
    SDL_SetWindowSize(SDL_GetWindowFromID(runtime_->window().id()), 400, 240);
    Frame(2);
    const Resolution screen = Screen::currentResolution();
    // A window system may refuse or alter the size, which says nothing about the renderer, so the
    // test skips instead of failing.
    if (screen.width != 400) GTEST_SKIP() << "the window system kept the size";
    EXPECT_EQ(screen.height, 240);
    const std::string path = (std::filesystem::temp_directory_path() / "gridiron-resized.png").string();
    ASSERT_TRUE(runtime_->render().CaptureNow(path, 1));
    // The picture's width comes from the file, so this checks the captured image itself and not
    // just the reported screen size.
    EXPECT_EQ(testing_support::LoadPicture(path).width, 400);
    std::filesystem::remove(path);
}

TEST_F(DesktopWindowTest, WithoutASoundCardTheGamePlaysSilentlyAndSaysSo) {
    // Closes the runtime from SetUp first, so that two of them are not open at once.
    runtime_.reset();
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    DesktopSettings settings = HiddenSilent();
    settings.sound = true;
    // SDL reads the driver name from the environment when audio starts, so the variable is set
    // before this call and cleared right after it to spare later tests.
    runtime_ = Open(settings, error_);
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(runtime_) << error_;
    EXPECT_FALSE(runtime_->soundOn());
    // back() on an empty vector is undefined, so this has to stop the test before the next line.
    ASSERT_FALSE(warnings_.empty());
    EXPECT_NE(warnings_.back().find("Sound is off"), std::string::npos) << warnings_.back();
    Frame(3);  // and the loop runs on
    EXPECT_EQ(Time::frameCount, 3);
}

}  // namespace
