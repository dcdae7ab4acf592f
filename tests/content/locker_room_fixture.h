#pragma once
// The player in the locker room with a tracked right hand that presses what it is sent to, the way
// the modes and drills are started from there.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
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
};

}  // namespace testing_support
