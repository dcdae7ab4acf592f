/*
 * Drops a ball onto a box through the shared scene fixture, and so checks the fixture's helpers
 * along with the engine. SetUp registers the "Drop" scene, but nothing is built until a test calls
 * LoadScene. The tests then advance frames with Step or StepUntil and read the outcome from the
 * found objects, the static Time values and the error list. Loads that must succeed are wrapped in
 * ASSERT_NO_FATAL_FAILURE, because a fatal failure inside a helper would otherwise not stop the
 * calling test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/scene_fixture.h"

using engine::GameObject;

namespace {

// Remembers what its object landed on.
class Landing final : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override {
        if (collision.gameObject) landedOn.push_back(collision.gameObject->name);
    }
    std::vector<std::string> landedOn;
};

class SceneFixture : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        RegisterScene("Drop", [] {
            GameObject* ground = GameObject::Create("Ground");
            ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
            // A box 1 m high centred at y = -0.5 has its top at y = 0, so heights in the scene
            // read as heights above the ground.
            ground->AddComponent<engine::BoxCollider>().SetSize({20.0f, 1.0f, 20.0f});
            GameObject* ball = GameObject::Create("Ball");
            ball->transform().SetPosition({0.0f, 2.0f, 0.0f});
            ball->AddComponent<engine::SphereCollider>().SetRadius(0.25f);
            ball->AddComponent<engine::Rigidbody>();
            ball->AddComponent<Landing>();
        });
    }
};

TEST_F(SceneFixture, BodyFallsOntoTheGroundOfALoadedScene) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("Drop"));
    EXPECT_EQ(engine::Time::frameCount, 1);
    GameObject* ball = engine::Find("Ball");
    ASSERT_NE(ball, nullptr);
    const Landing* landing = ball->GetComponent<Landing>();
    // Free fall from 1.75 m above the surface takes about 0.6 s: well inside a second of frames.
    ASSERT_TRUE(StepUntil([&] { return !landing->landedOn.empty(); }, 72));
    EXPECT_EQ(landing->landedOn, std::vector<std::string>{"Ground"});
    // A contact reported before half a second would mean that the ball had not fallen the whole
    // way.
    EXPECT_GT(engine::Time::time, 0.5f);
    Step(72);
    // At rest the centre sits one radius, 0.25 m, above the surface.
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(SceneFixture, StepUntilGivesUpAfterItsFrames) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("Drop"));
    const int before = engine::Time::frameCount;
    EXPECT_FALSE(StepUntil([] { return false; }, 10));
    EXPECT_EQ(engine::Time::frameCount, before + 10);
    // A condition that already holds uses up no frame, so the count stays where the failed wait
    // left it.
    EXPECT_TRUE(StepUntil([] { return true; }, 10));
    EXPECT_EQ(engine::Time::frameCount, before + 10);
}

TEST_F(SceneFixture, UnknownSceneFailsTheTestAndLeavesTheSceneRunning) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("Drop"));
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // The reporter catches this fatal failure instead of failing the test. Its scope ends
        // before the checks below, so that they report normally.
        LoadScene("Nowhere");
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("Nowhere"), std::string::npos);
    EXPECT_EQ(engine().scenes().activeSceneName(), "Drop");
    EXPECT_NE(engine::Find("Ball"), nullptr);
}

TEST_F(SceneFixture, GameScenesAndStoreAreThere) {
    ASSERT_NO_FATAL_FAILURE(LoadScene(engine().scenes().startScene));
    EXPECT_NE(engine::Find("Platform"), nullptr);
    EXPECT_TRUE(StepUntil([&] { return runtime().store().IsInitialized(); }, 72));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
