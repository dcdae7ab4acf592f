// The desktop throw's table of flicks, played as a person plays it: the mouse's button and motion
// posted into SDL's queue and read by the window's own event pump, the game's hands and throw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/xr_device.h"
#include "game/interaction/hand_steamvr.h"
#include "game/interaction/pickupable.h"
#include "game/scenes/scene_loader.h"
#include "tests/app/window_fixture.h"
#include "tests/support/flick_table.h"

namespace {

using engine::Vector3;
using engine::xr::Side;

class WindowFlickTest : public testing_support::WindowGameTest {
protected:
    void TearDown() override {
        engine::Physics::ResetSettings();
        WindowGameTest::TearDown();
    }

    static void AddHand(bool right) {
        auto* object = engine::GameObject::Create(right ? "RightHand" : "LeftHand");
        auto& body = object->AddComponent<engine::Rigidbody>();
        body.SetIsKinematic(true);
        body.SetUseGravity(false);
        auto& sphere = object->AddComponent<engine::SphereCollider>();
        sphere.SetRadius(0.1f);
        sphere.SetIsTrigger(true);
        object->AddComponent<HandSteamVR>(right);
    }

    // A room with both hands and a ball waiting where the right hand rests, so the hand touches it
    // at once. The mouse first goes all the way down and back, so every flick starts at rest.
    void LoadRoomWithBallInHand() {
        Motion(0, 1000);
        Motion(0, -150);
        Frames(1);
        const Vector3 rest = engine::xr::XrDevice::Get().controller(Side::Right).position;
        runtime_->engine().scenes().Register("FlickRoom", [this, rest] {
            AddHand(true);
            AddHand(false);
            auto* object = engine::GameObject::Create("Ball");
            object->transform().SetPosition(rest);
            auto& body = object->AddComponent<engine::Rigidbody>();
            body.SetUseGravity(false);
            object->AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
            ball = &object->AddComponent<Pickupable>();
        });
        ASSERT_TRUE(runtime_->engine().scenes().LoadScene("FlickRoom"));
        // A room of the test's own has no loader to fade it in: it is shown at once.
        SceneLoaderStatics().doneFading = true;
        Frames(3);
    }

    // Holds the button, flicks the mouse up by `pixels` a frame for `frames` frames and lets go in
    // the last.
    void Flick(int pixels, int frames) {
        Button(true);
        Frames(1);
        ASSERT_TRUE(ball->activated()) << "the click took the ball";
        for (int frame = 1; frame <= frames; ++frame) {
            Motion(0, -pixels);
            if (frame == frames) Button(false);
            Frames(1);
        }
        ASSERT_FALSE(ball->activated()) << "released";
    }

    Pickupable* ball = nullptr;
};

// Faster flicks throw faster; letting go early lobs, late drives. Figures at the window's 72 frames
// a second, the same as the headset stand-in's own table.
TEST_F(WindowFlickTest, FasterFlicksThrowFasterAndTheLetGoSetsTheAngle) {
    engine::Physics::gravity = {0, 0, 0};
    testing_support::PrintFlickTableHead();
    for (const testing_support::FlickCase& c : testing_support::kFlickCases) {
        SCOPED_TRACE(::testing::Message() << c.pixelsPerFrame << " pixels a frame for " << c.frames << " frames");
        ASSERT_NO_FATAL_FAILURE(LoadRoomWithBallInHand());
        ASSERT_NO_FATAL_FAILURE(Flick(c.pixelsPerFrame, c.frames));
        testing_support::ExpectFlickThrow(c, ball->rb->velocity());
    }
}

}  // namespace
