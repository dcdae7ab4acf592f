/*
 * Feeds made-up keyboard, mouse and game controller events to a DesktopXr device and checks the
 * head, hands, sticks and named buttons that come out. Tests queue events, call Step to run a
 * frame, and then read the result through XrDevice or Input, so a queued event shows nothing until
 * the next Step. The fixture installs the device once per test, and held keys and hand placement
 * carry over from Step to Step within a test. Vibration runs the other way, from XrDevice out to
 * the device's rumble callback.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/xr/desktop_xr.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace engine;
using namespace engine::xr;
using Kind = DesktopEvent::Kind;

DesktopEvent KeyEvent(const std::string& key, bool down) { return {down ? Kind::KeyDown : Kind::KeyUp, key}; }
// dy grows downward as on a screen, so a negative dy raises the hand and a positive one lowers it
// or pitches the head down.
DesktopEvent Motion(float dx, float dy) {
    DesktopEvent e{Kind::MouseMotion};
    e.dx = dx;
    e.dy = dy;
    return e;
}
// Buttons are numbered 1, 2 and 3. The tests below tie 1 to the right index trigger, 2 to the
// right stick press and 3 to the right grip.
DesktopEvent MouseButton(int button, bool down) {
    DesktopEvent e{down ? Kind::MouseButtonDown : Kind::MouseButtonUp};
    e.button = button;
    return e;
}
DesktopEvent Axis(PadAxis axis, float value) {
    DesktopEvent e{Kind::PadAxis};
    e.axis = axis;
    e.value = value;
    return e;
}
DesktopEvent Pad(PadButton button, bool down) {
    DesktopEvent e{down ? Kind::PadButtonDown : Kind::PadButtonUp};
    e.padButton = button;
    return e;
}

// Fixture that puts a fresh DesktopXr into the engine for each test. Tests talk to it through
// `desktop` for input and through the XrDevice singleton for output.
class DesktopXrTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Installing needs the engine that the base class looks after, so the base SetUp has to
        // run first.
        desktop.Install(engine());
    }

    // Returns a reference to the controller's state, so a test that compares positions across a
    // Step copies the Vector3 out beforehand.
    const ControllerState& hand(Side side) const { return XrDevice::Get().controller(side); }

    // Flicks the mouse up by `pixelsPerFrame` for `frames` frames with the trigger held, as a
    // throw, and returns the right hand's tracked velocity over the last frame of the flick.
    Vector3 FlickVelocity(float pixelsPerFrame, int frames = 5) {
        // The trigger gets a Step of its own, so the press is already in place before the hand
        // starts to move.
        desktop.Queue(MouseButton(1, true));
        Step();
        EXPECT_EQ(hand(Side::Right).indexTrigger, 1.0f);
        // Measured after the trigger frame, so the first difference holds just the first motion.
        Vector3 before = hand(Side::Right).position, velocity{0, 0, 0};
        for (int i = 0; i < frames; ++i) {
            desktop.Queue(Motion(0, -pixelsPerFrame));
            Step();
            // Overwritten on each pass, so only the last frame's displacement over that frame's
            // length is returned. With zero frames the result stays at zero.
            velocity = (hand(Side::Right).position - before) / Time::unscaledDeltaTime;
            before = hand(Side::Right).position;
        }
        desktop.Queue(MouseButton(1, false));
        Step();
        EXPECT_EQ(hand(Side::Right).indexTrigger, 0.0f) << "releasing the button releases the trigger";
        return velocity;
    }

    // Public input side of the device under test. Its tunables, such as handPerPixel and
    // eyeHeight, are read back by the tests so that expected values follow them.
    DesktopXr desktop;
};

TEST_F(DesktopXrTest, MouseFlickGivesTheHandAVelocityThatFollowsIt) {
    Step();
    EXPECT_TRUE(hand(Side::Right).tracked);
    // 20 pixels for 10 frames is 200 pixels of travel. The motion queued next takes those 200
    // pixels back, and 40 pixels for 5 frames covers the same 200 again.
    const Vector3 slow = FlickVelocity(20, 10);
    // Back to rest, then twice as fast to the same place on the arc.
    desktop.Queue(Motion(0, 10 * 20));
    Step();
    const Vector3 fast = FlickVelocity(40, 5);
    // Upward and forward, as an overhand throw leaves the hand.
    EXPECT_GT(slow.y, 0.0f);
    // With the head unturned, forward is +z, so a rising hand that also gains z is moving up and
    // away from the player.
    EXPECT_GT(slow.z, 0.0f);
    EXPECT_NEAR(slow.x, 0.0f, 1e-4f);
    // Twice the pixels in a frame gives about twice the speed. The ratio is not exact because the
    // last slow frame spans pixels 180 to 200 of the arc and the last fast one 160 to 200, which
    // also explains the 3 degrees allowed between the directions.
    EXPECT_NEAR(glm::length(fast) / glm::length(slow), 2.0f, 0.05f);
    EXPECT_NEAR(math::Angle(fast, slow), 0.0f, 3.0f);
    // 20 pixels a frame at 72 frames a second is a brisk throwing hand, not a crawl or a bullet.
    EXPECT_GT(glm::length(fast), 10.0f);
    EXPECT_LT(glm::length(fast), 40.0f);
}

TEST_F(DesktopXrTest, FlickFollowsTheHeadWhenItHasTurned) {
    // Tab held, 600 pixels right at 0.15 degrees a pixel: the head turns 90 degrees to the right.
    desktop.Queue(KeyEvent("Tab", true));
    desktop.Queue(Motion(600, 0));
    // Queued after the motion but in the same frame. The head still turns, so events are applied
    // in the order they were queued, and the flick that follows moves the hand again because Tab
    // is up.
    desktop.Queue(KeyEvent("Tab", false));
    Step();
    EXPECT_NEAR(math::Angle(XrDevice::Get().head().rotation * math::kForward, math::kRight), 0.0f, 0.5f);
    const Vector3 velocity = FlickVelocity(30);
    EXPECT_GT(velocity.x, 0.0f) << "forward is now +x";
    // Forward was +z before the turn. After 90 degrees to the right it is +x, so the forward part
    // of the throw shows in x and almost nothing is left in z.
    EXPECT_NEAR(velocity.z, 0.0f, 0.01f);
    EXPECT_GT(velocity.y, 0.0f);
}

TEST_F(DesktopXrTest, MouseMovesTheHandButNotWhileLookingAround) {
    Step();
    const Vector3 start = hand(Side::Right).position;
    desktop.Queue(Motion(50, 0));
    Step();
    // A sideways motion moves the hand by handPerPixel for each pixel, here 50 times that value
    // along x.
    EXPECT_NEAR(hand(Side::Right).position.x - start.x, 50 * desktop.handPerPixel, 1e-5f);
    const Vector3 moved = hand(Side::Right).position;
    desktop.Queue(KeyEvent("Tab", true));
    desktop.Queue(Motion(0, 100));
    Step();
    // The head pitched down; the hand keeps its place in front of it.
    const HeadPose& head = XrDevice::Get().head();
    // At 0.15 degrees a pixel, 100 pixels would pitch the head 15 degrees, comfortably past the 10
    // asked for.
    EXPECT_GT(math::Angle(head.rotation * math::kForward, math::kForward), 10.0f);
    // Only the distance to the head is compared, because the hand swings round with the head and
    // its position in the world does change.
    EXPECT_NEAR(glm::length(hand(Side::Right).position - head.position), glm::length(moved - head.position), 1e-4f);
}

TEST_F(DesktopXrTest, WheelMovesTheHandNearerOrFartherWithinReach) {
    // Reads the live state on each call, so the same lambda serves before and after a Step.
    auto distance = [&] { return glm::length(hand(Side::Right).position - XrDevice::Get().head().position); };
    Step();
    const float start = distance();
    DesktopEvent wheel{Kind::MouseWheel};
    wheel.dy = 2;
    desktop.Queue(wheel);
    Step();
    EXPECT_GT(distance(), start);
    // Far more wheel travel than the hand's reach, so this lands on the near limit whatever the
    // step per notch is.
    wheel.dy = -100;
    desktop.Queue(wheel);
    Step();
    const float nearest = distance();
    EXPECT_LT(nearest, start);
    // The same event with dy still at -100. An unchanged distance shows that the hand had already
    // stopped at a limit.
    desktop.Queue(wheel);
    Step();
    EXPECT_FLOAT_EQ(distance(), nearest) << "the hand never goes behind the face";
}

// One row of the key table. The keys are pressed together, `holds` must be true while they are
// down and false once they are up, and `what` labels a failure.
struct KeyCase {
    std::vector<std::string> keys;
    std::function<bool(const XrDevice&)> holds;
    const char* what;
};

TEST_F(DesktopXrTest, KeysHoldTheirControlsAndNamedButtonsUntilLetGo) {
    // Builds a predicate that ignores the device and asks Input instead. The name is captured by
    // value because the outer lambda's parameter is gone by the time the predicate runs.
    auto button = [](const char* name) { return [name](const XrDevice&) { return Input::GetButton(name); }; };
    const std::vector<KeyCase> cases = {
        {{"W"}, [](const XrDevice& x) { return x.controller(Side::Left).thumbstick == Vector2(0, 1); }, "run forward"},
        {{"A", "S"},
         [](const XrDevice& x) {
             // Left and back together would be (-1, -1), of length 1.414. Scaled to length 1 that
             // is -0.7071 on both axes, so a diagonal is no faster than a straight run.
             return glm::length(x.controller(Side::Left).thumbstick - Vector2(-0.7071f, -0.7071f)) < 1e-3f;
         },
         "diagonal stays within the stick's circle"},
        {{"Up"},
         [](const XrDevice& x) {
             // Both sticks are checked, so an arrow key that leaked into the left stick would fail
             // here.
             return x.controller(Side::Right).thumbstick == Vector2(0, 1) &&
                    x.controller(Side::Left).thumbstick == Vector2(0, 0);
         },
         "arrows flick the right stick"},
        {{"Left Shift", "Left"},
         [](const XrDevice& x) {
             // Shift sends the arrow to the left stick instead of adding a second one, hence the
             // check that the right stick stays centred.
             return x.controller(Side::Left).thumbstick == Vector2(-1, 0) &&
                    x.controller(Side::Right).thumbstick == Vector2(0, 0);
         },
         "shift + arrows flick the left stick"},
        {{"Q"}, [](const XrDevice& x) { return x.controller(Side::Left).buttonOne; }, "left lower face button"},
        {{"E"}, [](const XrDevice& x) { return x.controller(Side::Left).buttonTwo; }, "left upper face button"},
        {{"R"}, button("Fire1"), "right lower face button is Fire1"},
        {{"F"}, button("Fire2"), "right upper face button is Fire2"},
        {{"Left Ctrl"}, button("Fire1"), "named key"},
        {{"Left Alt"}, button("Fire2"), "named key"},
        {{"C"}, button("SpectatorCamera"), "named key"},
        {{"Z"}, button("LeftStickPress"), "left stick press"},
        {{"X"}, button("RightStickPress"), "right stick press"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& key : c.keys) desktop.Queue(KeyEvent(key, true));
        Step();
        EXPECT_TRUE(c.holds(XrDevice::Get()));
        // Each row lets go of its own keys before the next begins, since the rows share one
        // device. The false result afterwards also shows that the predicate is not simply true at
        // rest.
        for (const std::string& key : c.keys) desktop.Queue(KeyEvent(key, false));
        Step();
        EXPECT_FALSE(c.holds(XrDevice::Get()));
    }
}

TEST_F(DesktopXrTest, EscapeOpensTheMenuAndAgainClosesIt) {
    // The press and release arrive within one frame, so the menu has to toggle on the press itself
    // and not on Escape still being down. The first pass opens it, the second closes it.
    for (const bool open : {true, false}) {
        desktop.Queue(KeyEvent("Escape", true));
        desktop.Queue(KeyEvent("Escape", false));
        Step();
        EXPECT_EQ(Input::GetButton("Pause"), open);
        EXPECT_EQ(desktop.menuOpen(), open);
        Step();
        EXPECT_EQ(Input::GetButton("Pause"), open) << "held until the next press";
    }
}

// Q and E are the left hand's face buttons, while Z and X press the sticks. This keeps the two
// pairs from overlapping.
TEST_F(DesktopXrTest, StickPressesAreNotTheFaceButtonsKeys) {
    desktop.Queue(KeyEvent("Q", true));
    desktop.Queue(KeyEvent("E", true));
    Step();
    EXPECT_FALSE(Input::GetButton("LeftStickPress"));
    EXPECT_FALSE(Input::GetButton("RightStickPress"));
}

TEST_F(DesktopXrTest, MouseButtonsAreTheRightTriggerGripAndStickPress) {
    desktop.Queue(MouseButton(3, true));
    desktop.Queue(MouseButton(2, true));
    Step();
    EXPECT_EQ(hand(Side::Right).gripTrigger, 1.0f);
    // Button 1 was not pressed, so the grip must not pull the index trigger along with it.
    EXPECT_EQ(hand(Side::Right).indexTrigger, 0.0f);
    // GetButtonDown reports the frame of the press, so it is read right after the single Step that
    // took the event in.
    EXPECT_TRUE(Input::GetButtonDown("RightStickPress"));
}

TEST_F(DesktopXrTest, GameControllerDrivesTheSameControls) {
    // The pad reports a stick pushed forward as negative Y, and the thumbstick counts forward as
    // positive, so the sign flips.
    desktop.Queue(Axis(PadAxis::LeftY, -1.0f));  // pushed away: forward
    desktop.Queue(Axis(PadAxis::RightX, 0.1f));  // resting drift
    desktop.Queue(Axis(PadAxis::TriggerRight, 0.8f));
    desktop.Queue(Axis(PadAxis::TriggerLeft, 0.3f));
    desktop.Queue(Pad(PadButton::RightShoulder, true));
    desktop.Queue(Pad(PadButton::A, true));
    desktop.Queue(Pad(PadButton::Start, true));
    desktop.Queue(Pad(PadButton::Y, true));
    Step();
    EXPECT_EQ(hand(Side::Left).thumbstick, Vector2(0, 1));
    EXPECT_EQ(hand(Side::Right).thumbstick, Vector2(0, 0)) << "inside the dead zone";
    // Pad triggers pass their partial value through, unlike a mouse button, which gives 0 or 1.
    EXPECT_FLOAT_EQ(hand(Side::Right).indexTrigger, 0.8f);
    EXPECT_FLOAT_EQ(hand(Side::Left).indexTrigger, 0.3f);
    // The shoulder is a plain on/off button, so it gives a full grip.
    EXPECT_EQ(hand(Side::Right).gripTrigger, 1.0f);
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_TRUE(Input::GetButton("Pause"));
    EXPECT_TRUE(Input::GetButton("SpectatorCamera"));
}

// Holds something on the keyboard, the mouse and the pad at once, so that one FocusLost event has
// to clear all three sources.
TEST_F(DesktopXrTest, LosingFocusLetsGoOfEverything) {
    desktop.Queue(KeyEvent("W", true));
    desktop.Queue(KeyEvent("Left Ctrl", true));
    desktop.Queue(MouseButton(1, true));
    desktop.Queue(Pad(PadButton::B, true));
    Step();
    ASSERT_TRUE(Input::GetButton("Fire1"));
    // No key-up or button-up events are queued. The focus event alone must release what is held,
    // or the controls would stay stuck.
    desktop.Queue(DesktopEvent{Kind::FocusLost});
    Step();
    EXPECT_EQ(hand(Side::Left).thumbstick, Vector2(0, 0));
    EXPECT_EQ(hand(Side::Right).indexTrigger, 0.0f);
    EXPECT_FALSE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetButton("Fire2"));
    // Game code sees an ordinary release edge, so anything waiting for the button to come up still
    // gets it.
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));
}

TEST_F(DesktopXrTest, HeadStandsAtEyeHeightWithTheHandsInFrontBelowIt) {
    Step();
    const HeadPose& head = XrDevice::Get().head();
    EXPECT_TRUE(head.tracked);
    EXPECT_FLOAT_EQ(head.position.y, desktop.eyeHeight);
    for (const Side side : {Side::Left, Side::Right}) {
        // This local hides the fixture's hand() inside the loop, which is why the controller is
        // fetched from XrDevice directly.
        const Vector3 hand = XrDevice::Get().controller(side).position;
        EXPECT_LT(hand.y, head.position.y);
        EXPECT_GT(hand.y, head.position.y - 0.6f) << "about chest high";
        EXPECT_GT(hand.z, head.position.z);
    }
    EXPECT_GT(hand(Side::Right).position.x, 0.0f);
    EXPECT_LT(hand(Side::Left).position.x, 0.0f);

    // A player at a screen sees his hands at rest: inside the view of a camera at the eyes, with a
    // margin for the glove around its centre.
    const float halfHeight = Camera{}.fieldOfView / 2 - 4.0f, halfWidth = 40.0f;
    for (const Side side : {Side::Left, Side::Right}) {
        // The head has not turned, so world axes serve as view axes and z is the depth ahead. The
        // angle off centre is atan(offset / depth); a hand 0.3 below and 0.5 ahead would sit about
        // 31 degrees down.
        const Vector3 seen = XrDevice::Get().controller(side).position - head.position;
        const char* name = side == Side::Left ? "left hand" : "right hand";
        EXPECT_LT(glm::degrees(std::atan(std::abs(seen.y) / seen.z)), halfHeight) << name;
        EXPECT_LT(glm::degrees(std::atan(std::abs(seen.x) / seen.z)), halfWidth) << name;
    }
}

// Holding H puts the right hand, and whatever it holds, at the head; letting go brings it back to
// where the mouse left it.
TEST_F(DesktopXrTest, HoldingHBringsTheRightHandToTheHead) {
    // Moves the hand off its rest position first, so that coming back to the mouse's place can be
    // told apart from a reset to rest.
    desktop.Queue(Motion(30, -40));
    Step();
    const Vector3 mouseHand = hand(Side::Right).position;
    // Checks that the hand starts well away from the head. Otherwise the check while H is held
    // could pass without any movement.
    ASSERT_GT(math::Distance(mouseHand, XrDevice::Get().head().position), 0.3f);

    desktop.Queue(KeyEvent("H", true));
    Step();
    EXPECT_LT(math::Distance(hand(Side::Right).position, XrDevice::Get().head().position), 1e-5f);
    EXPECT_TRUE(hand(Side::Right).tracked);

    desktop.Queue(KeyEvent("H", false));
    Step();
    EXPECT_LT(math::Distance(hand(Side::Right).position, mouseHand), 1e-5f);
}

TEST_F(DesktopXrTest, VibrationRumblesTheGameControllerUntilItEnds) {
    struct Rumble {
        float low, high, seconds;
    };
    std::vector<Rumble> rumbles;
    // Records each call in order, so the tests below can look at the latest pair of motor
    // strengths.
    desktop.rumble = [&](float low, float high, float seconds) { rumbles.push_back({low, high, seconds}); };
    Step();
    XrDevice::Get().SetVibration(Side::Right, 0.5f, 0.8f, 0.1f);
    // The pad is told from within SetVibration, with no Step in between.
    ASSERT_EQ(rumbles.size(), 1u);
    EXPECT_FLOAT_EQ(rumbles.back().high, 0.8f);
    // The right hand's strength, the third argument, drives the high motor and the left hand's
    // drives the low one.
    EXPECT_FLOAT_EQ(rumbles.back().low, 0.0f);
    EXPECT_FLOAT_EQ(rumbles.back().seconds, 0.1f);
    XrDevice::Get().SetVibration(Side::Left, 0.5f, 0.3f);
    EXPECT_FLOAT_EQ(rumbles.back().low, 0.3f);
    // Each call sends both motors together, so a change to one hand has to repeat the other's
    // current strength or it would be cut off.
    EXPECT_FLOAT_EQ(rumbles.back().high, 0.8f) << "the right hand still buzzes";
    // Stops the left hand by hand, which leaves only the right hand's timer to run out.
    XrDevice::Get().SetVibration(Side::Left, 0, 0);
    // The right hand's tenth of a second runs out on the clock and the pad is told.
    Step(10);
    // At 72 frames a second ten frames last about 0.139 seconds, past the 0.1 seconds asked for,
    // so the last call must carry zeros.
    EXPECT_FLOAT_EQ(rumbles.back().low, 0.0f);
    EXPECT_FLOAT_EQ(rumbles.back().high, 0.0f);
    EXPECT_FLOAT_EQ(rumbles.back().seconds, 0.0f);
}

TEST_F(DesktopXrTest, ReportsItselfAsAFoveatingDesktopDevice) {
    EXPECT_EQ(XrDevice::Get().info().deviceName, "DesktopXr");
    XrDevice::Get().SetFoveationLevel(FoveationLevel::Medium);
    EXPECT_EQ(XrDevice::Get().foveationLevel(), FoveationLevel::Medium);
    EXPECT_FALSE(DesktopXr::ControlsHelp().empty());
}

}  // namespace
