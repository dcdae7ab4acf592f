/*
 * Tests the scripted headset device that stands in for hardware, along with the fade, vibration
 * and named buttons the game reads through XrDevice. A test changes the raw inputs or sets a
 * script, calls Step, and then reads the published state; changes are not visible before that
 * step. The frame counts rest on the fixture's 72 steps per second.
 */
#include <gtest/gtest.h>

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/xr/keyboard_buttons.h"
#include "engine/xr/scripted_xr.h"
#include "tests/support/device_fixture.h"

namespace engine::xr {
namespace {

using XrTest = testing_support::DeviceTest;

// At 72 steps a second, 36 steps give 0.5, 71 are still short of 1 and the 72nd arrives exactly.
// The time scale of 0 shows that the fade runs on unscaled time and still works while the game is
// paused.
TEST_F(XrTest, FadeOutReachesDarkAfterOneUnscaledSecond) {
    Time::timeScale = 0.0f;
    XrDevice::Get().fade().FadeOut(1.0f);
    Step(36);
    EXPECT_NEAR(xr.fade().level(), 0.5f, 1e-3f);
    Step(35);
    EXPECT_LT(xr.fade().level(), 1.0f);
    Step(1);
    EXPECT_EQ(xr.fade().level(), 1.0f);
    EXPECT_FALSE(xr.fade().isFading());
}

TEST_F(XrTest, InputsSetNowAreWhatTheGameReadsNextFrame) {
    xr.input(Side::Right).thumbstick = {0.0f, 0.9f};
    xr.input(Side::Right).indexTrigger = 0.95f;
    xr.input(Side::Left).tracked = false;
    xr.headInput().position = {0, 1.7f, 0};
    // Still the old value: the game must not see an input change in the middle of a frame.
    EXPECT_EQ(XrDevice::Get().controller(Side::Right).indexTrigger, 0.0f);
    Step(1);
    const XrDevice& device = XrDevice::Get();
    EXPECT_EQ(&device, &xr);
    EXPECT_EQ(device.controller(Side::Right).thumbstick, (Vector2{0.0f, 0.9f}));
    EXPECT_EQ(device.controller(Side::Right).indexTrigger, 0.95f);
    EXPECT_FALSE(device.controller(Side::Left).tracked);
    EXPECT_TRUE(device.controller(Side::Right).tracked);
    EXPECT_EQ(device.head().position, (Vector3{0, 1.7f, 0}));
}

// Five runs of 0.1 give 0.5 after five frames. Were inputs published before the script ran, the
// controller would be one run behind, at 0.4.
TEST_F(XrTest, ScriptRunsEveryFrameBeforeInputsArePublished) {
    // A throwing motion: the hand moves forward a little every frame.
    xr.SetScript([](ScriptedXr& s, int) { s.input(Side::Right).position.z += 0.1f; });
    Step(5);
    EXPECT_NEAR(xr.controller(Side::Right).position.z, 0.5f, 1e-5f);
}

TEST_F(XrTest, AScriptCanHandOverToTheNextOneFromInside) {
    // Counts the live copies of the first script's captures, to see whether it went on after
    // handing over with its captures already destroyed.
    struct Counted {
        int* live;
        explicit Counted(int* l) : live(l) { ++*live; }
        // Declaring the copy constructor leaves the type without a move constructor, so moves copy
        // too and the count stays balanced.
        Counted(const Counted& other) : live(other.live) { ++*live; }
        ~Counted() { --*live; }
    };
    int firstCopies = 0;
    bool wentOnAlive = false;
    int secondRuns = 0;
    xr.SetScript([counted = Counted(&firstCopies), &wentOnAlive, &secondRuns](ScriptedXr& s, int) {
        // This replaces the script that is running at this moment. The device has to keep the old
        // one alive until it returns, since the lines after this call still use its captures.
        s.SetScript([&secondRuns](ScriptedXr& next, int) {
            ++secondRuns;
            next.input(Side::Right).indexTrigger = 1.0f;
        });
        wentOnAlive = *counted.live > 0;
        s.input(Side::Right).buttonOne = true;
    });
    Step(1);
    EXPECT_TRUE(wentOnAlive);
    EXPECT_TRUE(xr.controller(Side::Right).buttonOne);
    // The new script waits for the next frame; it does not run in the frame that set it.
    EXPECT_EQ(secondRuns, 0);
    Step(1);
    EXPECT_EQ(secondRuns, 1);
    EXPECT_EQ(xr.controller(Side::Right).indexTrigger, 1.0f);
}

// Down holds only for the frame of the press, GetButton for as long as it is held, and Up only for
// the frame of the release. Left and right stick presses are separate buttons.
TEST_F(XrTest, NamedButtonsFollowTheControllerBindings) {
    xr.input(Side::Right).buttonOne = true;
    Step(1);
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    EXPECT_FALSE(Input::GetButton("Fire2"));
    Step(1);
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    xr.input(Side::Right).buttonOne = false;
    xr.input(Side::Left).menu = true;
    xr.input(Side::Left).thumbstickPress = true;
    Step(1);
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));
    EXPECT_TRUE(Input::GetButton("Pause"));
    EXPECT_TRUE(Input::GetButtonDown("LeftStickPress"));
    EXPECT_FALSE(Input::GetButton("RightStickPress"));
}

TEST_F(XrTest, KeyboardMapFeedsTheSameButtons) {
    KeyboardButtons keys;
    keys.Install();
    keys.SetKey("Escape", true);
    keys.SetKey("C", true);
    Step(1);
    EXPECT_TRUE(Input::GetButton("Pause"));
    EXPECT_TRUE(Input::GetButtonDown("SpectatorCamera"));
    keys.SetKey("Escape", false);
    Step(1);
    EXPECT_TRUE(Input::GetButtonUp("Pause"));
    // Binds a further key at run time; it needs no second Install.
    keys.Bind("F12", "Fire1");
    keys.SetKey("F12", true);
    Step(1);
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
}

// 0.2 s is 14.4 frames at 72 a second, so the vibration is on after 14 steps and over after 16,
// whatever the time scale.
TEST_F(XrTest, VibrationIsReadBackAndEndsAfterItsDuration) {
    Time::timeScale = 0.0f;
    xr.SetVibration(Side::Right, 1.0f, 0.2f, 0.2f);
    EXPECT_TRUE(xr.vibration(Side::Right).active());
    EXPECT_EQ(xr.vibration(Side::Right).frequency, 1.0f);
    EXPECT_EQ(xr.vibration(Side::Right).amplitude, 0.2f);
    EXPECT_FALSE(xr.vibration(Side::Left).active());
    Step(14);
    EXPECT_TRUE(xr.vibration(Side::Right).active());
    Step(2);
    EXPECT_FALSE(xr.vibration(Side::Right).active());

    // Without a duration it goes on until told to stop, here well past 2 s. The call with zeros
    // ends it at once and counts as a request too.
    xr.SetVibration(Side::Left, 1.0f, 0.2f);
    Step(200);
    EXPECT_TRUE(xr.vibration(Side::Left).active());
    xr.SetVibration(Side::Left, 0.0f, 0.0f);
    EXPECT_FALSE(xr.vibration(Side::Left).active());
    EXPECT_EQ(xr.vibration(Side::Left).requests, 2);
}

TEST_F(XrTest, DeviceReportAndFoveation) {
    xr.deviceInfo().headsetType = 4100;
    xr.deviceInfo().processorType = "ARM64 FP ASIMD AES";
    EXPECT_EQ(XrDevice::Get().headsetType(), 4100);
    EXPECT_EQ(XrDevice::Get().info().processorType, "ARM64 FP ASIMD AES");

    // Without support the level stays Off, and asking twice warns only once, so a repeated request
    // does not fill the log.
    xr.SetFoveationLevel(FoveationLevel::High);
    xr.SetFoveationLevel(FoveationLevel::High);
    EXPECT_EQ(xr.foveationLevel(), FoveationLevel::Off);
    EXPECT_EQ(LogLines(LogLevel::Warning).size(), 1u);
    xr.deviceInfo().foveationSupported = true;
    xr.SetFoveationLevel(FoveationLevel::Low);
    EXPECT_EQ(xr.foveationLevel(), FoveationLevel::Low);
}

// The inner device becomes current when built and hands back to the fixture's when destroyed at
// the end of the block.
TEST_F(XrTest, WhenTheNewestDeviceGoesTheOneBeforeItIsCurrentAgain) {
    {
        ScriptedXr other;
        EXPECT_EQ(&XrDevice::Get(), &other);
    }
    EXPECT_EQ(&XrDevice::Get(), &xr);
}

// A plain TEST, so the fixture creates no device. Get still returns a usable one, so game code can
// read it without checking first.
TEST(XrIdle, WithoutADeviceNothingIsPressedOrTracked) {
    const XrDevice& idle = XrDevice::Get();
    EXPECT_FALSE(idle.controller(Side::Left).tracked);
    EXPECT_EQ(idle.controller(Side::Right).indexTrigger, 0.0f);
    EXPECT_FALSE(idle.IsHeld("Fire1"));
}

}  // namespace
}  // namespace engine::xr
