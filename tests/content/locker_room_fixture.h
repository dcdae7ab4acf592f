#pragma once
// The player in the locker room with a tracked right hand that presses what it is sent to, the way
// the modes and drills are started from there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/xr/desktop_xr.h"
#include "engine/xr/scripted_xr.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"

namespace testing_support {

class LockerRoomTest : public SceneTest {
protected:
    static constexpr int kFps = 72;
    static constexpr engine::Vector3 kRest{0.3f, 1.3f, 0.2f};  // the right hand, in the tracking space

    void SetUp() override {
        SceneTest::SetUp();
        auto& right = xr().input(engine::xr::Side::Right);
        right.tracked = true;
        right.position = kRest;
    }

    std::string Active() { return engine().scenes().activeSceneName(); }

    // The locker room as the player finds it: faded in, so his hand can press a button.
    void EnterLockerRoom() {
        ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, kFps * 5)) << "the locker room fades in";
    }

    // The right hand on `target`, the trigger pulled for a moment, the hand back at rest.
    void Press(const engine::GameObject& target) {
        auto& right = xr().input(engine::xr::Side::Right);
        ASSERT_NO_FATAL_FAILURE(RightHandAt(target.transform().position()));
        Step(3);
        right.indexTrigger = 1;
        Step(2);
        right.indexTrigger = 0;
        Step();
        right.position = kRest;
    }

    // An event from the keyboard or the mouse for the desktop backend's next frame.
    static void Queue(engine::xr::DesktopXr& desktop, engine::xr::DesktopEvent::Kind kind, const std::string& key = {},
                      float dx = 0, float dy = 0) {
        engine::xr::DesktopEvent e;
        e.kind = kind;
        e.key = key;
        e.button = 1;
        e.dx = dx;
        e.dy = dy;
        desktop.Queue(e);
    }

    // A desktop player's click on `target`: Tab and the mouse turn the head to it, the mouse and
    // the wheel bring the hand onto it, and the button goes down and, two frames on, up.
    void ClickWithTheMouseHand(engine::xr::DesktopXr& desktop, const engine::GameObject& target) {
        using Kind = engine::xr::DesktopEvent::Kind;
        const engine::Vector3 eyes = engine::Find("CameraRig")->transform().TransformPoint({0, desktop.eyeHeight, 0});
        const engine::Vector3 to = target.transform().position() - eyes;
        const float yaw = std::atan2(to.x, to.z) * 57.29578f;
        const float out = std::hypot(to.x, to.z);
        Queue(desktop, Kind::KeyDown, "Tab");
        Queue(desktop, Kind::MouseMotion, {}, yaw / desktop.degreesPerPixel);
        Queue(desktop, Kind::KeyUp, "Tab");
        // From the hand's rest (0.22 across, 0.2 below the eyes, 0.45 out) to the target.
        Queue(desktop, Kind::MouseMotion, {}, -0.22f / desktop.handPerPixel, -(to.y + 0.2f) / desktop.handPerPixel);
        Queue(desktop, Kind::MouseWheel, {}, 0, std::round((out - 0.45f) / 0.05f));
        Step(3);
        Queue(desktop, Kind::MouseButtonDown);
        Step(2);
        Queue(desktop, Kind::MouseButtonUp);
    }
};

}  // namespace testing_support
