// Drawing bodies between steps: the pose a renderer reads runs smoothly with frame time while the
// simulation keeps its own step.
#include <algorithm>
#include <vector>

#include "engine/math/math.h"
#include "tests/engine/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RigidbodyInterpolation;

// A headset's rate: 72 frames a second over an 80 Hz step, so some frames run two steps.
class InterpolationTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        engine::Time::fixedDeltaTime = kHeadsetStep;
        Physics::gravity = Vector3(0);
    }
    static constexpr float kHeadsetStep = 0.0125f;
};

TEST_F(InterpolationTest, InterpolatedBodyAdvancesEvenlyEveryFrameWhileItsStepsDoNot) {
    const float speed = 10;
    GameObject* runner = Sphere("Runner", {0, 1, 0}, 0.3f);
    auto& rb = Body(runner);
    rb.interpolation = RigidbodyInterpolation::Interpolate;
    rb.SetVelocity({speed, 0, 0});
    Step(3);

    std::vector<float> drawnSteps, simulatedSteps;
    float drawn = rb.renderPosition().x;
    float simulated = runner->transform().position().x;
    for (int frame = 0; frame < 72; ++frame) {
        Step();
        const float nowDrawn = rb.renderPosition().x;
        const float nowSimulated = runner->transform().position().x;
        drawnSteps.push_back(nowDrawn - drawn);
        simulatedSteps.push_back(nowSimulated - simulated);
        // Never ahead of the simulation, never more than one step behind it.
        ASSERT_LE(nowDrawn, nowSimulated + 1e-4f) << "frame " << frame;
        ASSERT_GE(nowDrawn, nowSimulated - speed * kHeadsetStep - 1e-4f) << "frame " << frame;
        drawn = nowDrawn;
        simulated = nowSimulated;
    }
    for (const float d : drawnSteps) EXPECT_NEAR(d, speed * kStep, 2e-3f);
    // The simulation itself moves by whole steps: some frames by one, some by two.
    const auto [least, most] = std::minmax_element(simulatedSteps.begin(), simulatedSteps.end());
    EXPECT_NEAR(*least, speed * kHeadsetStep, 1e-3f);
    EXPECT_NEAR(*most, 2 * speed * kHeadsetStep, 1e-3f);
    // The simulated pose is unchanged by drawing: where the steps put it.
    EXPECT_NEAR(runner->transform().position().x, speed * kHeadsetStep * static_cast<float>(world->stepCount()), 1e-3f);
}

TEST_F(InterpolationTest, TurningBodyIsDrawnBetweenItsStepRotations) {
    GameObject* spinner = Sphere("Spinner", {0, 1, 0}, 0.3f);
    auto& rb = Body(spinner);
    rb.interpolation = RigidbodyInterpolation::Interpolate;
    rb.SetAngularVelocity({0, 90, 0});
    Step(2);
    for (int frame = 0; frame < 20; ++frame) {
        const float before = engine::math::Angle(rb.renderRotation(), spinner->transform().rotation());
        EXPECT_LE(before, 90 * kHeadsetStep + 0.05f) << "frame " << frame;
        const engine::Quaternion drawnBefore = rb.renderRotation();
        Step();
        EXPECT_NEAR(engine::math::Angle(drawnBefore, rb.renderRotation()), 90 * kStep, 0.05f) << "frame " << frame;
    }
}

TEST_F(InterpolationTest, ChildModelIsDrawnWithItsBodyAndTeleportsAreNotSmoothed) {
    GameObject* player = Sphere("Player", {0, 0, 0}, 0.3f);
    GameObject* model = GameObject::Create("Model", &player->transform());
    model->transform().SetLocalPosition({0, 1, 0});
    auto& rb = Body(player);
    rb.SetVelocity({0, 0, 8});
    Step(5);
    // Without interpolation the body and its model are drawn where they are.
    EXPECT_EQ(rb.renderPosition(), player->transform().position());
    EXPECT_EQ(Physics::RenderMatrix(model->transform()), model->transform().localToWorldMatrix());

    rb.interpolation = RigidbodyInterpolation::Interpolate;
    Step(4);
    const Vector3 lag = rb.renderPosition() - player->transform().position();
    ASSERT_LT(lag.z, -1e-3f);  // drawn behind, between the last two steps
    const Vector3 modelDrawn = Vector3(Physics::RenderMatrix(model->transform()) * engine::Vector4(0, 0, 0, 1));
    EXPECT_LT(glm::length(modelDrawn - (model->transform().position() + lag)), 1e-4f);

    // A pose set from outside the simulation is drawn at once, not glided to.
    rb.SetPosition({20, 0, 0});
    EXPECT_EQ(rb.renderPosition(), Vector3(20, 0, 0));
    Step();
    EXPECT_GT(rb.renderPosition().x, 19.99f);
    EXPECT_GE(rb.renderPosition().z, -1e-4f);
}

}  // namespace
}  // namespace physics_test
