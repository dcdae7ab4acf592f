/*
 * Exercises the life of objects and components as the engine steps: waking, starting, per-frame
 * hooks, disabling and destruction, along with lookups, prefabs, time and random numbers. Small
 * components write each hook they receive into a shared list, and the tests compare it with the
 * exact order expected. Ref handles show when an object counts as destroyed, which can come
 * earlier than the release of its memory. A Destroy made during a frame waits for the frame's end,
 * while one made between frames acts at once; many expectations here rest on that difference.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "tests/support/engine_fixture.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using testing_support::EngineTest;

namespace {

// Common to the recording components, so that calls from different objects line up in one
// sequence. HookOrderTest clears it before each test.
std::vector<std::string> g_calls;

// Records every hook it receives as "<tag>.<hook>".
class Recorder : public Component {
public:
    explicit Recorder(std::string t) : tag(std::move(t)) {}
    std::string tag;
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
};

class SpawnsInUpdate : public Component {
public:
    void Update() override {
        // Adds its component just once; without the flag another would appear each frame.
        if (spawned) return;
        spawned = true;
        gameObject().AddComponent<Recorder>("late");
    }
    bool spawned = false;
};

class Thrower : public Component {
public:
    void Update() override { throw std::runtime_error("boom"); }
};

class Counter : public Component {
public:
    int updates = 0, fixed = 0;
    void Update() override { ++updates; }
    void FixedUpdate() override { ++fixed; }
};

class HookOrderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
};

// Used mainly with "Fixed" to drop the FixedUpdate entries, so a test that has not set the step
// length does not depend on how many fixed steps a frame held. It looks for the text anywhere in
// an entry, so a tag that contained it would be dropped too.
std::vector<std::string> Without(const std::vector<std::string>& calls, const std::string& hook) {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        if (c.find(hook) == std::string::npos) out.push_back(c);
    }
    return out;
}

}  // namespace

TEST_F(HookOrderTest, AwakeAndEnableAtCreationStartBeforeFirstUpdateInCreationOrder) {
    engine::Time::fixedDeltaTime = 1.0f / 72.0f;  // one fixed step per headless frame
    GameObject* a = GameObject::Create("a");
    a->AddComponent<Recorder>("a");
    GameObject* b = GameObject::Create("b");
    b->AddComponent<Recorder>("b");
    // AddComponent runs Awake and OnEnable before it returns, so each object finishes both before
    // the next one is made. Start waits for the frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    g_calls.clear();
    Step();
    // Start runs first in the frame, so the frame's fixed step reaches them already.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                                 "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    g_calls.clear();
    // A second frame repeats the same hooks without Start. Each phase goes through both components
    // before the next phase begins.
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                                 "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(HookOrderTest, ComponentCreatedMidFrameStartsNextFrame) {
    GameObject* o = GameObject::Create("o");
    o->AddComponent<SpawnsInUpdate>();
    Step();
    // Awake and OnEnable come at once even in the middle of Update, but the newcomer gets no
    // Start, Update or LateUpdate in that frame.
    EXPECT_EQ(Without(g_calls, "Fixed"), (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    g_calls.clear();
    Step();
    auto calls = Without(g_calls, "Fixed");
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "late.Start");
    EXPECT_EQ(calls[1], "late.Update");
}

TEST_F(HookOrderTest, DeactivatingParentDisablesWholeSubtree) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    auto& rec = child->AddComponent<Recorder>("child");
    Step();
    g_calls.clear();
    parent->SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"child.OnDisable"}));
    // The child's own flag is untouched; it is inactive only through its parent. That is why
    // reactivating the parent below is enough to bring it back.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(rec.isActiveAndEnabled());
    g_calls.clear();
    Step();
    EXPECT_TRUE(g_calls.empty());
    parent->SetActive(true);
    // Enabling again gives just OnEnable: Awake is not repeated.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"child.OnEnable"}));
    EXPECT_EQ(engine::Find("child"), child);
}

TEST_F(HookOrderTest, ComponentOnInactiveObjectWakesAndStartsOnlyWhenActivated) {
    GameObject* o = GameObject::Create("o");
    o->SetActive(false);
    o->AddComponent<Recorder>("r");
    // Frames pass without a single hook, so even Awake is held back while the object is inactive,
    // unlike for a component that is merely disabled.
    Step(3);
    EXPECT_TRUE(g_calls.empty());
    o->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    Step();
    EXPECT_EQ(Without(g_calls, "Fixed")[0], "r.Start");
}

TEST_F(HookOrderTest, DisabledComponentGetsNoHooksAndStartWaitsForEnable) {
    GameObject* o = GameObject::Create("o");
    auto& rec = o->AddComponent<Recorder>("r");
    // Switched off before any frame has run, so Start is still owed. It is delivered in the first
    // frame after the component is enabled, ahead of Update.
    rec.SetEnabled(false);
    Step(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    g_calls.clear();
    rec.SetEnabled(true);
    Step();
    EXPECT_EQ(Without(g_calls, "Fixed"),
              (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

namespace {

// Its Start enables a component that was waiting for it and adds another.
class StartsMore : public Component {
public:
    // Must be set before the first frame, as Start uses it without a check.
    Component* waiting = nullptr;
    void Start() override {
        g_calls.push_back("more.Start");
        // Enabled before the new component is added, which fixes the order expected of their
        // Starts.
        waiting->SetEnabled(true);
        gameObject().AddComponent<Recorder>("added");
    }
};

}  // namespace

TEST_F(HookOrderTest, WhatAStartEnablesOrAddsStartsBeforeTheFramesUpdateTheWaitingOneFirst) {
    GameObject* o = GameObject::Create("o");
    auto& waiting = o->AddComponent<Recorder>("waiting");
    waiting.SetEnabled(false);
    o->AddComponent<StartsMore>().waiting = &waiting;
    // Drops the entries from creating and disabling, so the list begins with the frame itself.
    g_calls.clear();
    Step();
    // Both newcomers run their Start in the same frame, after the Start that brought them in has
    // finished. They then take part in Update and LateUpdate like the rest.
    EXPECT_EQ(Without(g_calls, "Fixed"),
              (std::vector<std::string>{"more.Start", "waiting.OnEnable", "added.Awake", "added.OnEnable",
                                        "waiting.Start", "added.Start", "waiting.Update", "added.Update",
                                        "waiting.LateUpdate", "added.LateUpdate"}));
}

TEST_F(HookOrderTest, DestroyTakesEffectAtEndOfFrame) {
    class DestroysOther : public Component {
    public:
        GameObject* victim = nullptr;
        bool victimAliveAfterDestroy = false;
        void Update() override {
            if (!victim) return;
            // Taken before the call, so that its truth value afterwards tells whether the object
            // still counts as alive.
            Ref<GameObject> ref(victim);
            engine::Destroy(victim);
            victimAliveAfterDestroy = static_cast<bool>(ref);
            // Forgotten after use, so that a later Update does not destroy an object that is
            // already gone.
            victim = nullptr;
        }
    };
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Recorder>("v");
    Ref<GameObject> victimRef(victim);
    Ref<Recorder> recRef(victim->GetComponent<Recorder>());
    auto& killer = GameObject::Create("killer")->AddComponent<DestroysOther>();
    Step();  // both start
    // Set after both have started, so that the recorded frame holds the destruction and no Start
    // entries.
    killer.victim = victim;
    g_calls.clear();
    Step();
    EXPECT_TRUE(killer.victimAliveAfterDestroy);
    // The victim still got its LateUpdate in the frame it was destroyed.
    EXPECT_EQ(Without(g_calls, "Fixed"),
              (std::vector<std::string>{"v.Update", "v.LateUpdate", "v.OnDisable", "v.OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(recRef);
    EXPECT_EQ(engine::Find("victim"), nullptr);
}

TEST_F(HookOrderTest, DestroyWithDelayWaitsScaledTime) {
    GameObject* o = GameObject::Create("o");
    Ref<GameObject> ref(o);
    engine::Destroy(o, 0.5f);
    Step(35);  // 0.486 s
    EXPECT_TRUE(ref);
    // 37 frames in total are 0.514 s, past the delay of 0.5 s.
    Step(2);
    EXPECT_FALSE(ref);
}

TEST_F(HookOrderTest, DestroyingParentDestroysChildrenAndComponentOnly) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    Ref<GameObject> childRef(child);
    auto& counter = parent->AddComponent<Counter>();
    Ref<Counter> counterRef(counter);
    // Names the component and not its object, so the object and its child have to survive.
    engine::Destroy(&counter);
    Step();
    EXPECT_FALSE(counterRef);
    EXPECT_NE(parent->GetComponent<Counter>(), &counter);
    EXPECT_TRUE(childRef);
    // Destroying the parent takes the child too, which leaves the engine with no objects at all.
    engine::Destroy(parent);
    Step();
    EXPECT_FALSE(childRef);
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

// GetComponent remembers its answers; adding or destroying a component must not leave a stale one.
TEST_F(HookOrderTest, ComponentLookupsFollowAddsAndDestroys) {
    struct Special : Counter {};
    GameObject* object = GameObject::Create("object");
    EXPECT_EQ(object->GetComponent<Counter>(), nullptr);  // a miss, remembered
    // Has to overturn the miss remembered for Counter as well as fill in Special, since a Special
    // is also a Counter.
    auto& special = object->AddComponent<Special>();
    EXPECT_EQ(object->GetComponent<Counter>(), &special);  // found through its base
    EXPECT_EQ(object->GetComponent<Special>(), &special);
    auto& plain = object->AddComponent<Counter>();
    EXPECT_EQ(object->GetComponent<Counter>(), &special);  // the first still wins
    engine::Destroy(&special);
    // With the first match gone, a lookup by the base type must move on to the component that
    // remains, while Special goes back to a miss.
    Step();
    EXPECT_EQ(object->GetComponent<Counter>(), &plain);
    EXPECT_EQ(object->GetComponent<Special>(), nullptr);
    engine::DestroyImmediate(&plain);
    EXPECT_EQ(object->GetComponent<Counter>(), nullptr);
}

TEST_F(HookOrderTest, ExceptionInOneComponentIsLoggedAndOthersRun) {
    GameObject* bad = GameObject::Create("Bad");
    bad->AddComponent<Thrower>();
    auto& good = GameObject::Create("Good")->AddComponent<Counter>();
    Step(3);
    EXPECT_EQ(good.updates, 3);
    const auto errors = Errors();
    // One error for each of three frames: a component that throws is logged and called again in
    // the next frame, not switched off. The text names the hook, the class, the object and the
    // exception's message.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Update"), std::string::npos);
    EXPECT_NE(errors[0].find("Thrower"), std::string::npos);
    EXPECT_NE(errors[0].find("'Bad'"), std::string::npos);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST_F(HookOrderTest, LookupsByNameTagAndType) {
    GameObject* a = GameObject::Create("ball");
    a->tag = "Ball";
    GameObject* b = GameObject::Create("player");
    b->tag = "Player";
    // A child of the other tagged object, so that one SetActive call further down hides both.
    GameObject* c = GameObject::Create("player2", &b->transform());
    c->tag = "Player";
    auto& counter = c->AddComponent<Counter>();
    EXPECT_EQ(engine::Find("ball"), a);
    EXPECT_EQ(engine::FindWithTag("Player"), b);
    EXPECT_EQ(engine::FindObjectsWithTag("Player").size(), 2u);
    EXPECT_EQ(b->GetComponentInChildren<Counter>(), &counter);
    EXPECT_EQ(c->GetComponentInParent<Counter>(), &counter);
    EXPECT_EQ(b->GetComponent<Counter>(), nullptr);
    b->SetActive(false);
    // The child's own flag is still on, but its parent is off, and the tag search skips whatever
    // is inactive in the hierarchy.
    EXPECT_TRUE(engine::FindObjectsWithTag("Player").empty());
    EXPECT_EQ(b->GetComponentInChildren<Counter>(), nullptr);
    // Passing true makes the search include inactive objects.
    EXPECT_EQ(b->GetComponentInChildren<Counter>(true), &counter);
}

TEST_F(HookOrderTest, PrefabsInstantiateAtPoseUnderParent) {
    engine::RegisterPrefab("Marker", [] {
        GameObject* root = GameObject::Create("Marker");
        GameObject::Create("Flag", &root->transform());
        return root;
    });
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    // The position is in world space: under a parent at x = 10, world x = 1 becomes local x = 1 -
    // 10 = -9.
    GameObject* m = engine::Instantiate("Marker", {1, 2, 3}, engine::math::Euler(0, 90, 0), &parent->transform());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->transform().parent(), &parent->transform());
    EXPECT_NEAR(m->transform().position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(m->transform().localPosition().x, -9.0f, 1e-5f);
    EXPECT_NE(m->transform().Find("Flag"), nullptr);
    // An unknown prefab name gives null and logs one error.
    EXPECT_EQ(engine::Instantiate("Nope"), nullptr);
    EXPECT_EQ(Errors().size(), 1u);
}

namespace {

// Writes down the world pose its object has when it wakes and when it is enabled.
class PoseAtWake : public Component {
public:
    void Awake() override {
        awakePosition = transform().position();
        awakeForward = transform().forward();
    }
    void OnEnable() override { enablePosition = transform().position(); }
    // Set to start at x = -1, which none of the expected values use, so a hook that did not run
    // would fail the checks.
    engine::Vector3 awakePosition{-1}, awakeForward{-1}, enablePosition{-1};
};

}  // namespace

TEST_F(HookOrderTest, InstantiatedPartsWakeAtTheGivenPose) {
    engine::RegisterPrefab("Post", [] {
        GameObject* root = GameObject::Create("Post");
        // Added while the root has not yet been given its final pose; the test demands that Awake
        // still sees that pose.
        root->AddComponent<PoseAtWake>();
        GameObject* top = GameObject::Create("Top", &root->transform());
        top->transform().SetLocalPosition({0, 0, 2});
        top->AddComponent<PoseAtWake>();
        return root;
    });
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetPosition({10, 0, 0});
    // Moves and turns the parent so that a pose wrongly applied in local space would differ
    // between the two cases.
    parent->transform().SetEulerAngles({0, 180, 0});
    struct Case {
        const char* name;
        engine::Transform* parent;
    };
    for (const Case& c : {Case{"at the top", nullptr}, Case{"under a parent", &parent->transform()}}) {
        SCOPED_TRACE(c.name);
        GameObject* post = engine::Instantiate("Post", {1, 2, 3}, engine::math::Euler(0, 90, 0), c.parent);
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->transform().parent(), c.parent);
        const PoseAtWake& root = *post->GetComponent<PoseAtWake>();
        const PoseAtWake& top = *post->transform().Find("Top")->gameObject().GetComponent<PoseAtWake>();
        for (const engine::Vector3& seen : {root.awakePosition, root.enablePosition}) {
            EXPECT_NEAR(seen.x, 1.0f, 1e-5f);
            EXPECT_NEAR(seen.y, 2.0f, 1e-5f);
            EXPECT_NEAR(seen.z, 3.0f, 1e-5f);
        }
        // Forward is +z at rest, and a quarter turn about y brings it to +x.
        EXPECT_NEAR(root.awakeForward.x, 1.0f, 1e-5f);
        // The part two yards ahead of the root, turned a quarter to +x.
        EXPECT_NEAR(top.awakePosition.x, 3.0f, 1e-5f);
        EXPECT_NEAR(top.awakePosition.z, 3.0f, 1e-5f);
        EXPECT_NEAR(post->transform().position().x, 1.0f, 1e-5f);
    }
    EXPECT_TRUE(Errors().empty());
}

// Fixed steps come from a scaled-time accumulator: count them over many frames.
struct FixedStepCase {
    float timeScale;
    float fixedDeltaTime;
    int frames;
    // Steps counted after the first frame, which is used up by starting the counter.
    int expectedSteps;
};

// GoogleTest finds this by its name and parameter types and uses it to describe a case in its
// messages.
void PrintTo(const FixedStepCase& c, std::ostream* os) {
    *os << "scale " << c.timeScale << " step " << c.fixedDeltaTime << " frames " << c.frames;
}

class FixedStepTest : public EngineTest, public ::testing::WithParamInterface<FixedStepCase> {};

TEST_P(FixedStepTest, StepsFollowScaledTime) {
    const FixedStepCase c = GetParam();
    engine::Time::fixedDeltaTime = c.fixedDeltaTime;
    engine::Time::timeScale = c.timeScale;
    auto& counter = GameObject::Create("o")->AddComponent<Counter>();
    Step();  // start
    // The first frame may already have run fixed steps, so they are subtracted. Updates are not
    // corrected, hence the one extra expected below.
    const int before = counter.fixed;
    Step(c.frames);
    EXPECT_EQ(counter.fixed - before, c.expectedSteps);
    EXPECT_EQ(counter.updates, c.frames + 1);
}

// Expected steps are frames / 72 x scale / step length: 72 frames at half speed give 36. At scale
// 30 each frame would need 30 steps but is held to 25, so ten frames give 250 and not 300.
INSTANTIATE_TEST_SUITE_P(TimeScales, FixedStepTest,
                         ::testing::Values(FixedStepCase{1.0f, 1.0f / 72.0f, 72, 72},  // one per frame
                                           FixedStepCase{0.0f, 1.0f / 72.0f, 72, 0},   // frozen
                                           FixedStepCase{0.5f, 1.0f / 72.0f, 72, 36},
                                           FixedStepCase{2.0f, 1.0f / 72.0f, 72, 144},
                                           FixedStepCase{1.0f, 0.02f, 720, 500},  // 10 s of 0.02 s steps
                                           FixedStepCase{30.0f, 1.0f / 72.0f, 10, 250}
                                           // 25 a frame: a long frame's worth
                                           ));

TEST_F(EngineTest, TimeFieldsAdvanceWithScaleAndFrameCount) {
    engine::Time::timeScale = 0.5f;
    // One second of frames at half speed: scaled time reaches 0.5 and the unscaled clocks reach 1,
    // while the frame count ignores the scale.
    Step(72);
    EXPECT_EQ(engine::Time::frameCount, 72);
    EXPECT_NEAR(engine::Time::time, 0.5f, 1e-4f);
    EXPECT_NEAR(engine::Time::unscaledTime, 1.0f, 1e-4f);
    EXPECT_NEAR(engine::Time::realtimeSinceStartup, 1.0f, 1e-4f);
    EXPECT_NEAR(engine::Time::deltaTime, 0.5f / 72.0f, 1e-6f);
    EXPECT_NEAR(engine::Time::unscaledDeltaTime, 1.0f / 72.0f, 1e-6f);
}

TEST(RandomTest, RangesIncludeAndExcludeTheirEnds) {
    engine::Random::InitState(1);
    bool sawUpper = false;
    for (int i = 0; i < 20000; ++i) {
        const int n = engine::Random::Range(0, 3);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 3);
        // For whole numbers the upper end is left out, so 2 is the largest value Range(0, 3) can
        // give. Seeing it shows that the range is not cut one too short.
        sawUpper = sawUpper || n == 2;
        const float f = engine::Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawUpper);
    // An empty range gives back its lower end, for whole numbers and for floats alike.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, FloatRangeNeverPassesItsUpperEnd) {
    // This seed's third draw is the top value; a + (b - a) rounds above b for these ends.
    engine::Random::InitState(1472677);
    bool sawTop = false;
    for (int i = 0; i < 3; ++i) {
        const float f = engine::Random::Range(0.09f, 0.66f);
        EXPECT_LE(f, 0.66f);
        EXPECT_GE(f, 0.09f);
        // The comparison is exact on purpose: the top draw has to land on the end itself. Without
        // such a draw the upper limit would not really have been tried.
        sawTop = sawTop || f == 0.66f;
    }
    EXPECT_TRUE(sawTop);
}

TEST(RandomTest, SameSeedSameSequence) {
    engine::Random::InitState(7);
    std::vector<float> a;
    for (int i = 0; i < 10; ++i) a.push_back(engine::Random::value());
    // Setting the same seed again must restart the sequence from its beginning, whatever was drawn
    // in between.
    engine::Random::InitState(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(engine::Random::value(), a[static_cast<std::size_t>(i)]);
}

namespace {

// Takes another object down with it, the way a prop removes its marker.
class TakesOtherDown : public Component {
public:
    GameObject* other = nullptr;
    void OnDestroy() override {
        // Asks for another destruction while one is under way, which is what turns a single call
        // into a chain.
        if (other) engine::Destroy(other);
    }
};

}  // namespace

TEST_F(HookOrderTest, DestructionCascadesOutsideAFrameAndAtTeardown) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    a->AddComponent<TakesOtherDown>().other = b;
    b->AddComponent<TakesOtherDown>().other = c;
    b->AddComponent<Recorder>("b");
    // Handles to the objects further down the chain, because the raw pointers cannot tell whether
    // they have been destroyed.
    Ref<GameObject> refB(b), refC(c);
    engine::Destroy(a);  // between frames: takes effect at once, with the whole cascade
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refC);
    EXPECT_EQ(engine().ObjectCount(), 0u);

    // The same chain left for the engine's teardown must not touch freed objects.
    GameObject* d = GameObject::Create("d");
    GameObject* e = GameObject::Create("e");
    d->AddComponent<TakesOtherDown>().other = e;
    // Closes a loop: each object destroys the other on its way out. The cascade has to recognise
    // an object that is already going, or it would never end.
    e->AddComponent<TakesOtherDown>().other = d;
    engine::DestroyImmediate(e);
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

namespace {

// A count shared by the tests that use it, so it is reset before use.
int g_freed = 0;

// Counts when its memory goes, so a test sees whether a reference it holds is still good.
class Freed : public Component {
public:
    // Runs when the memory is given up, which can be later than OnDestroy.
    ~Freed() override { ++g_freed; }
};

// A later copy of a one-instance component removes its object at once, as a bootstrap does.
class RemovesItsObjectOnAwake : public Freed {
public:
    int value = 0;
    // Runs inside AddComponent, so the object is already marked as destroyed when the caller gets
    // its reference back.
    void Awake() override { engine::Destroy(&gameObject()); }
};

// Leaves something behind on the way out: a child under itself, or a component on a marker.
class LeavesSomethingBehind : public Component {
public:
    GameObject* marker = nullptr;
    // Static, because the test reads it after the component that set it has been destroyed.
    static inline GameObject* debris = nullptr;
    void OnDestroy() override {
        // The marker may itself have been destroyed by now, as children go before their parent.
        if (marker) marker->AddComponent<Counter>();
        // Hangs a new object under a transform that is on its way out; the engine has to keep it
        // from pointing at a parent that no longer exists.
        debris = GameObject::Create("debris", &transform());
    }
};

}  // namespace

TEST_F(HookOrderTest, ComponentThatRemovesItsObjectOnAwakeOutsideAFrameStaysInMemoryUntilTheFrameEnds) {
    g_freed = 0;
    GameObject* o = GameObject::Create("copy");
    Ref<GameObject> ref(o);
    auto& c = o->AddComponent<RemovesItsObjectOnAwake>();
    // The handle is already empty although the component has not been freed: being destroyed and
    // being released are two separate moments.
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_freed, 0);  // the reference AddComponent gave back is still good memory
    // Writes through the reference to prove the point; if the memory had been released, this would
    // touch freed storage.
    c.value = 1;
    Step();
    EXPECT_EQ(g_freed, 1);
}

TEST_F(HookOrderTest, WhatADestroyedTreeLeavesBehindIsNeitherDanglingNorRun) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* marker = GameObject::Create("marker", &parent->transform());
    LeavesSomethingBehind::debris = nullptr;
    parent->AddComponent<LeavesSomethingBehind>().marker = marker;  // children go first: gone by then
    Step();
    // Called between frames, so the tree goes at once and the debris is created during this call.
    engine::Destroy(parent);
    Step();
    ASSERT_NE(LeavesSomethingBehind::debris, nullptr);
    Ref<GameObject> debris(LeavesSomethingBehind::debris);
    Step(2);
    ASSERT_TRUE(debris);
    EXPECT_EQ(debris->transform().parent(), nullptr);  // nothing to hang under: left at the root
    EXPECT_EQ(engine().ObjectCount(), 1u);
    // The Counter put on the dead marker is not counted, so it can receive no hooks. The debris
    // remains as the one object.
    EXPECT_EQ(engine().ComponentCount(), 0u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("destroyed 'parent'"), std::string::npos);
}

namespace {

// On its way out, hangs another object (already gone in the same cascade) under a keeper.
class RehomesOnDestroy : public Component {
public:
    GameObject* moved = nullptr;
    GameObject* keeper = nullptr;
    // Both pointers are used unchecked, and the moved object has already been destroyed when this
    // runs.
    void OnDestroy() override { moved->transform().SetParent(&keeper->transform()); }
};

}  // namespace

TEST_F(HookOrderTest, ADestroyedObjectCannotBeHungUnderALiveOne) {
    GameObject* gone = GameObject::Create("gone");
    GameObject* keeper = GameObject::Create("keeper");
    GameObject* last = GameObject::Create("last");
    auto& rehomer = last->AddComponent<RehomesOnDestroy>();
    rehomer.moved = gone;
    rehomer.keeper = keeper;
    Step();
    engine::Destroy(gone);
    // The OnDestroy this sets off still calls into the first object, so that object's memory must
    // outlast its destruction.
    engine::Destroy(last);  // same cascade, after 'gone' has finished
    Step(2);
    // The move is refused with an error, leaving the keeper with no children and as the only
    // object.
    EXPECT_EQ(keeper->transform().childCount(), 0);
    EXPECT_EQ(engine().ObjectCount(), 1u);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("destroyed 'gone'"), std::string::npos);
}

namespace {

// Hooks reached through a class in the middle, overridden only by the leaf, or never.
class MovesInUpdate : public Component {
public:
    explicit MovesInUpdate(std::string t) : tag(std::move(t)) {}
    std::string tag;
    void Update() override { g_calls.push_back(tag + ".Update"); }
};
// Overrides nothing itself. It is there to check that a hook inherited from a base class is still
// found.
class InheritsUpdate : public MovesInUpdate {
public:
    using MovesInUpdate::MovesInUpdate;
};
class AddsLateUpdate : public InheritsUpdate {
public:
    using InheritsUpdate::InheritsUpdate;
    // The only override of LateUpdate in this chain, so its Update comes from two levels up while
    // this hook is its own.
    void LateUpdate() override { g_calls.push_back(tag + ".LateUpdate"); }
};
class StepsOnly : public Component {
public:
    explicit StepsOnly(std::string t) : tag(std::move(t)) {}
    std::string tag;
    void FixedUpdate() override { g_calls.push_back(tag + ".FixedUpdate"); }
};
// Sits among the others to show that a component without hooks does not disturb the order.
class NoHooks : public Component {};

// Removes its victim at once from its own Update, so the victim's later hooks in the frame must not run.
class DestroysInUpdate : public Component {
public:
    Component* victim = nullptr;
    void Update() override {
        // Clears the member before the victim goes, so the next Update finds null and does not
        // destroy it again.
        if (victim) engine::DestroyImmediate(std::exchange(victim, nullptr));
    }
};

}  // namespace

TEST_F(HookOrderTest, EachHookReachesEveryClassThatHasItInCreationOrder) {
    engine::Time::fixedDeltaTime = 1.0f / 72.0f;  // one fixed step per headless frame
    GameObject* o = GameObject::Create("o");
    o->AddComponent<StepsOnly>("s1");
    o->AddComponent<InheritsUpdate>("mid");
    o->AddComponent<NoHooks>();
    o->AddComponent<AddsLateUpdate>("leaf");
    o->AddComponent<MovesInUpdate>("base");
    o->AddComponent<StepsOnly>("s2");
    g_calls.clear();
    Step();
    // The order is by phase first and by creation within each phase: s2 was added last, yet its
    // FixedUpdate comes before the first Update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"s1.FixedUpdate", "s2.FixedUpdate", "mid.Update", "leaf.Update",
                                                 "base.Update", "leaf.LateUpdate"}));
}

TEST_F(HookOrderTest, DestroyedAndNewComponentsKeepTheHookListsRight) {
    engine::Time::fixedDeltaTime = 1.0f / 72.0f;
    GameObject* o = GameObject::Create("o");
    // Created ahead of its victim, so its Update runs first and the victim is removed before its
    // own turn.
    auto& killer = o->AddComponent<DestroysInUpdate>();
    auto& doomed = o->AddComponent<AddsLateUpdate>("doomed");
    o->AddComponent<AddsLateUpdate>("kept");
    // Lets everything start, so that the next frame shows just the effect of the removal.
    Step();
    g_calls.clear();
    killer.victim = &doomed;
    Step();
    // Gone from the moment it is removed: no Update after its killer's, no LateUpdate.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"kept.Update", "kept.LateUpdate"}));
    // After the lists are compacted, what is added joins them behind what stays.
    o->AddComponent<StepsOnly>("new");
    // Has two hooks, and so must appear behind the surviving component in the Update list and in
    // the LateUpdate list.
    o->AddComponent<AddsLateUpdate>("newer");
    g_calls.clear();
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"new.FixedUpdate", "kept.Update", "newer.Update", "kept.LateUpdate",
                                                 "newer.LateUpdate"}));
    g_calls.clear();
    // Repeats the frame to show that the order stays put once the newcomers have started.
    Step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"new.FixedUpdate", "kept.Update", "newer.Update", "kept.LateUpdate",
                                                 "newer.LateUpdate"}));
}
