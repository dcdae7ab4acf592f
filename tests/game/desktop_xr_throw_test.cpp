// The desktop throw: a mouse flick with the left button held, released at the top, through the
// desktop stand-in for the headset and the game's own hands and throw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/xr/desktop_xr.h"
#include "tests/game/hand_fixture.h"
#include "tests/support/flick_table.h"

using engine::Vector3;
using engine::xr::DesktopEvent;
using engine::xr::Side;

namespace {

DesktopEvent Mouse(DesktopEvent::Kind kind, float dx = 0, float dy = 0) {
    DesktopEvent e;
    e.kind = kind;
    e.button = 1;
    e.dx = dx;
    e.dy = dy;
    return e;
}

}  // namespace

class DesktopThrowTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        engine::Physics::gravity = {0, 0, 0};
        desktop = std::make_unique<engine::xr::DesktopXr>();
        desktop->Install(engine());
    }
    void TearDown() override {
        desktop.reset();
        HandSceneTest::TearDown();
    }

    // The ball waits where the right hand rests, so the hand touches it at once.
    void LoadRoomWithBallInHand(const std::vector<DesktopEvent>& before = {}) {
        for (const DesktopEvent& e : before) desktop->Queue(e);
        Step();
        const Vector3 rest = engine::xr::XrDevice::Get().controller(Side::Right).position;
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [this, rest] { ball = &AddProp("Ball", rest); }));
        Step(3);
        ASSERT_EQ(rightHand->closestTouched.get(), &ball->gameObject());
    }

    // Holds the button, flicks the mouse up by `pixels` a frame for `frames` frames and lets go in
    // the last; returns the hand's own velocity over the flick.
    Vector3 Flick(float pixels, int frames = 8) {
        desktop->Queue(Mouse(DesktopEvent::Kind::MouseButtonDown));
        Step();
        EXPECT_TRUE(ball->activated()) << "the trigger took the ball";
        const Vector3 start = engine::xr::XrDevice::Get().controller(Side::Right).position;
        for (int frame = 1; frame <= frames; ++frame) {
            desktop->Queue(Mouse(DesktopEvent::Kind::MouseMotion, 0, -pixels));
            if (frame == frames) desktop->Queue(Mouse(DesktopEvent::Kind::MouseButtonUp));
            Step();
        }
        EXPECT_FALSE(ball->activated()) << "released";
        const Vector3 end = engine::xr::XrDevice::Get().controller(Side::Right).position;
        return (end - start) / (float(frames) * engine::Time::unscaledDeltaTime);
    }

    std::unique_ptr<engine::xr::DesktopXr> desktop;
    Pickupable* ball = nullptr;
};

// The flick's speed sets the throw's speed; how far up the arc the hand has come when the button
// goes up sets its angle, from a lob early to a line drive late. Figures at 72 frames a second.
TEST_F(DesktopThrowTest, FlickSpeedSetsTheThrowSpeedAndTheLetGoSetsItsAngle) {
    testing_support::PrintFlickTableHead();
    for (const testing_support::FlickCase& c : testing_support::kFlickCases) {
        SCOPED_TRACE(::testing::Message() << c.pixelsPerFrame << " pixels a frame for " << c.frames << " frames");
        // The mouse first goes all the way down and back, so every flick starts with the hand at rest.
        ASSERT_NO_FATAL_FAILURE(LoadRoomWithBallInHand(
            {Mouse(DesktopEvent::Kind::MouseMotion, 0, 1000), Mouse(DesktopEvent::Kind::MouseMotion, 0, -150)}));
        Flick(c.pixelsPerFrame, c.frames);
        testing_support::ExpectFlickThrow(c, ball->rb->velocity());
    }
}

TEST_F(DesktopThrowTest, ASidewaysFlickAimsToThatSide) {
    ASSERT_NO_FATAL_FAILURE(LoadRoomWithBallInHand());
    desktop->Queue(Mouse(DesktopEvent::Kind::MouseButtonDown));
    Step();
    for (int frame = 1; frame <= 10; ++frame) {
        desktop->Queue(Mouse(DesktopEvent::Kind::MouseMotion, 10, -30));
        if (frame == 10) desktop->Queue(Mouse(DesktopEvent::Kind::MouseButtonUp));
        Step();
    }
    const Vector3 v = ball->rb->velocity();
    EXPECT_GT(v.x, 0.2f * v.z) << "to the right";
    EXPECT_GT(v.z, 0.0f);
}

TEST_F(DesktopThrowTest, TheFlickThrowsWhereTheHeadLooks) {
    // Tab + 600 pixels right: the head, and the hand in front of it, turn a quarter to the right.
    using Kind = DesktopEvent::Kind;
    DesktopEvent tab{Kind::KeyDown, "Tab"};
    DesktopEvent tabUp{Kind::KeyUp, "Tab"};
    ASSERT_NO_FATAL_FAILURE(LoadRoomWithBallInHand({tab, Mouse(Kind::MouseMotion, 600, 0), tabUp}));
    Flick(15);
    const Vector3 v = ball->rb->velocity();
    EXPECT_GT(v.x, 0.0f) << "forward is +x now";
    EXPECT_NEAR(v.z, 0.0f, 0.05f * glm::length(v));
    EXPECT_GT(v.y, 0.0f);
}
