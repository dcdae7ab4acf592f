#pragma once
// The game in a hidden window on the test display, driven as a person drives it: SDL events posted
// into the window's queue, frames on the headless clock, pictures of the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/runtime/desktop_runtime.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/virtual_display.h"

namespace testing_support {

// Skipped without a display or a window. A data folder of its own, fresh globals, seed 5, no sound.
class WindowGameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Frames(int n);
    // Posted for the next frame to read.
    void Button(bool down);
    void Motion(int dx, int dy);
    void KeyState(SDL_Keycode key, bool down);
    // Pressed in one frame and let go in the next.
    void Key(SDL_Keycode key);
    // The window as it stands, kept in $GRIDIRON_TEST_PICTURES when set (to look at), else in a
    // temporary folder.
    Picture Shoot(const char* name);

    std::unique_ptr<engine::DesktopRuntime> runtime_;

private:
    TempDir data_, pictures_;
    std::unique_ptr<DisplayScope> scope_;
};

}  // namespace testing_support
