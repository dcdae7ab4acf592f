// The throw: the hand's motion over the last frames, weighted towards the frame the timing setting
// picks and scaled by the power setting, plus part of the player's running velocity; the object
// goes on from the weighted mean sample as if it had flown since then.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/core/game_manager.h"
#include "game/play/qb.h"
#include "tests/game/hand_fixture.h"

using engine::Vector3;
using engine::xr::Side;

namespace {

constexpr Vector3 kGrip{0, 1, 0.5f};

// The weights a release gives counted samples 0 (newest) to count - 1 for timing T.
std::vector<double> Weights(double timing, int count) {
    const double base = timing > 0 ? 2 + timing : 2;
    std::vector<double> weights;
    for (int i = 0; i < count; ++i) weights.push_back(1 / std::pow(base, std::abs(i + timing)));
    return weights;
}

}  // namespace

class ThrowTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        LoadRoom();
    }

    void LoadRoom() {
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [this] { prop = &AddProp("Ball", kGrip); }));
        rightController().position = kGrip;
        Step(3);
        ASSERT_EQ(rightHand->closestTouched.get(), &prop->gameObject());
    }

    // Grabs the prop, moves the hand along `path` (its offset from the grip point in each frame
    // after the grab, the last of them the frame the trigger opens) and lets go.
    void Throw(int frames, const std::function<Vector3(int frame)>& path) {
        PullTrigger(Side::Right, 0.9f);
        ASSERT_TRUE(prop->activated());
        for (int frame = 1; frame <= frames; ++frame) {
            rightController().position = kGrip + path(frame);
            if (frame == frames) rightController().indexTrigger = 0.5f;
            Step();
        }
        ASSERT_FALSE(prop->activated()) << "the hand let go";
        ASSERT_FALSE(prop->dropped) << "and the throw went out in the same frame";
    }
    // For k = 0 to last, the speed of a throw whose hand moved in one frame only, k frames before
    // the release: the weight the release gives sample k.
    void SpeedsOfOneMovedFrame(int last, std::vector<float>& speeds) {
        for (int k = 0; k <= last; ++k) {
            ASSERT_NO_FATAL_FAILURE(LoadRoom());
            constexpr int frames = 20;
            ASSERT_NO_FATAL_FAILURE(Throw(frames, [&](int frame) {
                return frame >= frames - k ? Vector3{0, 0, 0.01f} : Vector3{0, 0, 0};
            }));
            speeds.push_back(glm::length(Velocity()));
        }
    }
    Vector3 Velocity() const { return prop->rb->velocity(); }
    static float FrameTime() { return engine::Time::unscaledDeltaTime; }

    Pickupable* prop = nullptr;
};

TEST_F(ThrowTest, AHandAtConstantVelocityThrowsAtThatVelocityTimesThePowerUpTo26) {
    engine::Physics::gravity = {0, 0, 0};
    struct Case {
        Vector3 handVelocity;
        bool fieldGoalTry;
        Vector3 expected;
    };
    const std::vector<Case> cases = {
        {{1, 0.5f, 2}, false, Vector3{1, 0.5f, 2} * 2.2f},
        {{0, 3, 10}, false, Vector3{0, 3, 10} * 2.2f},
        {{0, 0, 15}, false, {0, 0, 26}},  // 33 capped
        {{0, 0, 15}, true, {0, 0, 26}},   // 49.5 capped
        {{0, 0, 7}, true, {0, 0, 7 * 3.3f}},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(LoadRoom());
        GameManager().exhibitionMode = GameManager().fieldGoalTry = c.fieldGoalTry;
        const float dt = FrameTime();
        ASSERT_NO_FATAL_FAILURE(Throw(10, [&](int frame) { return c.handVelocity * (frame * dt); }));
        const Vector3 v = Velocity();
        EXPECT_NEAR(glm::length(v - c.expected), 0, 1e-4f)
            << "hand at (" << c.handVelocity.x << ", " << c.handVelocity.y << ", " << c.handVelocity.z << "), got ("
            << v.x << ", " << v.y << ", " << v.z << ")";
        EXPECT_FALSE(prop->rb->isKinematic());
        EXPECT_EQ(prop->transform().parent(), nullptr);
    }
}

TEST_F(ThrowTest, AHandHeldStillDropsTheObjectFromItsMeanSampleAsIfFallingSinceThen) {
    ASSERT_NO_FATAL_FAILURE(Throw(20, [](int) { return Vector3{0, 0, 0}; }));
    // Twelve samples count: a grab's worth on top of the placeholders the object started with.
    ASSERT_EQ(prop->GetTrackedPointCount(), 12);
    const std::vector<double> weights = Weights(-4, 12);
    double sum = 0, age = 0;
    for (int i = 0; i < 12; ++i) {
        sum += weights[i];
        age += weights[i] * i * FrameTime();
    }
    const float dt = static_cast<float>(age / sum);
    const Vector3 g = engine::Physics::gravity;
    EXPECT_NEAR(glm::length(Velocity() - g * dt), 0, 1e-4f);
    EXPECT_NEAR(glm::length(prop->transform().position() - (kGrip + g * (dt * dt / 2))), 0, 1e-5f);
}

TEST_F(ThrowTest, TheTimingWeightsPeakFourFramesBackAndHalveEachFrameAway) {
    engine::Physics::gravity = {0, 0, 0};
    std::vector<float> speeds;
    ASSERT_NO_FATAL_FAILURE(SpeedsOfOneMovedFrame(7, speeds));
    const std::vector<float> relative = {1 / 16.f, 1 / 8.f, 1 / 4.f, 1 / 2.f, 1, 1 / 2.f, 1 / 4.f, 1 / 8.f};
    for (int k = 0; k <= 7; ++k) EXPECT_NEAR(speeds[k] / speeds[4], relative[k], 1e-4f) << "sample " << k;
}

TEST_F(ThrowTest, APositiveTimingWeighsTheNewestSampleMost) {
    engine::Physics::gravity = {0, 0, 0};
    GameManager().saveGame.throwTiming = 1;
    std::vector<float> speeds;
    ASSERT_NO_FATAL_FAILURE(SpeedsOfOneMovedFrame(2, speeds));
    // Base 2 + 1: each frame back weighs a third of the one after it.
    EXPECT_NEAR(speeds[1] / speeds[0], 1 / 3.f, 1e-4f);
    EXPECT_NEAR(speeds[2] / speeds[1], 1 / 3.f, 1e-4f);
}

TEST_F(ThrowTest, AReleaseWhileTheGameIsFrozenAddsNoSample) {
    engine::Physics::gravity = {0, 0, 0};
    PullTrigger(Side::Right, 0.9f);
    const float dt = FrameTime();
    const Vector3 u{0, 1, 4};
    for (int frame = 1; frame <= 10; ++frame) {
        rightController().position = kGrip + u * (frame * dt);
        Step();
    }
    const int counted = prop->GetTrackedPointCount();
    engine::Time::timeScale = 0;
    // A jerk of the hand in the frozen frame would show in a sample taken now.
    rightController().position += Vector3{0, 0, 1};
    rightController().indexTrigger = 0.5f;
    Step();
    ASSERT_FALSE(prop->activated());
    EXPECT_EQ(prop->GetTrackedPointCount(), counted);
    EXPECT_NEAR(glm::length(Velocity() - u * 2.2f), 0, 1e-4f);
    const Vector3 spin = prop->rb->angularVelocity();
    EXPECT_TRUE(std::isfinite(spin.x) && std::isfinite(spin.y) && std::isfinite(spin.z));
    engine::Time::timeScale = 1;
}

TEST_F(ThrowTest, ARegrabStartsANewThrowThatWaitsForItsOwnSamples) {
    engine::Physics::gravity = {0, 0, 0};
    const float dt = FrameTime();
    ASSERT_NO_FATAL_FAILURE(Throw(12, [&](int frame) { return Vector3{0, 0, 20} * (frame * dt); }));
    // The hand goes back to where the prop now floats and closes on it again.
    prop->rb->SetVelocity({0, 0, 0});
    const Vector3 at = prop->transform().position();
    rightController().position = at;
    rightController().indexTrigger = 0;
    Step(3);
    PullTrigger(Side::Right, 0.9f);
    ASSERT_TRUE(prop->activated());
    EXPECT_EQ(prop->GetTrackedPointCount(), 0) << "the last throw's samples no longer count";

    // Let go at once: the hand keeps it until this hold has been tracked long enough.
    rightController().indexTrigger = 0.5f;
    Step(3);
    EXPECT_TRUE(prop->activated());
    Step(10);
    ASSERT_FALSE(prop->activated());
    EXPECT_NEAR(glm::length(Velocity()), 0, 1e-4f) << "a still hand, so no speed from the old throw";
    EXPECT_NEAR(glm::length(prop->transform().position() - at), 0, 1e-4f);
}

TEST_F(ThrowTest, TheThrowCarriesPartOfThePlayersRunningVelocity) {
    engine::Physics::gravity = {0, 0, 0};
    // The rig: the play area the hands are tracked in runs up the field with the player's body.
    const Vector3 running{0, 0, 6};
    auto* area = engine::GameObject::Create("PlayArea");
    QBStatics().playArea = engine::Ref<engine::Transform>(area->transform());
    rightHand->transform().SetParent(&area->transform(), false);
    auto* body = engine::GameObject::Create("MoveTarget");
    body->AddComponent<engine::Rigidbody>().SetUseGravity(false);
    auto& mover = body->AddComponent<QB_MoveTarget>();
    mover.SetEnabled(false);  // no thumbsticks: it runs at the velocity given
    body->GetComponent<engine::Rigidbody>()->SetVelocity(running);
    Step();

    const float dt = FrameTime();
    const Vector3 u{1, 0, 3};
    PullTrigger(Side::Right, 0.9f);
    for (int frame = 1; frame <= 10; ++frame) {
        area->transform().SetPosition(area->transform().position() + running * dt);
        rightController().position = kGrip + u * (frame * dt);
        if (frame == 10) rightController().indexTrigger = 0.5f;
        Step();
    }
    ASSERT_FALSE(prop->activated());
    EXPECT_NEAR(glm::length(Velocity() - (u * 2.2f + running * 0.3f)), 0, 1e-4f)
        << "the hand's own motion counts in the play area, and 0.3 of the body's run is added";
}

class ThrowFrameRateTest : public ThrowTest {};

TEST_F(ThrowFrameRateTest, AConstantHandVelocityThrowsTheSameAt72And90FramesASecond) {
    engine::Physics::gravity = {0, 0, 0};
    const Vector3 u{2, 1, 5};
    std::vector<Vector3> velocities;
    for (const double frameTime : {1.0 / 72.0, 1.0 / 90.0}) {
        RestartRuntime(std::make_unique<engine::HeadlessClock>(frameTime));
        engine::Physics::gravity = {0, 0, 0};
        ASSERT_NO_FATAL_FAILURE(LoadRoom());
        const float dt = FrameTime();
        ASSERT_NEAR(dt, frameTime, 1e-6);
        ASSERT_NO_FATAL_FAILURE(Throw(15, [&](int frame) { return u * (frame * dt); }));
        velocities.push_back(Velocity());
    }
    EXPECT_NEAR(glm::length(velocities[0] - u * 2.2f), 0, 1e-4f);
    EXPECT_NEAR(glm::length(velocities[1] - u * 2.2f), 0, 1e-4f);
}
