#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tests/support/engine_fixture.h"

namespace engine {
namespace {

using Mode = AnimatorConditionMode;
using Type = AnimatorParameterType;

// A player's graph: runs by default, falls when tackled, gets up after the fall has played once.
AnimatorControllerPtr PlayerGraph() {
    auto graph = std::make_shared<AnimatorController>();
    graph->name = "Player";
    // Offset is the one parameter given a starting value here; the first test reads that 0.5 back
    // before anything sets it.
    graph->parameters = {
        {"GotTackled", Type::Trigger}, {"isBouncing", Type::Bool}, {"Offset", Type::Float, 0.5f}, {"score", Type::Int}};
    AnimatorLayer base;
    base.name = "Base";
    base.defaultState = "Idle";
    // The number after each name is the length of one cycle in seconds, so 0.5 s of Run is a
    // quarter of its 2.0 s cycle. Fall lasts 0.5 s, which the trigger test straddles with its
    // steps.
    base.states = {{"Idle", 1.0f}, {"Run", 2.0f}, {"Fall", 0.5f, 1.0f, false}, {"Cheer", 1.0f}};
    // An empty source name means the transition can be taken from any state. Fall to Idle has no
    // condition, just the exit time 1.0, so it waits for one whole cycle. Greater is strict: a
    // score of 6 stays in Idle and 7 moves to Cheer.
    base.transitions = {
        {"", "Fall", {{"GotTackled", Mode::If}}},         {"Idle", "Run", {{"isBouncing", Mode::If}}},
        {"Run", "Idle", {{"isBouncing", Mode::IfNot}}},   {"Fall", "Idle", {}, 1.0f},
        {"Idle", "Cheer", {{"score", Mode::Greater, 6}}},
    };
    AnimatorLayer face;
    face.name = "Face";
    // No default state is named for this layer, so it begins in the first one listed, Blink.
    face.states = {{"Blink", 0.2f}, {"SlomoSaturation", 1.0f}};
    graph->layers = {base, face};
    return graph;
}

struct AnimatorTest : testing_support::EngineTest {
    // Borrowed from the GameObject that AddComponent put it on; the fixture never deletes it.
    Animator* player = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        player = &GameObject::Create("Player")->AddComponent<Animator>();
        player->SetController(PlayerGraph());
    }
};

TEST_F(AnimatorTest, StartsInEachLayersDefaultStateWithDeclaredDefaults) {
    Animator& anim = *player;
    EXPECT_EQ(anim.currentStateName(0), "Idle");
    EXPECT_EQ(anim.currentStateName(1), "Blink");
    EXPECT_FLOAT_EQ(anim.GetFloat("Offset"), 0.5f);
    EXPECT_FALSE(anim.GetTrigger("GotTackled"));
}

TEST_F(AnimatorTest, TriggerIsConsumedByExactlyOneTransition) {
    Animator& anim = *player;
    // Setting the trigger changes no state by itself; it stays readable as true until the next
    // Advance takes a transition that uses it.
    anim.SetTrigger("GotTackled");
    EXPECT_TRUE(anim.GetTrigger("GotTackled"));
    anim.Advance(0.01f);
    EXPECT_EQ(anim.currentStateName(), "Fall");
    EXPECT_FALSE(anim.GetTrigger("GotTackled"));
    // The fall plays out once and returns to idle; the spent trigger does not fire again.
    anim.Advance(0.3f);
    EXPECT_EQ(anim.currentStateName(), "Fall");
    // The two 0.3 s steps make 0.6 s, past Fall's 0.5 s cycle, whereas after the first one the
    // exit time had not been reached.
    anim.Advance(0.3f);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerStaysSetUntilATransitionCanTakeIt) {
    Animator& anim = *player;
    // Works on its own copy of the controller so that the transition list can be replaced. The
    // any-state transition has to go, or it would take the trigger on the first Advance.
    auto graph = std::make_shared<AnimatorController>(*PlayerGraph());
    graph->layers[0].transitions = {{"Run", "Fall", {{"GotTackled", Mode::If}}},
                                    {"Idle", "Run", {{"isBouncing", Mode::If}}}};
    anim.SetController(graph);
    anim.SetTrigger("GotTackled");
    anim.Advance(0.1f);
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    EXPECT_TRUE(anim.GetTrigger("GotTackled"));
    anim.SetBool("isBouncing", true);
    // Idle to Run does not use the trigger, so it is still set on arrival. One Advance takes one
    // transition here: Run is seen first, and Fall comes with the next call.
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Run");
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Fall");
    EXPECT_FALSE(anim.GetTrigger("GotTackled"));

    anim.SetTrigger("GotTackled");
    anim.ResetTrigger("GotTackled");
    EXPECT_FALSE(anim.GetTrigger("GotTackled"));
}

TEST_F(AnimatorTest, ConditionsOnBoolsAndNumbers) {
    Animator& anim = *player;
    anim.SetBool("isBouncing", true);
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Run");
    anim.SetBool("isBouncing", false);
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    // Exactly at the threshold of 6, which must not count as greater.
    anim.SetInteger("score", 6);
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Idle");
    anim.SetInteger("score", 7);
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Cheer");
    EXPECT_EQ(anim.GetInteger("score"), 7);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtANormalisedTime) {
    Animator& anim = *player;
    anim.Play("Run", 0, 0.25f);
    EXPECT_EQ(anim.currentStateName(), "Run");
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.25f);
    // Run goes back to Idle whenever isBouncing is false, so without this the first Advance would
    // leave the state being timed.
    anim.SetBool("isBouncing", true);  // keep running
    anim.Advance(0.5f);                // a quarter of the two-second cycle
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.5f);
    // Two seconds are one full cycle of Run, so the value goes from 0.5 to 1.5 and is not wrapped
    // back to 0.5.
    anim.Advance(2.0f);
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 1.5f);  // counts on past one cycle

    // Layer -1 finds the layer that has the state.
    anim.Play("SlomoSaturation");
    EXPECT_EQ(anim.currentStateName(1), "SlomoSaturation");
    EXPECT_EQ(anim.currentStateName(0), "Run");
    EXPECT_FLOAT_EQ(anim.normalizedTime(1), 0.0f);
}

TEST_F(AnimatorTest, TransitionsAreTriedAnyStateFirstThenInGraphOrderFromTheStatePlayed) {
    auto graph = std::make_shared<AnimatorController>();
    graph->name = "Lineman";
    graph->parameters = {{"go", Type::Bool}, {"hit", Type::Trigger}};
    AnimatorLayer base;
    // The layer names no default, so Stand, being first, is the starting state.
    base.states = {{"Stand", 1.0f}, {"Sprint", 1.0f}, {"Dive", 1.0f}, {"Down", 1.0f}};
    base.transitions = {
        {"Stand", "Sprint", {{"go", Mode::If}}},
        {"", "Down", {{"hit", Mode::If}}},  // listed after a state's own, still tried first
        {"Stand", "Dive", {{"go", Mode::If}}},
        {"Down", "Stand", {{"ghost", Mode::If}}},  // the graph has no such parameter: never taken
        {"Dive", "Stand", {{"go", Mode::IfNot}}},
    };
    graph->layers = {base};
    Animator& anim = *player;
    anim.SetController(graph);
    EXPECT_EQ(anim.currentStateName(), "Stand");

    anim.SetBool("go", true);
    anim.SetTrigger("hit");
    // Both go and hit are set, so Stand to Sprint could be taken as well; ending in Down shows
    // that the any-state transition won.
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Down");
    EXPECT_FALSE(anim.GetTrigger("hit"));
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Down");

    // Play moves the transitions tried along with the state.
    anim.Play("Stand", 0);
    // Sprint and Dive wait for the same condition, and Sprint is listed first, so Dive can be
    // reached here just through Play.
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Sprint");
    anim.Play("Dive", 0);
    anim.SetBool("go", false);
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Stand");

    // An unknown state leaves the state and its transitions as they were.
    anim.Play("Nowhere", 0);
    anim.SetBool("go", true);
    // Sprint can be reached only from Stand, so arriving there proves that the failed Play left
    // the layer in Stand.
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Sprint");
}

// A layer whose transitions all failed is not looked at again until something they read changes
// or an exit time comes; each of those must still be seen on the frame it happens.
TEST_F(AnimatorTest, AQuietLayerStillSeesEachChangeAndExitTimeOnItsFrame) {
    auto graph = std::make_shared<AnimatorController>();
    graph->name = "Receiver";
    graph->parameters = {{"go", Type::Bool}, {"score", Type::Int}, {"hit", Type::Trigger}};
    AnimatorLayer base;
    base.states = {{"Stand", 1.0f}, {"Run", 1.0f}, {"Rest", 1.0f}, {"Hit", 1.0f, 1.0f, false}};
    base.transitions = {
        {"Stand", "Run", {{"go", Mode::If}}, 0.5f},           // not before half a cycle
        {"Run", "Rest", {{"score", Mode::Greater, 6}}, 2.0f},  // needs both: the time and the score
        {"", "Hit", {{"hit", Mode::If}}},
    };
    AnimatorLayer face;
    face.states = {{"Calm", 1.0f}, {"Wince", 1.0f}};
    face.transitions = {{"Calm", "Wince", {{"hit", Mode::If}}}};  // the base layer takes the trigger first
    graph->layers = {base, face};
    Animator& anim = *player;
    anim.SetController(graph);

    anim.Advance(0.2f);
    anim.Advance(0.2f);
    anim.SetBool("go", true);  // set while the exit time is still ahead
    anim.Advance(0.05f);
    EXPECT_EQ(anim.currentStateName(), "Stand");
    anim.Advance(0.05f);  // reaches 0.5
    EXPECT_EQ(anim.currentStateName(), "Run");

    for (int i = 0; i < 30; ++i) anim.Advance(0.1f);  // past its exit time, the score still too low
    EXPECT_EQ(anim.currentStateName(), "Run");
    anim.SetInteger("score", 7);
    anim.Advance(0.01f);
    EXPECT_EQ(anim.currentStateName(), "Rest");

    anim.SetTrigger("hit");
    anim.Advance(0.01f);
    EXPECT_EQ(anim.currentStateName(0), "Hit");
    EXPECT_EQ(anim.currentStateName(1), "Calm");
    anim.Play("Stand", 0, 0.9f);  // a state played skips nothing of its own
    anim.Advance(0.01f);
    EXPECT_EQ(anim.currentStateName(0), "Run");
}

TEST_F(AnimatorTest, UnknownNamesAreIgnoredWithOneWarningEach) {
    Animator& anim = *player;
    anim.SetBool("isFlying", true);
    anim.SetBool("isFlying", false);
    EXPECT_FALSE(anim.GetBool("isFlying"));
    anim.SetTrigger("Explode");
    anim.SetTrigger("isFlying");        // the same unknown name as another kind
    anim.SetFloat("isBouncing", 1.0f);  // wrong kind
    anim.SetInteger("isBouncing", 1);
    anim.Play("Moonwalk", 0);
    anim.Play("Moonwalk");
    anim.Play("Run", 5);
    const auto warnings = LogLines(LogLevel::Warning);
    EXPECT_FALSE(anim.HasParameter("isFlying"));
    EXPECT_FALSE(anim.GetBool("isBouncing"));
    EXPECT_EQ(anim.currentStateName(), "Idle");
    // Five warnings are isFlying, Explode, isBouncing, Moonwalk and the layer 5 that does not
    // exist; repeats add nothing, even through another setter. The assert stops the test before
    // the indexing below if the count is wrong.
    ASSERT_EQ(warnings.size(), 5u) << ::testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find("isFlying"), std::string::npos);
    EXPECT_NE(warnings[3].find("Moonwalk"), std::string::npos);
}

TEST_F(AnimatorTest, WithoutAGraphParametersAndStatesComeFromUse) {
    // This animator never gets a controller, so setters create the parameters and Play accepts any
    // state name. A parameter that was never set reads as false.
    Animator& loose = GameObject::Create("Crowd")->AddComponent<Animator>();
    loose.SetTrigger("itsgood");
    loose.SetFloat("Offset", 0.3f);
    loose.Play("Run", 0, 0.7f);
    EXPECT_TRUE(loose.GetTrigger("itsgood"));
    EXPECT_FLOAT_EQ(loose.GetFloat("Offset"), 0.3f);
    EXPECT_TRUE(loose.IsInState("Run"));
    EXPECT_FLOAT_EQ(loose.normalizedTime(), 0.7f);
    EXPECT_FALSE(loose.GetBool("neverSet"));
}

// Readers ask for a few names in turn every frame; each read must land on its own parameter, also
// after the graph is swapped for one that orders them differently.
TEST_F(AnimatorTest, NamesReadInTurnEachFindTheirOwnParameter) {
    Animator& anim = *player;
    anim.SetFloat("Offset", 0.25f);
    anim.SetInteger("score", 3);
    anim.SetBool("isBouncing", true);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FLOAT_EQ(anim.GetFloat("Offset"), 0.25f);
        EXPECT_EQ(anim.GetInteger("score"), 3);
        EXPECT_TRUE(anim.GetBool("isBouncing"));
        EXPECT_FALSE(anim.GetTrigger("GotTackled"));
    }
    // Asked for under another type, a name is still refused (and warned about once).
    EXPECT_EQ(anim.GetInteger("Offset"), 0);
    EXPECT_FLOAT_EQ(anim.GetFloat("Offset"), 0.25f);

    auto swapped = std::make_shared<AnimatorController>();
    swapped->name = "Swapped";
    swapped->parameters = {{"score", Type::Int, 9}, {"Offset", Type::Float, 0.75f}};
    AnimatorLayer base;
    base.states = {{"Idle", 1.0f}};
    swapped->layers = {base};
    anim.SetController(swapped);
    EXPECT_FLOAT_EQ(anim.GetFloat("Offset"), 0.75f);
    EXPECT_EQ(anim.GetInteger("score"), 9);
    EXPECT_FALSE(anim.HasParameter("isBouncing"));
    EXPECT_FALSE(anim.GetBool("isBouncing"));
}

// A reader that keeps the count looks at the state again exactly when one was entered.
TEST_F(AnimatorTest, TheStateCountMovesWithEveryStateEntered) {
    Animator& anim = *player;
    std::uint64_t seen = anim.stateChanges();
    const auto moved = [&] {
        const bool changed = anim.stateChanges() != seen;
        seen = anim.stateChanges();
        return changed;
    };
    anim.Advance(0.1f);
    EXPECT_FALSE(moved()) << "a frame without a transition";
    anim.SetBool("isBouncing", true);
    anim.Advance(0.1f);
    EXPECT_EQ(anim.currentStateName(), "Run");
    EXPECT_TRUE(moved());
    anim.Play("Run", 0, 0.0f);
    EXPECT_TRUE(moved()) << "the same state entered again";
    anim.Play("Moonwalk", 0, 0.0f);
    EXPECT_FALSE(moved()) << "a state the graph lacks is not entered";
    anim.SetController(PlayerGraph());
    EXPECT_TRUE(moved());
    EXPECT_EQ(anim.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, RunsInLateUpdateOnTheChosenClock) {
    Animator& anim = *player;
    Animator& view = GameObject::Create("Camera")->AddComponent<Animator>();
    view.updateMode = AnimatorUpdateMode::UnscaledTime;
    view.Play("Teleport", 0, 0.0f);
    anim.Play("Run", 0, 0.0f);
    // Holds the animator in Run, so that the zero checked below cannot come from having moved to
    // the start of Idle.
    anim.SetBool("isBouncing", true);
    Time::timeScale = 0.0f;
    // 36 frames of 1/72 s are 0.5 s of unscaled time. Teleport has no graph to give its length,
    // and the expected 0.5 means it counts as one second long.
    Step(36);
    EXPECT_FLOAT_EQ(anim.normalizedTime(), 0.0f);
    EXPECT_NEAR(view.normalizedTime(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace engine
