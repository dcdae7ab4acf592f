#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/scripted_xr.h"
#include "engine/xr/xr_recording.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Time;
using engine::xr::Recording;

// Changes the physics step at chosen frames, as slow motion or a headset's scene set-up does.
class StepChanger final : public engine::Component {
public:
    void Update() override {
        if (Time::frameCount == 30) Time::fixedDeltaTime = 0.0111f;
        if (Time::frameCount == 70) Time::fixedDeltaTime = 0.0004f;
    }
};

// A ball dropped from a height and bounced on the ground: where it is after a while depends on
// every step it was moved in.
void BuildDrop() {
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>().SetSize({10, 1, 10});
    engine::GameObject* ball = engine::GameObject::Create("Ball");
    ball->transform().SetPosition({0, 3, 0});
    ball->AddComponent<engine::SphereCollider>();
    ball->AddComponent<engine::Rigidbody>();
}

class RecordingStepTest : public testing_support::EngineTest {
protected:
    // 120 frames with the step changed twice, recorded with a check every 10 frames.
    Recording RecordRun() {
        auto clock = std::make_unique<engine::xr::RecordingClock>(std::make_unique<engine::HeadlessClock>());
        const engine::xr::RecordingClock& recordingClock = *clock;
        RestartEngine(std::move(clock));
        engine::PhysicsWorld world(engine());
        engine::xr::ScriptedXr xr;
        xr.Install(engine());
        Recording header;
        header.checkInterval = 10;
        engine::xr::XrRecorder recorder(header, recordingClock);
        recorder.Install(engine(), xr);
        BuildDrop();
        engine::GameObject::Create("Steps")->AddComponent<StepChanger>();
        Step(120);
        return recorder.Finish();
    }

    // Plays `recording` back on the same drop, without the step changer. The frame the first
    // failing check was taken at, or 0 when every check held.
    int Replay(const Recording& recording) {
        RestartEngine(std::make_unique<engine::xr::ReplayClock>(recording));
        engine::PhysicsWorld world(engine());
        engine::xr::ReplayXr replay(recording);
        replay.Install(engine());
        BuildDrop();
        while (!replay.finished()) Step();
        if (replay.CheckEnd(engine())) return 0;
        return replay.divergence() ? replay.divergence()->frame : -1;
    }
};

TEST_F(RecordingStepTest, EveryFramesStepIsRecordedAndPlayedBack) {
    const Recording recording = RecordRun();
    ASSERT_EQ(recording.frames.size(), 120u);
    // A step set in a frame's Update is the next frame's.
    EXPECT_EQ(recording.frames[0].fixedStep, 0.02f);
    EXPECT_EQ(recording.frames[29].fixedStep, 0.02f);
    EXPECT_EQ(recording.frames[30].fixedStep, 0.0111f);
    EXPECT_EQ(recording.frames[70].fixedStep, 0.0004f);
    std::string error;
    const std::optional<Recording> read = engine::xr::ParseRecording(engine::xr::EncodeRecording(recording), &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->frames[69].fixedStep, 0.0111f);
    EXPECT_EQ(read->frames[119].fixedStep, 0.0004f);

    EXPECT_EQ(Replay(*read), 0) << "the replay steps as the run did";
    // The format before the steps were kept: every frame at the old step, which parts at the
    // first check after the first change.
    const std::optional<Recording> old =
        engine::xr::ParseRecording(engine::xr::EncodeRecording(recording, 1), &error);
    ASSERT_TRUE(old) << error;
    for (const engine::xr::RecordedFrame& f : old->frames) ASSERT_EQ(f.fixedStep, engine::xr::kOldRecordingStep);
    EXPECT_EQ(Replay(*old), 40);
}

TEST_F(RecordingStepTest, AStepNoEngineCouldRunIsACorruptRecording) {
    Recording recording = RecordRun();
    struct Case {
        float step;
        const char* reason;
    };
    for (const Case c : {Case{0.0f, "frame 5's physics step 0 s is not between"},
                         Case{-0.02f, "frame 5's physics step -0.02 s is not between"},
                         Case{1e-9f, "frame 5's physics step 1e-09 s is not between"},
                         Case{2.0f, "frame 5's physics step 2 s is not between"},
                         Case{std::numeric_limits<float>::infinity(), "not finite in frame 5"}}) {
        SCOPED_TRACE(c.step);
        recording.frames[5].fixedStep = c.step;
        std::string error;
        EXPECT_FALSE(engine::xr::ParseRecording(engine::xr::EncodeRecording(recording), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
