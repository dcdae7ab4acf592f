/*
 * Tests the fade level by itself, advancing it by hand with no device or frames.
 */
#include <gtest/gtest.h>

#include "engine/xr/screen_fade.h"

namespace engine::xr {
namespace {

// The time covers the distance left: from 0.5, a 2 s fade is at 0.75 after 1 s. Advancing past the
// end stops at exactly 1.
TEST(ScreenFadeLevel, FadesLinearlyFromTheCurrentLevel) {
    ScreenFade fade;
    fade.SetLevel(0.5f);
    fade.FadeOut(2.0f);
    fade.Advance(1.0f);
    EXPECT_NEAR(fade.level(), 0.75f, 1e-6f);
    EXPECT_TRUE(fade.isFading());
    fade.Advance(1.5f);
    EXPECT_EQ(fade.level(), 1.0f);
    EXPECT_FALSE(fade.isFading());

    fade.FadeIn(1.0f);
    fade.Advance(0.25f);
    EXPECT_NEAR(fade.level(), 0.75f, 1e-6f);
    fade.SetLevel(0.1f);  // setting a level ends the fade
    fade.Advance(1.0f);
    EXPECT_NEAR(fade.level(), 0.1f, 1e-6f);
}

// A zero time takes effect without any Advance.
TEST(ScreenFadeLevel, ZeroTimeIsImmediateAndLevelsClamp) {
    ScreenFade fade;
    fade.FadeOut(0.0f);
    EXPECT_EQ(fade.level(), 1.0f);
    fade.SetLevel(-3.0f);
    EXPECT_EQ(fade.level(), 0.0f);
    fade.SetLevel(7.0f);
    EXPECT_EQ(fade.level(), 1.0f);
}

}  // namespace
}  // namespace engine::xr
