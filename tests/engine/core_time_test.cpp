/*
 * Checks that game time and physics time stay within one fixed step of each other, even after very
 * long frames, under time scaling and when the step length changes midway. Each test restarts the
 * engine with a clock of its own before it creates objects or sets Time values, then lets a
 * component record what it sees in FixedUpdate, Update, contact callbacks or a coroutine. The
 * expectations are checked afterwards against those records and not inside the callbacks.
 * Comparisons allow small margins because the times are floats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"

using engine::GameObject;
using engine::Time;

namespace {

// Frame times chosen by the test; 1/72 s once they run out.
class ScriptedClock final : public engine::Clock {
public:
    double Advance() override {
        double dt = 1.0 / 72.0;
        // Each scripted duration is used for one frame and dropped, so the engine falls back to
        // the regular rate by itself.
        if (!frames.empty()) {
            dt = frames.front();
            frames.pop_front();
        }
        elapsed_ += dt;
        return dt;
    }
    double Realtime() const override { return elapsed_; }
    std::deque<double> frames;

private:
    double elapsed_ = 0.0;
};

// Compares the time each phase sees with the time of the last fixed step before it.
class TimeWitness final : public engine::Component {
public:
    void FixedUpdate() override {
        // Compared exactly: inside a fixed step both clocks must read the same value, not merely a
        // close one.
        if (Time::time != Time::fixedTime) fixedMismatch = true;
        lastStep = Time::time;
        stepSeen = true;
    }
    void OnCollisionStay(const engine::Collision&) override {
        ++contacts;
        Compare(Time::time);
    }
    void OnCollisionEnter(const engine::Collision&) override {
        ++contacts;
        Compare(Time::time);
    }
    void Update() override {
        // The first update has no earlier one to measure from, so it only stores its time.
        if (updates++ > 0) deltaMismatch = std::max(deltaMismatch, std::abs(Time::time - lastUpdate - Time::deltaTime));
        lastUpdate = Time::time;
        Compare(Time::time);
    }
    void Compare(float now) {
        // Until a first fixed step has run there is no time to compare with.
        if (!stepSeen) return;
        // Both maxima start at 0, so each keeps only its own direction. With the last step at 1.00
        // and now at 1.01, ahead becomes 0.01 and behind stays 0.
        ahead = std::max(ahead, now - lastStep);
        behind = std::max(behind, lastStep - now);
        ++compared;
    }
    bool stepSeen = false;
    bool fixedMismatch = false;
    float lastStep = 0, lastUpdate = 0;
    float ahead = 0, behind = 0;  // how far a phase's time ran ahead of or behind the last step's
    float deltaMismatch = 0;      // Update's deltaTime against the time it saw pass
    int updates = 0, compared = 0, contacts = 0;
};

struct TimeCase {
    const char* name;
    float fixedDeltaTime;
    float timeScale;
    std::vector<double> frames;  // then 2 s of 1/72 s frames
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

class TimeAuthorityTest : public testing_support::EngineTest, public ::testing::WithParamInterface<TimeCase> {
protected:
    ScriptedClock& UseScriptedClock() {
        auto clock = std::make_unique<ScriptedClock>();
        // Taken before the pointer is moved away, so the test can still script frames on the clock
        // that the engine now owns.
        ScriptedClock& ref = *clock;
        RestartEngine(std::move(clock));
        return ref;
    }
};

TEST_P(TimeAuthorityTest, FixedStepsContactsAndUpdateSeeTheSameTimeWithinAStep) {
    const TimeCase& c = GetParam();
    ScriptedClock& clock = UseScriptedClock();
    engine::PhysicsWorld world(engine());
    Time::fixedDeltaTime = c.fixedDeltaTime;
    Time::timeScale = c.timeScale;
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<engine::BoxCollider>().SetSize({10.0f, 1.0f, 10.0f});
    GameObject* crate = GameObject::Create("Crate");
    // The ground's top is at y = 0. A box 1 m high centred here would reach 1 cm into it, so
    // contacts come from the start and not after a fall.
    crate->transform().SetPosition({0.0f, 0.49f, 0.0f});
    crate->AddComponent<engine::BoxCollider>();
    crate->AddComponent<engine::Rigidbody>();
    TimeWitness& witness = crate->AddComponent<TimeWitness>();
    Step(3);
    // Queued after three ordinary frames, so the long ones hit a scene that is already running.
    clock.frames.assign(c.frames.begin(), c.frames.end());
    Step(static_cast<int>(c.frames.size()) + 144);

    EXPECT_FALSE(witness.fixedMismatch);
    // Update alone adds one comparison per frame once a step has been seen, and contacts add more.
    EXPECT_GT(witness.compared, 144);
    EXPECT_GT(witness.contacts, 0) << "the crate on the ground was heard";
    const float step = c.fixedDeltaTime;
    // The extra 0.1 percent absorbs rounding: for a step of 0.0125 s the limit is 0.0125125 s.
    EXPECT_LT(witness.ahead, step * 1.001f) << "a phase ran more than a step ahead of the physics";
    EXPECT_LE(witness.behind, 1e-6f) << "a phase saw a time before the last step";
    EXPECT_LT(witness.deltaMismatch, 1e-4f);
    EXPECT_GE(Time::time, Time::fixedTime);
    EXPECT_LT(Time::time - Time::fixedTime, step * 1.001f);
}

// The cases cover both extremes. In slow motion a 1/72 s frame is worth about 0.00028 s of game
// time, less than the 0.0004 s step, so some frames run no step. In fast forward the same frame is
// worth 30 steps.
INSTANTIATE_TEST_SUITE_P(Frames, TimeAuthorityTest,
                         ::testing::Values(TimeCase{"even", 1.0f / 72.0f, 1.0f, {}},
                                           TimeCase{"scene loads", 1.0f / 72.0f, 1.0f, {1.0, 1.0, 1.0, 2.0}},
                                           TimeCase{"headset step", 0.0125f, 1.0f, {0.3, 0.05, 1.0 / 90.0, 0.5}},
                                           TimeCase{"slow motion", 0.02f * 0.02f, 0.02f, {1.0, 0.25, 0.25}},
                                           TimeCase{"fast forward", 1.0f / 72.0f, 30.0f, {0.1, 0.5}}),
                         [](const ::testing::TestParamInfo<TimeCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "scene loads" becomes "scene_loads".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// Starts a half-second wait from a fixed step, once.
class WaitsFromAStep final : public engine::Component {
public:
    void FixedUpdate() override {
        if (!arm) return;
        // Disarmed before the routine starts, so later steps don't start a second wait.
        arm = false;
        startedAt = Time::time;
        StartRoutine(Wait());
    }
    engine::Routine Wait() {
        co_await engine::WaitForSeconds{0.5f};
        resumedAt = Time::time;
        resumedFixed = Time::fixedTime;
    }
    bool arm = false;
    // Minus one means "not yet", since game time does not go below zero.
    float startedAt = -1, resumedAt = -1, resumedFixed = -1;
};

TEST_F(TimeAuthorityTest, WaitStartedInAStepAfterLongFramesLastsItsTime) {
    ScriptedClock& clock = UseScriptedClock();
    Time::fixedDeltaTime = 1.0f / 72.0f;
    WaitsFromAStep& waiter = GameObject::Create("waiter")->AddComponent<WaitsFromAStep>();
    clock.frames = {1.0, 1.0, 1.0, 1.0};  // four scene loads
    // Uses up the four long frames and one ordinary one, so the wait begins with that backlog
    // behind it.
    Step(5);
    waiter.arm = true;
    Step(1);
    ASSERT_GE(waiter.startedAt, 0.0f);
    Step(18);  // a quarter second
    EXPECT_LT(waiter.resumedAt, 0.0f) << "resumed after " << waiter.resumedAt - waiter.startedAt << " s";
    // Together with the 18 frames above this makes 54, or 0.75 s, enough for the half second to
    // have passed.
    Step(36);
    ASSERT_GE(waiter.resumedAt, 0.0f);
    // The start was noted inside a fixed step, so this difference is the time that physics itself
    // moved on.
    EXPECT_GE(waiter.resumedFixed - waiter.startedAt, 0.5f - 1e-4f) << "physics moved on less than the wait";
    EXPECT_LT(waiter.resumedAt - waiter.startedAt, 0.5f + 2.0f / 72.0f);
}

// Writes down the fixed time of every step and changes the step once, from inside a step.
class StepLog final : public engine::Component {
public:
    void FixedUpdate() override {
        times.push_back(Time::fixedTime);
        deltas.push_back(Time::deltaTime);
        // The list has just grown, so with changeAt at 4 the change is made during the fourth
        // step, whose own length is already settled.
        if (static_cast<int>(times.size()) == changeAt) Time::fixedDeltaTime = newStep;
    }
    std::vector<float> times, deltas;
    int changeAt = 0;
    float newStep = 0;
};

struct StepChange {
    float from, to;
};

void PrintTo(const StepChange& c, std::ostream* os) { *os << c.from << " s to " << c.to << " s"; }

class StepChangeTest : public testing_support::EngineTest, public ::testing::WithParamInterface<StepChange> {};

TEST_P(StepChangeTest, ANewStepTakesEffectOnTheNextStepWithoutAJump) {
    const StepChange c = GetParam();
    // At 1/72 s a step, a frame of 1/24 s holds three.
    RestartEngine(std::make_unique<engine::HeadlessClock>(1.0 / 24.0));  // several steps a frame
    Time::fixedDeltaTime = c.from;
    StepLog& log = GameObject::Create("log")->AddComponent<StepLog>();
    log.changeAt = 4;
    log.newStep = c.to;
    Step(12);
    ASSERT_GT(log.times.size(), 8u);
    for (std::size_t i = 1; i < log.times.size(); ++i) {
        // Index 4 is the fifth step, the first one after the change. The gaps up to index 3 still
        // have the old length.
        const float expected = i < 4 ? c.from : c.to;
        EXPECT_NEAR(log.times[i] - log.times[i - 1], expected, 1e-5f) << "step " << i;
        EXPECT_FLOAT_EQ(log.deltas[i], expected) << "step " << i;
    }
    EXPECT_GE(Time::time, Time::fixedTime);
    EXPECT_LT(Time::time - Time::fixedTime, c.to * 1.001f);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepChangeTest,
                         ::testing::Values(StepChange{1.0f / 72.0f, 1.0f / 144.0f},  // finer
                                           StepChange{1.0f / 144.0f, 0.02f},         // coarser
                                           StepChange{0.0125f, 0.0125f * 0.02f}));   // slow motion

}  // namespace
