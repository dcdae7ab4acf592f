/*
 * Checks how routines, coroutines started on a component, wait, resume, nest, stop and fail. A
 * test component's routine records its progress in plain fields, the test moves the engine on with
 * Step, and then the fields, the scheduler's running count and the logged errors are compared. A
 * routine runs inside StartRoutine up to its first wait, so its fields have already changed before
 * the first Step. Except on the wall clock, a frame lasts 1/72 s, and the step counts are chosen
 * around that.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "tests/support/engine_fixture.h"

using engine::Component;
using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::Time;
using engine::WaitForSeconds;
using engine::WaitForSecondsRealtime;
using engine::WaitUntil;
using testing_support::EngineTest;

namespace {

// Offers one routine per kind of wait. In the single-wait routines step is 1 once started and 2
// once the wait is over; Forever uses it as a counter instead.
class Runner : public Component {
public:
    int step = 0;
    // Stays -1 until Mark runs, which no real frame number or time can be mistaken for.
    int resumedFrame = -1;
    float resumedTime = -1, resumedRealtime = -1;

    Routine Seconds(float t) {
        step = 1;
        co_await WaitForSeconds{t};
        Mark();
    }
    Routine Realtime(float t) {
        step = 1;
        co_await WaitForSecondsRealtime{t};
        Mark();
    }
    Routine Frames(int n) {
        step = 1;
        for (int i = 0; i < n; ++i) co_await NextFrame{};
        Mark();
    }
    // The condition keeps the pointer and reads through it at each check, so the flag must outlive
    // the routine.
    Routine Until(const bool* flag) {
        step = 1;
        co_await WaitUntil{[flag] { return *flag; }};
        Mark();
    }
    Routine Child() {
        co_await WaitForSeconds{0.25f};
        step = 10;
    }
    // Step passes through 10 in the child and 11 here before Mark sets 2. A test that sees 2
    // therefore knows the parent got past its child.
    Routine Parent() {
        step = 1;
        co_await Child();
        step = 11;
        Mark();
    }
    // The wait comes first so that the exception is thrown while a frame is running, not inside
    // StartRoutine.
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine fault");
    }
    // Counts once on starting and once per frame after that, so three frames leave step at 4.
    Routine Forever() {
        for (;;) {
            ++step;
            co_await NextFrame{};
        }
    }

private:
    // Notes both clocks and the frame at the moment of resuming, because the test looks only after
    // Step has returned, possibly several frames later.
    void Mark() {
        step = 2;
        resumedFrame = Time::frameCount;
        resumedTime = Time::time;
        resumedRealtime = Time::realtimeSinceStartup;
    }
};

class RoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        runner = &GameObject::Create("runner")->AddComponent<Runner>();
    }
    Runner* runner = nullptr;
};

}  // namespace

// The frame count starts at 0, so a wait of one frame ends in frame 1.
TEST_F(RoutineTest, RunsAtOnceUntilFirstWait) {
    runner->StartRoutine(runner->Frames(1));
    EXPECT_EQ(runner->step, 1);
    Step();
    EXPECT_EQ(runner->step, 2);
    EXPECT_EQ(runner->resumedFrame, 1);
}

// At half speed a frame adds 1/144 s of game time. Frame 144 lands right on 1 s, where rounding
// could go either way, so the test looks at 143 and then at 145.
TEST_F(RoutineTest, WaitForSecondsStretchesWithTimeScale) {
    Time::timeScale = 0.5f;
    runner->StartRoutine(runner->Seconds(1.0f));
    Step(143);  // 0.993 s of game time
    EXPECT_EQ(runner->step, 1);
    Step(2);
    EXPECT_EQ(runner->step, 2);
    EXPECT_GE(runner->resumedTime, 1.0f - 1e-4f);
}

// The 200 frozen frames add nothing to the wait. Afterwards 0.1 s takes 7.2 frames, so it ends in
// the eighth, and nine leave one to spare.
TEST_F(RoutineTest, WaitForSecondsHoldsWhileTimeIsFrozen) {
    Time::timeScale = 0.0f;
    runner->StartRoutine(runner->Seconds(0.1f));
    Step(200);
    EXPECT_EQ(runner->step, 1);
    Time::timeScale = 1.0f;
    Step(9);
    EXPECT_EQ(runner->step, 2);
}

// Half a second is 36 frames: after 35 the wait must still hold, and after 37 it must be over,
// though game time never moved.
TEST_F(RoutineTest, WaitForSecondsRealtimeIgnoresTimeScaleOnHeadlessClock) {
    Time::timeScale = 0.0f;
    runner->StartRoutine(runner->Realtime(0.5f));
    Step(35);
    EXPECT_EQ(runner->step, 1);
    Step(2);
    EXPECT_EQ(runner->step, 2);
    EXPECT_NEAR(runner->resumedRealtime, 0.5f, 2.0f / 72.0f);
}

TEST_F(RoutineTest, EveryAwaitableOnTheWallClock) {
    // The clock starts with the engine: the waits count from there, however long the set-up takes.
    const auto start = std::chrono::steady_clock::now();
    RestartEngine(std::make_unique<engine::WallClock>());
    // The runner made in SetUp belonged to the engine just replaced, so the pointer is set anew.
    runner = &GameObject::Create("runner")->AddComponent<Runner>();
    auto* frames = &GameObject::Create("frames")->AddComponent<Runner>();
    auto* until = &GameObject::Create("until")->AddComponent<Runner>();
    auto* scaled = &GameObject::Create("scaled")->AddComponent<Runner>();
    bool flag = false;
    runner->StartRoutine(runner->Realtime(0.05f));
    frames->StartRoutine(frames->Frames(3));
    until->StartRoutine(until->Until(&flag));
    scaled->StartRoutine(scaled->Seconds(0.05f));
    int frameCount = 0;
    // Until every wait is over: on a busy machine one frame can outlast the 0.05 s waits, which
    // then end before the frame-counted ones.
    const auto waiting = [&] {
        for (const Runner* r : {runner, frames, until, scaled})
            if (r->step != 2) return true;
        return false;
    };
    while (waiting()) {
        // Gives the wall clock time to move between frames, which would otherwise pass almost
        // instantly.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Step();
        if (++frameCount == 3) flag = true;
        // Turns a wait that never ends into a failure instead of a test that hangs.
        ASSERT_LT(frameCount, 1000);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 0.05);
    EXPECT_GE(runner->resumedRealtime, 0.05f);
    EXPECT_EQ(frames->resumedFrame, 3);
    EXPECT_EQ(until->step, 2);
    EXPECT_EQ(until->resumedFrame, 4);  // the condition turned true after frame 3
}

TEST_F(RoutineTest, WaitUntilChecksEveryFrame) {
    bool flag = false;
    runner->StartRoutine(runner->Until(&flag));
    Step(5);
    EXPECT_EQ(runner->step, 1);
    flag = true;
    Step();
    EXPECT_EQ(runner->step, 2);
}

// The child's 0.25 s is 18 frames, and 17 frames reach only 0.236 s.
TEST_F(RoutineTest, AwaitingAnotherRoutineResumesAfterIt) {
    runner->StartRoutine(runner->Parent());
    Step(17);  // 0.236 s
    EXPECT_EQ(runner->step, 1);
    Step();  // the child's wait is over, and the parent goes on in the same frame
    EXPECT_EQ(runner->step, 2);
    EXPECT_EQ(runner->resumedFrame, 18);
}

TEST_F(RoutineTest, StopRoutineAndStopAll) {
    auto handle = runner->StartRoutine(runner->Forever());
    Step(3);
    EXPECT_EQ(runner->step, 4);
    runner->StopRoutine(handle);
    Step(3);
    EXPECT_EQ(runner->step, 4);
    runner->StartRoutine(runner->Forever());
    runner->StartRoutine(runner->Forever());
    runner->StopAllRoutines();
    // Read after stopping, because both new routines have already counted once inside
    // StartRoutine.
    const int before = runner->step;
    Step(3);
    EXPECT_EQ(runner->step, before);
}

// Switching the object off ends the routine for good rather than pausing it: switching it on again
// neither resumes nor restarts the count.
TEST_F(RoutineTest, EndsWithDeactivationAndDoesNotComeBack) {
    runner->StartRoutine(runner->Forever());
    Step(2);
    runner->gameObject().SetActive(false);
    const int before = runner->step;
    Step(3);
    runner->gameObject().SetActive(true);
    Step(3);
    EXPECT_EQ(runner->step, before);
    EXPECT_EQ(engine().routines().running(), 0u);
}

TEST_F(RoutineTest, EndsWithDestroyedObject) {
    runner->StartRoutine(runner->Forever());
    engine::Destroy(&runner->gameObject());
    Step(3);
    EXPECT_EQ(engine().routines().running(), 0u);
}

// The other routine keeps counting to 1 + 3 = 4 and is the only one left running. The single error
// carries the exception's text and the object's name.
TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
    runner->StartRoutine(runner->Throws());
    auto* other = &GameObject::Create("other")->AddComponent<Runner>();
    other->StartRoutine(other->Forever());
    Step(3);
    EXPECT_EQ(other->step, 4);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("routine fault"), std::string::npos);
    EXPECT_NE(errors[0].find("'runner'"), std::string::npos);
    EXPECT_EQ(engine().routines().running(), 1u);
}

namespace {

// A global, so that it can still be read once the component it counts has been freed.
int g_runnersFreed = 0;

// Routines that disturb what they run on: one destroys its own object, the other fills the
// scheduler from inside a condition.
class Quitter : public Component {
public:
    ~Quitter() override { ++g_runnersFreed; }
    int step = 0;
    Routine RemovesItsObject() {
        engine::Destroy(&gameObject());
        step = 1;  // still running on this component's memory
        co_await NextFrame{};
        step = 2;
    }
    // A condition that starts other routines before it fails: the scheduler's list grows under it.
    Routine UntilCrowdedThenThrow() {
        co_await WaitUntil{[this] {
            for (int i = 0; i < 64; ++i) StartRoutine(Idle());
            throw std::runtime_error("condition fault");
            // Never reached, but it gives the lambda its bool return type; without it the type
            // would be deduced as void.
            return true;
        }};
        step = 3;
    }
    Routine Idle() {
        for (;;) co_await NextFrame{};
    }
};

}  // namespace

// Destroying clears the Ref at once, but the component's memory has to last until the running step
// is done. That is why step can be read before the frames and must not be read after them.
TEST_F(RoutineTest, RoutineThatRemovesItsObjectOutsideAFrameFinishesItsStepFirst) {
    g_runnersFreed = 0;
    auto* quitter = &GameObject::Create("quitter")->AddComponent<Quitter>();
    engine::Ref<GameObject> ref(&quitter->gameObject());
    quitter->StartRoutine(quitter->RemovesItsObject());
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_runnersFreed, 0);
    EXPECT_EQ(quitter->step, 1);
    Step(2);
    EXPECT_EQ(g_runnersFreed, 1);
    EXPECT_EQ(engine().routines().running(), 0u);
}

// Exactly 64 left running shows that the condition ran once, that the routines it started live on,
// and that the one which threw is gone.
TEST_F(RoutineTest, ConditionThatThrowsAfterStartingRoutinesEndsOnlyItsRoutine) {
    auto* quitter = &GameObject::Create("quitter")->AddComponent<Quitter>();
    quitter->StartRoutine(quitter->UntilCrowdedThenThrow());
    Step();
    EXPECT_EQ(quitter->step, 0);
    EXPECT_EQ(engine().routines().running(), 64u);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("condition fault"), std::string::npos);
    EXPECT_NE(errors[0].find("'quitter'"), std::string::npos);
}

namespace {

// Routines that await routines, as a timed sequence calls its parts.
class Nester : public Component {
public:
    int step = 0;
    int childTicks = 0;
    int endedFrame = -1;
    // Set only after an awaited child has ended normally, so it must stay false when that child is
    // stopped or throws.
    bool parentCarriedOn = false;

    // `depth` nested routines, each waiting one frame and then awaiting the next level.
    Routine Nested(int depth) {
        co_await NextFrame{};
        // Nested(3) waits a frame, then awaits Nested(2), which does the same, so the chain takes
        // three frames in all.
        if (depth > 1) co_await Nested(depth - 1);
    }
    Routine Outer(int depth) {
        co_await Nested(depth);
        endedFrame = Time::frameCount;
    }
    Routine Ticking() {
        for (;;) {
            ++childTicks;
            co_await NextFrame{};
        }
    }
    Routine AwaitsTicking() {
        co_await Ticking();
        parentCarriedOn = true;
    }
    Routine ThrowsAfterAFrame() {
        co_await NextFrame{};
        throw std::runtime_error("child fault");
    }
    Routine ThrowsAtOnce() {
        throw std::runtime_error("child fault");
        // Never reached, but it makes the function a coroutine. Without it this would be a plain
        // function that throws as it is called, before there is any routine to await.
        co_return;
    }
    Routine AwaitsThrowing(bool atOnce) {
        step = 1;
        if (atOnce) {
            co_await ThrowsAtOnce();
        } else {
            co_await ThrowsAfterAFrame();
        }
        parentCarriedOn = true;
    }
    // Adds a level above AwaitsThrowing and sets the same flag, so either parent going on by
    // mistake is noticed.
    Routine AwaitsAwaitsThrowing(bool atOnce) {
        co_await AwaitsThrowing(atOnce);
        parentCarriedOn = true;
    }
};

class NestedRoutineTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        nester = &GameObject::Create("nester")->AddComponent<Nester>();
    }
    Nester* nester = nullptr;
};

}  // namespace

TEST_F(NestedRoutineTest, AParentResumesInTheFrameItsChildEnds) {
    for (int depth = 1; depth <= 5; ++depth) {
        SCOPED_TRACE(depth);
        const int start = Time::frameCount;
        nester->endedFrame = -1;
        nester->StartRoutine(nester->Outer(depth));
        // Two frames more than needed, so a late resume shows up as a wrong frame number rather
        // than as a missing one.
        Step(depth + 2);
        // One frame per wait, however deep the calls: as a loop of the same waits would take.
        EXPECT_EQ(nester->endedFrame, start + depth);
        EXPECT_EQ(engine().routines().running(), 0u);
    }
}

// The child counts once at the start and once in each of three frames, giving 4. Only the parent's
// handle is stopped, yet the count must stand still.
TEST_F(NestedRoutineTest, StoppingAParentStopsTheChildItAwaits) {
    const engine::RoutineHandle parent = nester->StartRoutine(nester->AwaitsTicking());
    ASSERT_TRUE(parent);
    Step(3);
    EXPECT_EQ(nester->childTicks, 4);
    nester->StopRoutine(parent);
    Step(3);
    EXPECT_EQ(nester->childTicks, 4);
    EXPECT_FALSE(nester->parentCarriedOn);
    EXPECT_EQ(engine().routines().running(), 0u);
}

TEST_F(NestedRoutineTest, AChildThatThrowsEndsItsParentsWaitAndThePartsAbove) {
    struct Case {
        const char* name;
        bool atOnce;
        bool twoLevels;
    };
    const Case cases[] = {
        {"after a frame", false, false},
        {"before its first wait", true, false},
        {"two levels up, after a frame", false, true},
        {"two levels up, before its first wait", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Errors from the case before would otherwise be counted in this one.
        log.clear();
        nester->parentCarriedOn = false;
        nester->StartRoutine(c.twoLevels ? nester->AwaitsAwaitsThrowing(c.atOnce) : nester->AwaitsThrowing(c.atOnce));
        Step(4);
        EXPECT_FALSE(nester->parentCarriedOn) << "a parent went on as if its child had finished";
        EXPECT_EQ(engine().routines().running(), 0u);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), 1u) << "the fault is logged once";
        EXPECT_NE(errors[0].find("child fault"), std::string::npos);
        EXPECT_NE(errors[0].find("'nester'"), std::string::npos);
    }
}

namespace {

// A parent and the child it awaits end in one frame, with a routine started between them that
// lives on: freeing them must not read the parent after its memory is gone.
class Relay : public Component {
public:
    int finished = 0;
    Routine Leg() {
        co_await NextFrame{};
        ++finished;
    }
    // Resumes in frame 1 and starts Leg, which waits until frame 2; both then end in that frame.
    Routine Runner() {
        co_await NextFrame{};
        co_await Leg();
        ++finished;
    }
    Routine Forever() {
        for (;;) co_await NextFrame{};
    }
};

}  // namespace

// Three rounds finish three Legs and three Runners, hence 6, and leave the three endless routines
// running. In each round the endless one starts after Runner but before its Leg, which begins a
// frame later.
TEST_F(NestedRoutineTest, AParentAndItsChildEndingTogetherAreFreedCleanly) {
    auto& relay = GameObject::Create("relay")->AddComponent<Relay>();
    for (int round = 0; round < 3; ++round) {
        relay.StartRoutine(relay.Runner());
        relay.StartRoutine(relay.Forever());
    }
    Step(4);
    EXPECT_EQ(relay.finished, 6);
    EXPECT_EQ(engine().routines().running(), 3u);
    relay.StopAllRoutines();
    Step();
    EXPECT_EQ(engine().routines().running(), 0u);
}
