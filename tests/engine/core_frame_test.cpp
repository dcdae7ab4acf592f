/*
 * Pins down the order in which one engine frame calls its phases. A component and a system append
 * a word to one shared list from each hook, and the tests compare that list with the expected
 * sequence. The fixed step is set equal to the frame length so that each frame holds one fixed
 * step; otherwise the sequences would vary. A last test loads a scene with a body already touching
 * the ground and checks that Start still comes before the contact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scene_fixture.h"

using engine::Component;
using engine::GameObject;

namespace {

// Shared by the component and the system, so their calls interleave in true order. It outlives
// each test and must be cleared before use.
std::vector<std::string> g_order;

// Logs the hooks of one frame's phases, from a component and from a system.
class PhaseLog final : public Component {
public:
    void Start() override {
        g_order.push_back("Start");
        StartRoutine(EveryFrame());
    }
    void FixedUpdate() override { g_order.push_back("FixedUpdate"); }
    void Update() override { g_order.push_back("Update"); }
    void LateUpdate() override { g_order.push_back("LateUpdate"); }
    void OnCollisionEnter(const engine::Collision&) override { g_order.push_back("CollisionEnter"); }

private:
    engine::Routine EveryFrame() {
        for (;;) {
            // Waits before the first entry, so a routine begun in Start logs nothing in that
            // frame. In the next one it runs after Update and before LateUpdate.
            co_await engine::NextFrame{};
            g_order.push_back("routine");
        }
    }
};

class SystemLog final : public engine::System {
public:
    void BeginFrame() override { g_order.push_back("BeginFrame"); }
    void FixedStep(float) override { g_order.push_back("FixedStep"); }
    void PollInput() override { g_order.push_back("PollInput"); }
    void BeforeUpdate() override {
        g_order.push_back("BeforeUpdate");
        if (spawnOnce) {
            // Cleared before the object is made, so that later frames do not spawn another.
            spawnOnce = false;
            GameObject::Create("spawned")->AddComponent<PhaseLog>();
        }
    }
    void Render() override { g_order.push_back("Render"); }
    void EndOfFrame() override { g_order.push_back("EndOfFrame"); }
    bool spawnOnce = false;
};

class FrameOrderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_order.clear();
        engine::Time::fixedDeltaTime = 1.0f / 72.0f;  // one step per headless frame
        engine().AddSystem(systems);
    }
    void TearDown() override {
        // The system is a member of the test and the engine holds on to it, so it is taken out
        // before the base class shuts things down.
        engine().RemoveSystem(systems);
        EngineTest::TearDown();
    }
    SystemLog systems;
};

TEST_F(FrameOrderTest, NewComponentStartsBeforeTheFramesFixedSteps) {
    GameObject::Create("o")->AddComponent<PhaseLog>();
    Step(2);
    const std::vector<std::string> firstFrame{"BeginFrame",   "Start",  "FixedUpdate", "FixedStep", "PollInput",
                                              "BeforeUpdate", "Update", "LateUpdate",  "Render",    "EndOfFrame"};
    const std::vector<std::string> secondFrame{"BeginFrame", "FixedUpdate", "FixedStep",  "PollInput", "BeforeUpdate",
                                               "Update",     "routine",     "LateUpdate", "Render",    "EndOfFrame"};
    std::vector<std::string> expected = firstFrame;
    // The second frame has no Start, which runs once, but gains the routine's entry.
    expected.insert(expected.end(), secondFrame.begin(), secondFrame.end());
    EXPECT_EQ(g_order, expected);
}

TEST_F(FrameOrderTest, ComponentMadeBeforeUpdateStartsBeforeItsFirstUpdate) {
    systems.spawnOnce = true;
    Step();
    // It missed the frame's fixed step, which ran before it existed; it starts before its Update.
    EXPECT_EQ(g_order, (std::vector<std::string>{"BeginFrame", "FixedStep", "PollInput", "BeforeUpdate", "Start",
                                                 "Update", "LateUpdate", "Render", "EndOfFrame"}));
}

// A body resting on the ground when its scene loads touches it in the first physics step.
class StartBeforeContactTest : public testing_support::SceneTest {};

TEST_F(StartBeforeContactTest, BodyOnTheGroundStartsBeforeItHearsTheContact) {
    g_order.clear();
    engine::Time::fixedDeltaTime = 1.0f / 72.0f;
    RegisterScene("Standing", [] {
        GameObject* ground = GameObject::Create("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0. The sphere below has
        // radius 0.5 and its centre at 0.49, so it reaches down to -0.01 and overlaps the ground
        // from the outset.
        ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
        ground->AddComponent<engine::BoxCollider>().SetSize({10.0f, 1.0f, 10.0f});
        GameObject* player = GameObject::Create("Player");
        player->transform().SetPosition({0.0f, 0.49f, 0.0f});
        player->AddComponent<engine::SphereCollider>().SetRadius(0.5f);
        player->AddComponent<engine::Rigidbody>();
        player->AddComponent<PhaseLog>();
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("Standing"));
    // Guards the copy of the first three entries below, which would run past the end of a shorter
    // list.
    ASSERT_GE(g_order.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(g_order.begin(), g_order.begin() + 3)),
              (std::vector<std::string>{"Start", "FixedUpdate", "CollisionEnter"}));
}

}  // namespace
