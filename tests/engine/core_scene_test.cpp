/*
 * Checks how scenes replace one another: what is destroyed, what survives, in which order the
 * loaded handlers hear of it, and what happens when a load is nested, delayed, unknown or throws.
 * SetUp registers scenes "A" and "B", starts recording loaded names and then enters "A", so each
 * test begins there with "A" already in the record. Small components ask for loads from inside
 * Awake or Update, where a switch has to cope with code that is still running. The results are
 * read from the active scene name, object lookups, the record and the error log.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "tests/support/engine_fixture.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using testing_support::EngineTest;

namespace {

// Global, because the component that counts is itself gone by the time the count is read. SetUp
// sets it back to zero so that tests don't see each other's destructions.
int g_destroyed = 0;

class Tracked : public Component {
public:
    void OnDestroy() override { ++g_destroyed; }
};

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_destroyed = 0;
        engine().scenes().Register("A", [] { GameObject::Create("inA")->AddComponent<Tracked>(); });
        engine().scenes().Register("B", [] {
            GameObject::Create("inB1");
            GameObject::Create("inB2");
        });
        // Added before the first load, so "A" is the first entry in the record.
        engine().scenes().AddSceneLoaded([this](const std::string& name) { loaded.push_back(name); });
        engine().scenes().LoadScene("A");
    }
    std::vector<std::string> loaded;
};

class LoadsOnUpdate : public Component {
public:
    std::string target;
    void Update() override {
        if (!target.empty()) engine::Engine::Get().scenes().LoadScene(target);
        // Clearing the target makes the request one-shot; otherwise a surviving loader would ask
        // again on each update.
        target.clear();
    }
};

}  // namespace

TEST_F(SceneTest, SwitchKeepsSurvivorsAndNotifies) {
    EXPECT_EQ(engine().scenes().activeSceneName(), "A");
    GameObject* keeper = GameObject::Create("keeper");
    GameObject* keeperChild = GameObject::Create("keeperChild", &keeper->transform());
    engine::DontDestroyOnLoad(*keeperChild);  // marks the whole tree
    auto& loader = keeper->AddComponent<LoadsOnUpdate>();
    // A Ref turns false once its object is destroyed, which a raw pointer could not show.
    Ref<GameObject> inA(engine::Find("inA"));
    Step();
    loader.target = "B";
    Step();
    EXPECT_EQ(engine().scenes().activeSceneName(), "B");
    EXPECT_FALSE(inA);
    // Only "inA" carries a Tracked component, so leaving "A" counts exactly one destruction.
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_NE(engine::Find("keeper"), nullptr);
    EXPECT_NE(engine::Find("keeperChild"), nullptr);
    EXPECT_NE(engine::Find("inB1"), nullptr);
    // The four are keeper, keeperChild, inB1 and inB2.
    EXPECT_EQ(engine().ObjectCount(), 4u);
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
}

TEST_F(SceneTest, UnknownSceneLogsOneErrorAndKeepsCurrent) {
    EXPECT_FALSE(engine().scenes().LoadScene("Nowhere"));
    auto op = engine().scenes().LoadSceneAsync("Nowhere");
    Step(2);
    EXPECT_TRUE(op->failed);
    EXPECT_EQ(engine().scenes().activeSceneName(), "A");
    EXPECT_NE(engine::Find("inA"), nullptr);
    const auto errors = Errors();
    // The direct and the background request log one error each, which makes two.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Nowhere"), std::string::npos);
}

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
    auto op = engine().scenes().LoadSceneAsync("B");
    // Set before the first Step, so the load cannot activate in the meantime. Progress then waits
    // at 0.9 however many frames pass, and one frame after permission is given it reaches 1 with
    // the scene active.
    op->allowSceneActivation = false;
    EXPECT_EQ(op->progress, 0.0f);
    Step(5);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(engine().scenes().activeSceneName(), "A");
    op->allowSceneActivation = true;
    Step();
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine().scenes().activeSceneName(), "B");
    EXPECT_EQ(loaded.back(), "B");
}

namespace {

// Asks for another scene from its Awake, the way a loader leads straight on.
class LoadsOnAwake : public Component {
public:
    std::string target;
    explicit LoadsOnAwake(std::string t) : target(std::move(t)) {}
    void Awake() override { engine::Engine::Get().scenes().LoadScene(target); }
};

}  // namespace

TEST_F(SceneTest, LoadAskedForWhileAnotherSceneBuildsFollowsIt) {
    engine().scenes().Register("Hop", [] {
        // Awake asks for "B" while this builder is still running. The request waits until "Hop" is
        // complete and announced, hence the order A, Hop, B, and both objects of "Hop" are then
        // gone.
        GameObject::Create("hop")->AddComponent<LoadsOnAwake>("B");
        GameObject::Create("afterHop");
    });
    engine().scenes().LoadScene("Hop");
    EXPECT_EQ(engine().scenes().activeSceneName(), "B");
    EXPECT_EQ(loaded, (std::vector<std::string>{"A", "Hop", "B"}));
    EXPECT_EQ(engine::Find("hop"), nullptr);
    EXPECT_EQ(engine::Find("afterHop"), nullptr);
    EXPECT_NE(engine::Find("inB1"), nullptr);
    Step(2);
    EXPECT_EQ(engine().scenes().activeSceneName(), "B");
}

TEST_F(SceneTest, LoadAskedForByTheLoadedNotificationFollowsIt) {
    const int id = engine().scenes().AddSceneLoaded([this](const std::string& name) {
        // Reacts to "A" only, so the load of "B" that it causes does not set off another.
        if (name == "A") engine().scenes().LoadScene("B");
    });
    std::vector<std::string> seenLater;  // a handler after the one that asks: it hears of A before B
    engine().scenes().AddSceneLoaded([&seenLater](const std::string& name) { seenLater.push_back(name); });
    engine().scenes().LoadScene("A");
    engine().scenes().RemoveSceneLoaded(id);
    EXPECT_EQ(seenLater, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(engine().scenes().activeSceneName(), "B");
    EXPECT_EQ(engine::Find("inA"), nullptr);
}

TEST_F(SceneTest, BackgroundLoadIsDoneOnlyWhenItsSceneIsActive) {
    auto op = engine().scenes().LoadSceneAsync("B");
    auto& loader = GameObject::Create("loader")->AddComponent<LoadsOnUpdate>();
    Step();               // prepared: 0.9
    loader.target = "A";  // a direct load in the frame the background one could activate
    // Which load goes first is left open. What is checked after every frame is that a finished
    // operation has its scene active and an unfinished one stays below full progress.
    for (int i = 0; i < 3 && !op->isDone; ++i) {
        Step();
        if (op->isDone) {
            EXPECT_EQ(engine().scenes().activeSceneName(), "B");
        } else {
            EXPECT_LT(op->progress, 1.0f);
        }
    }
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(loaded.back(), "B");
}

TEST_F(SceneTest, ChildTakenOffASurvivorStillSurvives) {
    GameObject* keeper = GameObject::Create("keeper");
    GameObject* child = GameObject::Create("child", &keeper->transform());
    engine::DontDestroyOnLoad(*keeper);
    // The mark was put on the whole tree, so the child keeps it after leaving its parent.
    child->transform().SetParent(nullptr);
    GameObject* adopted = GameObject::Create("adopted");
    engine::DontDestroyOnLoad(*adopted);
    // The reverse case: an object marked by itself goes under a parent that belongs to the scene,
    // and is destroyed along with it.
    adopted->transform().SetParent(&engine::Find("inA")->transform());  // now part of the scene
    Ref<GameObject> childRef(child), adoptedRef(adopted);
    engine().scenes().LoadScene("B");
    EXPECT_TRUE(childRef);
    EXPECT_NE(engine::Find("keeper"), nullptr);
    EXPECT_FALSE(adoptedRef);
}

namespace {

class FaultySystem : public engine::System {
public:
    int calls = 0;
    void BeforeUpdate() override {
        // Counted before the throw, so the number shows that the loop keeps calling a system that
        // fails.
        ++calls;
        throw std::runtime_error("device fault");
    }
};

}  // namespace

TEST_F(SceneTest, FaultsInASystemOrASceneBuilderAreLoggedAndTheLoopGoesOn) {
    FaultySystem faulty;
    engine().AddSystem(faulty);
    engine().scenes().Register("Broken", [] {
        GameObject::Create("half-built");
        throw std::runtime_error("builder fault");
    });
    engine().scenes().AddSceneLoaded([](const std::string&) { throw std::runtime_error("handler fault"); });
    Step(2);
    // The load still counts as done although the builder throws: the scene becomes active and
    // keeps the object made before the fault.
    EXPECT_TRUE(engine().scenes().LoadScene("Broken"));
    Step(2);
    // The system is a local handed over by reference, so it is removed before the test body ends.
    engine().RemoveSystem(faulty);
    // Two frames before the load and two after it give four calls.
    EXPECT_EQ(faulty.calls, 4);
    EXPECT_FALSE(engine().inFrame());
    EXPECT_EQ(engine().scenes().activeSceneName(), "Broken");
    EXPECT_NE(engine::Find("half-built"), nullptr);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 6u);  // four system faults, the builder, the handler
    EXPECT_NE(errors[0].find("FaultySystem"), std::string::npos);
    EXPECT_NE(errors[0].find("device fault"), std::string::npos);
}
