/*
 * Builds a headless game around each test and gives the test the means to drive it. SetUp makes
 * the data folder and the log capture before the runtime, so both are in place when it starts, and
 * TearDown takes them down in reverse. Scene loading, hand movement and waiting all advance the
 * game through Step, which runs whole engine frames.
 */
#include "tests/support/scene_fixture.h"

#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/globals.h"
#include "game/scenes/scene_loader.h"

namespace testing_support {

void SceneTest::SetUp() {
    dataDir_ = std::make_unique<TempDir>();
    BeginTestSession(dataDir_->path(), log);
    ResetGlobalsForTesting();
    runtime_ = std::make_unique<engine::HeadlessRuntime>(content::StoreCatalog());
    content::RegisterScenes(engine().scenes());
}

void SceneTest::TearDown() {
    runtime_.reset();
    ResetGlobalsForTesting();
    EndTestSession();
    dataDir_.reset();
}

void SceneTest::RestartRuntime(std::unique_ptr<engine::Clock> clock) {
    // The old runtime goes before the records are reset and the new one is built, so the two do
    // not overlap.
    runtime_.reset();
    ResetGlobalsForTesting();
    runtime_ = std::make_unique<engine::HeadlessRuntime>(content::StoreCatalog(), std::move(clock));
    content::RegisterScenes(engine().scenes());
}

void SceneTest::RegisterScene(std::string name, engine::SceneBuilder builder) {
    engine().scenes().Register(std::move(name), std::move(builder));
}

void SceneTest::LoadScene(std::string_view name) {
    engine::SceneManager& scenes = engine().scenes();
    if (!scenes.Has(name)) FAIL() << "unknown scene '" << name << "'";
    ASSERT_TRUE(scenes.LoadScene(name)) << "scene '" << name << "' did not load";
    // Between frames the load takes effect at once; its objects start in the next frame.
    Step();
    ASSERT_EQ(scenes.activeSceneName(), name) << "another scene took over while '" << name << "' loaded";
    // A test's own scene has no loader to fade it in: it is shown at once.
    if (!engine::FindObjectOfType<SceneLoaderBase>()) SceneLoaderStatics().doneFading = true;
}

void SceneTest::StartObjects() {
    const float scale = engine::Time::timeScale;
    // The scale is saved and put back, so a test that runs at a time scale of its own keeps it.
    engine::Time::timeScale = 0.0f;
    Step();
    engine::Time::timeScale = scale;
}

void SceneTest::RightHandAt(const engine::Vector3& world) {
    engine::GameObject* rig = engine::Find("CameraRig");
    ASSERT_NE(rig, nullptr) << "the scene has no tracking space";
    // The scripted position is in tracking space, so the world point goes through the rig's
    // inverse transform.
    xr().input(engine::xr::Side::Right).position = rig->transform().InverseTransformPoint(world);
}

void SceneTest::DragWithRightHand(const engine::GameObject& object, const std::vector<engine::Vector3>& path,
                                  const engine::Vector3& rest) {
    auto& right = xr().input(engine::xr::Side::Right);
    RightHandAt(object.transform().position());
    Step(3);
    right.indexTrigger = 1;
    Step(2);
    for (const engine::Vector3& p : path) {
        RightHandAt(p);
        Step();
    }
    right.indexTrigger = 0;
    Step(2);
    right.position = rest;
    Step();
}

bool SceneTest::StepUntil(const std::function<bool()>& predicate, int maxFrames) {
    // The predicate is tested before the first frame and after each one: maxFrames = 2 allows
    // three tests and two frames. A quit request ends the wait early.
    for (int frame = 0;; ++frame) {
        if (predicate()) return true;
        if (frame == maxFrames || engine().quitRequested) return false;
        Step();
    }
}

}  // namespace testing_support
