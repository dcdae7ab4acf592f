// The desktop throw: a mouse flick with the left button held, released at the top, through the
// desktop stand-in for the headset and the game's own hands and throw.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/xr/desktop_xr.h"
#include "tests/game/hand_fixture.h"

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

TEST_F(DesktopThrowTest, AFlickThrowsAlongTheHandsPathAtASpeedThatFollowsTheMouse) {
    ASSERT_NO_FATAL_FAILURE(LoadRoomWithBallInHand());
    const Vector3 slowHand = Flick(10);
    const Vector3 slow = ball->rb->velocity();
    ASSERT_NO_FATAL_FAILURE(LoadRoomWithBallInHand({Mouse(DesktopEvent::Kind::MouseMotion, 0, 80)}));
    const Vector3 fastHand = Flick(20);
    const Vector3 fast = ball->rb->velocity();

    // Up and forward, the way the hand went, and twice as fast for a flick twice as fast.
    EXPECT_GT(slow.y, 0.0f);
    EXPECT_GT(slow.z, 0.0f);
    EXPECT_LT(engine::math::Angle(slow, slowHand), 1.0f);
    EXPECT_LT(engine::math::Angle(fast, fastHand), 1.0f);
    EXPECT_NEAR(glm::length(fast) / glm::length(slow), 2.0f, 0.05f);
    EXPECT_GT(glm::length(fast), glm::length(fastHand)) << "the throw power lengthens the arm";
    EXPECT_LE(glm::length(fast), Pickupable::MAX_THROW_SPEED + 1e-3f);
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
