// The developer aids as a developer meets them in the game's own scenes.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/scenes/device_setup.h"
#include "tests/support/scene_fixture.h"

namespace {

using DeveloperAidsTest = testing_support::SceneTest;

int Count(const engine::Engine& engine, const char* name) {
    int count = 0;
    for (const auto& object : engine.objects()) count += !object->destroyed() && object->name == name;
    return count;
}

// The aids are made once and live through every scene change, so a slow motion begun just before
// one still comes back to full speed and the step it replaced in the next scene.
TEST_F(DeveloperAidsTest, ASlowMotionBegunBeforeASceneChangeEndsInTheNextScene) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
    Step(10);
    const float step = engine::Time::fixedDeltaTime;
    auto* time = engine::FindObjectOfType<TimeManager>();
    ASSERT_NE(time, nullptr);
    time->DoSlowmotion();
    ASSERT_LT(engine::Time::timeScale, 1.0f);
    ASSERT_NO_FATAL_FAILURE(LoadScene("LoadScreen"));
    EXPECT_EQ(Count(engine(), "Developer Aids"), 1);
    EXPECT_EQ(engine::FindObjectOfType<TimeManager>(), time);
    Step(72 * 3);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime, step);
    ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
    EXPECT_EQ(Count(engine(), "Developer Aids"), 1);
}

}  // namespace
