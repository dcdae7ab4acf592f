// Rigid-body motion: integration, force modes, constraints, sleeping, teleports, determinism.
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/math/math.h"
#include "tests/engine/physics_fixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Physics;
using engine::Quaternion;
using engine::RigidbodyConstraints;

// Builds small scenes with the fixture's helpers, advances them with Step, then compares poses and
// velocities with values worked out by hand or by a matching loop. A step is 1/72 s, so Step(72)
// is one second and most expected numbers follow from that. Values that must change at once are
// read before the next Step, and those that act over time are read after it. Gravity, time scale
// and layer rules are global, so a test sets them before the steps that depend on them. Loops that
// build a new scene per case destroy their bodies or restart the world, so that cases do not
// collide with each other.
TEST_F(PhysicsTest, LaunchedBallFollowsStepByStepIntegrationAndStaysNearTheParabola) {
    const Vector3 p0(1, 2, 3);
    const Vector3 v0(3, 12, 20);
    GameObject* ball = Sphere("Ball", p0, 0.12f, 0.4f);
    Body(ball).SetVelocity(v0);
    const Vector3 g = Physics::gravity;

    Vector3 p = p0, v = v0;
    int steps = 0;
    // The loop follows the predicted height, not the body's, so a ball that hangs in the air fails
    // an assertion instead of looping for ever.
    while (p.y > 0) {
        Step();
        ++steps;
        v += g * kStep;  // velocity first, then position
        p += v * kStep;
        const Vector3 got = ball->transform().position();
        ASSERT_NEAR(got.x, p.x, 1e-4f) << "step " << steps;
        ASSERT_NEAR(got.y, p.y, 1e-4f) << "step " << steps;
        ASSERT_NEAR(got.z, p.z, 1e-4f) << "step " << steps;

        const float t = steps * kStep;
        const Vector3 closed = p0 + v0 * t + 0.5f * g * t * t;
        // Updating velocity first makes n steps add g × step² × n(n+1)/2, which exceeds the
        // parabola's g × t²/2 by g × step × t/2. With a pull of 9.81 that is about 0.068 m after
        // one second. The gap grows with time, so a fixed tolerance would not do; the 1e-4 covers
        // rounding.
        const float bound = glm::length(g) * kStep * t / 2 + 1e-4f;
        ASSERT_LE(glm::length(got - closed), bound) << "step " << steps;
    }
    // With a pull of 9.81 the flight lasts about 2.6 s, some 187 steps. Without this check a loop
    // that ended early would pass unnoticed.
    EXPECT_GT(steps, 100);  // the ball really flew
}

TEST_F(PhysicsTest, InstantModesChangeVelocityByMassRule) {
    struct Case {
        float mass;
    };
    // The masses run from very light to very heavy, so a mode that wrongly used or ignored the
    // mass would miss by a wide margin.
    for (const Case c : {Case{0.1f}, Case{1.0f}, Case{85.0f}, Case{300.0f}}) {
        SCOPED_TRACE(c.mass);
        GameObject* go = Sphere("Body", {0, 5, 0}, 0.5f, c.mass);
        auto& rb = Body(go);
        rb.SetUseGravity(false);
        rb.SetVelocity({0.5f, 0, 0});
        rb.AddForce({1, 0, 0}, ForceMode::VelocityChange);
        // 0.5, 1 and 1.5 are exact in a float, so equality holds only if the change is added
        // directly. Going through the mass and back could round.
        EXPECT_EQ(rb.velocity(), Vector3(1.5f, 0, 0));  // exactly, whatever the mass
        Step();
        // The step must neither apply the change a second time nor wear the velocity down.
        EXPECT_EQ(rb.velocity(), Vector3(1.5f, 0, 0));

        rb.AddForce({0, 0, 2}, ForceMode::Impulse);
        // An impulse also shows before any step. A mass of 0.1 gives 20 m/s and a mass of 300
        // gives 0.0067, hence a tolerance that scales with the result.
        EXPECT_NEAR(rb.velocity().z, 2 / c.mass, 2e-6f / c.mass + 1e-6f);

        // Continuous modes act over one step: Force divides by mass, Acceleration does not.
        const Vector3 before = rb.velocity();
        rb.AddForce({0, 3, 0}, ForceMode::Force);
        rb.AddForce({0, 1, 0}, ForceMode::Acceleration);
        Step();
        // Both pushes add up in the one step. For a mass of 0.1 that is (30 + 1) / 72, about 0.43
        // m/s.
        EXPECT_NEAR(rb.velocity().y - before.y, (3 / c.mass + 1) * kStep, 1e-5f * (1 + 3 / c.mass));
        // The next case puts its body in the same place, so this one has to go first.
        engine::DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, AngularVelocityIsDegreesPerSecondAndTurnsZTowardsX) {
    GameObject* go = Sphere("Spinner", {0, 5, 0}, 0.5f);
    auto& rb = Body(go);
    rb.SetUseGravity(false);
    rb.SetAngularVelocity({0, 90, 0});
    EXPECT_NEAR(rb.angularVelocity().y, 90, 1e-3f);
    Step(72);  // one second
    // A quarter turn about y carries forward from (0, 0, 1) to (1, 0, 0). A turn the other way
    // would give x = -1, so this fixes the sign as well as the unit.
    const Vector3 forward = go->transform().forward();
    EXPECT_NEAR(forward.x, 1, 1e-3f);
    EXPECT_NEAR(forward.z, 0, 1e-3f);

    // A velocity change of torque is in the same degrees.
    rb.SetAngularVelocity({0, 0, 0});
    // The spin was set to zero just before, so the 45 read back comes from this call alone, with
    // no step in between.
    rb.AddTorque({0, 45, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb.angularVelocity().y, 45, 1e-3f);
}

TEST_F(PhysicsTest, FrozenAxesStayFrozenUnderTorqueAndForce) {
    GameObject* go = Capsule("Player", {0, 3, 0}, 0.35f, 2.0f);
    auto& rb = Body(go);
    rb.SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    const Quaternion start = go->transform().rotation();
    // Forces act over one step, so they are given again every time round. Gravity stays on, which
    // makes the frozen y axis hold against a steady pull.
    for (int i = 0; i < 50; ++i) {
        rb.AddTorque({500, 300, 800});
        rb.AddRelativeTorque({0, 0, 900}, ForceMode::Acceleration);
        rb.AddForce({200, 0, 0});
        Step();
    }
    EXPECT_EQ(go->transform().rotation(), start);
    EXPECT_EQ(rb.angularVelocity(), Vector3(0.0f));
    EXPECT_FLOAT_EQ(go->transform().position().y, 3.0f);  // no fall either
    // 200 N on the capsule's 90 kg is about 2.2 m/s², or roughly 0.5 m in 50 steps, well over the
    // limit. It shows that the constraints did not simply pin the whole body.
    EXPECT_GT(go->transform().position().x, 0.1f);        // the free axis moved

    // Released, the same torque turns it.
    rb.SetConstraints(RigidbodyConstraints::None);
    rb.SetUseGravity(false);
    rb.AddTorque({0, 500, 0});
    Step();
    EXPECT_GT(rb.angularVelocity().y, 0);
}

TEST_F(PhysicsTest, SleepingBodyMovesInTheStepAfterAVelocityChange) {
    Ground();
    GameObject* box = SleepingCrate();
    auto& rb = Body(box);

    const float x0 = box->transform().position().x;
    rb.AddForce({2, 0, 0}, ForceMode::VelocityChange);
    Step();
    // A free body would cover 2 × step, about 0.028 m. Half of that leaves room for friction with
    // the ground, while a body that woke one step late would not have moved at all.
    EXPECT_GT(box->transform().position().x - x0, 0.5f * 2 * kStep);

    // The same for a plain velocity, a force and an impulse on a body put to sleep.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        rb.SetVelocity({0, 0, 0});
        // Sleep comes after the velocity is cleared, and the assertion below confirms it took
        // hold. Otherwise a body still awake would pass without testing the wake-up.
        rb.Sleep();
        ASSERT_TRUE(rb.IsSleeping());
        const float z0 = box->transform().position().z;
        if (mode == 0) rb.SetVelocity({0, 0, 3});
        // 3 / step is 216 N, which over one step carries the same impulse of 3 as mode 2. For a
        // body of mass 1 all three modes aim at 3 m/s.
        if (mode == 1) rb.AddForce({0, 0, 3 / kStep}, ForceMode::Force);
        if (mode == 2) rb.AddForce({0, 0, 3}, ForceMode::Impulse);
        Step();
        EXPECT_GT(box->transform().position().z - z0, 0.5f * 3 * kStep);
    }
}

// Whatever a sleeping body rested on or felt may change; it must notice at the next step.
TEST_F(PhysicsTest, SleepingBodyWakesWhenItsWorldChanges) {
    struct Case {
        const char* name;
        void (*change)(GameObject* floor);
        float below;  // the crate's height ends below this (falling) or above its negation (rising)
    };
    const Case cases[] = {
        {"floor moved",
         [](GameObject* f) {
             // The floor is 1 thick, so its top drops to -3 and the crate comes to rest with its
             // centre near -2.5, just under the limit of -2.4. The other falling cases have
             // nothing to land on.
             f->transform().SetPosition({0, -3.5f, 0});
         },
         -2.4f},
        {"floor disabled", [](GameObject* f) { f->GetComponent<engine::BoxCollider>()->SetEnabled(false); }, -1.0f},
        {"floor destroyed", [](GameObject* f) { engine::DestroyImmediate(f); }, -1.0f},
        {"floor turned trigger", [](GameObject* f) { f->GetComponent<engine::BoxCollider>()->SetIsTrigger(true); },
         -1.0f},
        {"floor layer ignored",
         [](GameObject* f) {
             // The rule set next is for layers 7 and 0, so the floor has to be on layer 7 for the
             // pair to match.
             f->layer = 7;
             Physics::IgnoreLayerCollision(7, 0);
         },
         -1.0f},
        {"gravity turned up", [](GameObject*) { Physics::gravity = Vector3(0, 9.81f, 0); }, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may have moved, disabled or destroyed its floor, so the next one needs a new
        // world before a crate can settle again.
        RestartWorld();
        GameObject* floor = Ground();
        GameObject* box = SleepingCrate();
        c.change(floor);
        Step(72);
        const float y = box->transform().position().y;
        if (Physics::gravity.y > 0) {
            // The limit is stored as -2, so the crate must end above 2. One second of upward pull
            // from 0.5 takes it to about 5.4.
            EXPECT_GT(y, -c.below);
        } else {
            EXPECT_LT(y, c.below);
        }
    }
}

TEST_F(PhysicsTest, TriggerSwitchedOnAroundASleepingBodyReportsIt) {
    Ground();
    // The recorder is added once the crate is asleep, so its log starts there.
    Record(SleepingCrate());
    // The zone spans y from -0.5 to 2.5 and encloses the crate. It becomes a trigger before any
    // step runs, so it never acts as a solid box.
    GameObject* zone = Box("Zone", {0, 1, 0}, {3, 3, 3});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Step(2);
    // Two steps must give one enter, not one for each step of overlap.
    EXPECT_EQ(Count("Crate", "TriggerEnter"), 1);
}

TEST_F(PhysicsTest, TransformTeleportMovesTheBodyAndBodyPoseMovesTheTransform) {
    GameObject* ball = Sphere("Ball", {0, 10, 0}, 0.12f);
    auto& rb = Body(ball);
    Step(10);
    ball->transform().SetPosition({5, 20, 5});
    Step();
    EXPECT_NEAR(rb.position().x, 5, 1e-5f);
    EXPECT_LT(rb.position().y, 20);
    // After ten steps of falling, the next one covers only about 0.02 m. The two height limits
    // show that the step started from the new place and still moved the body.
    EXPECT_GT(rb.position().y, 19.5f);

    rb.SetPosition({-3, 4, 0});
    // Read without a step: a pose set on the body reaches the transform at once.
    EXPECT_EQ(ball->transform().position(), Vector3(-3, 4, 0));
    rb.SetRotation(engine::math::Euler(0, 90, 0));
    EXPECT_NEAR(engine::math::Angle(ball->transform().rotation() * engine::math::kForward, engine::math::kRight), 0,
                1e-3f);
}

// A body carried by another moving body (a ball in a hand on a running player) moves by its own
// velocity relative to the world, whichever of the two was made first.
TEST_F(PhysicsTest, BodyUnderAMovingBodyKeepsItsOwnMotionWhicheverWasMadeFirst) {
    Physics::gravity = Vector3(0);
    for (const bool childFirst : {false, true}) {
        SCOPED_TRACE(childFirst ? "child made first" : "parent made first");
        GameObject* child = nullptr;
        GameObject* parent = nullptr;
        if (childFirst) child = Sphere("Child", {0, 1, 0}, 0.1f);
        parent = Sphere("Parent", {0, 0, 0}, 0.3f);
        if (!childFirst) child = Sphere("Child", {0, 1, 0}, 0.1f);
        child->transform().SetParent(&parent->transform(), true);
        Body(parent).SetVelocity({0, 0, 6});
        Body(child).SetVelocity({2, 0, 0});
        Step(72);
        EXPECT_NEAR(parent->transform().position().z, 6, 1e-3f);
        const Vector3 c = child->transform().position();
        EXPECT_NEAR(c.x, 2, 1e-3f);
        EXPECT_NEAR(c.y, 1, 1e-3f);
        // The parent travels 6 along z in this second. A child dragged along by its parent's
        // transform would show that here.
        EXPECT_NEAR(c.z, 0, 1e-3f);
        engine::DestroyImmediate(parent);
    }
}

// Drag divides the velocity by 1 + drag × step each step, close to e^(−drag × t).
TEST_F(PhysicsTest, DragAndAngularDragSlowABodyByTheirRates) {
    Physics::gravity = Vector3(0);
    struct Case {
        float drag;
        float angularDrag;
    };
    // The zero case shows there is no hidden loss, the next two that each drag leaves the other
    // motion alone, and the last that they work together.
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{0, 3}, Case{1.5f, 4}}) {
        SCOPED_TRACE(::testing::Message() << "drag " << c.drag << ", angular " << c.angularDrag);
        GameObject* ball = Sphere("Ball", {0, 0, 0}, 0.3f);
        auto& rb = Body(ball);
        rb.SetDrag(c.drag);
        rb.SetAngularDrag(c.angularDrag);
        rb.SetVelocity({5, 0, 0});
        rb.SetAngularVelocity({0, 180, 0});
        Step(72);
        const float linear = 5 * std::pow(1 / (1 + c.drag * kStep), 72.0f);
        const float angular = 180 * std::pow(1 / (1 + c.angularDrag * kStep), 72.0f);
        EXPECT_NEAR(rb.velocity().x, linear, linear * 1e-3f);
        EXPECT_NEAR(rb.angularVelocity().y, angular, angular * 1e-3f);
        // The gap to the exponential grows with the square of the drag. At drag 2 the steps give
        // 0.695 and the curve 0.677, about 2.8% apart, so a higher drag in the list would break
        // the 3% allowance.
        EXPECT_NEAR(rb.velocity().x, 5 * std::exp(-c.drag), 5 * std::exp(-c.drag) * 0.03f);
        engine::DestroyImmediate(ball);
    }
}

// A tackled player lying on the ground rolls on for ever without angular drag.
TEST_F(PhysicsTest, TackledPlayerRollingOnTheGroundStopsWithAngularDrag) {
    Ground();
    for (const float angularDrag : {0.0f, 3.0f}) {
        SCOPED_TRACE(angularDrag);
        GameObject* go = Log("Tackled", {0, 0.35f, 0}, engine::CapsuleAxis::X, 0.35f, 2.0f);
        auto& rb = Body(go);
        rb.SetMass(90);
        rb.SetAngularDrag(angularDrag);
        // The capsule starts with its side just touching the ground. These steps let the contact
        // settle before it is spun.
        Step(10);
        // Only spin is given, so any travel along z has to come from friction with the ground.
        rb.SetAngularVelocity({360, 0, 0});  // rolling along z
        Step(72 * 3);
        if (angularDrag == 0) {
            EXPECT_GT(std::abs(rb.velocity().z), 0.5f);
        } else {
            // Linear drag is left alone. Slowing the spin must stop the travel too, through the
            // contact with the ground.
            EXPECT_LT(glm::length(rb.velocity()), 0.05f);
            EXPECT_LT(glm::length(rb.angularVelocity()), 5.0f);
        }
        engine::DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, NoStepWhileTimeScaleIsZero) {
    GameObject* ball = Sphere("Ball", {0, 10, 0}, 0.12f);
    Step();
    const long long steps = world->stepCount();
    const Vector3 pos = ball->transform().position();
    engine::Time::timeScale = 0;
    Step(20);
    EXPECT_EQ(world->stepCount(), steps);
    EXPECT_EQ(ball->transform().position(), pos);
    engine::Time::timeScale = 1;
    Step();
    // Exactly one more step: the 20 paused frames must not pile up as time to catch up on.
    EXPECT_EQ(world->stepCount(), steps + 1);
    EXPECT_LT(ball->transform().position().y, pos.y);
}

TEST_F(PhysicsTest, GravityIsReadEveryStep) {
    GameObject* ball = Sphere("Ball", {0, 10, 0}, 0.12f);
    Physics::gravity = Vector3(0, 0, 0);
    Step(10);
    EXPECT_EQ(ball->transform().position(), Vector3(0, 10, 0));
    Physics::gravity = Vector3(2, 0, 0);
    Step();
    EXPECT_NEAR(Body(ball).velocity().x, 2 * kStep, 1e-6f);
    Body(ball).SetUseGravity(false);
    Step();
    // Switching gravity off for the body keeps the speed it already has and adds nothing more.
    EXPECT_NEAR(Body(ball).velocity().x, 2 * kStep, 1e-6f);
}

TEST_F(PhysicsTest, KinematicMovePositionPushesADynamicBody) {
    Physics::gravity = Vector3(0);
    GameObject* pusher = Capsule("Pusher", {0, 0, 0});
    auto& kin = Body(pusher);
    kin.SetIsKinematic(true);
    // The ball sits at half the capsule's height, so the push is level. The surfaces start 1 -
    // 0.35 - 0.3 = 0.35 m apart, which the pusher closes in about 13 steps.
    GameObject* ball = Sphere("Ball", {0, 1, 1.0f}, 0.3f, 1.0f);
    Vector3 at(0, 0, 0);
    for (int i = 0; i < 72; ++i) {
        at.z += 2.0f * kStep;
        kin.MovePosition(at);
        Step();
    }
    EXPECT_NEAR(pusher->transform().position().z, at.z, 1e-5f);
    EXPECT_GT(Body(ball).velocity().z, 1.0f);                                // pushed along
    // The two radii added to the pusher's place give the touching distance; 0.05 allows for slight
    // overlap in the contact.
    EXPECT_GT(ball->transform().position().z, at.z + 0.35f + 0.3f - 0.05f);  // ahead of the pusher, not inside
    EXPECT_NEAR(kin.velocity().z, 2.0f, 1e-3f);                              // the velocity that carried it there
}

TEST_F(PhysicsTest, BadValuesAreRefusedWithAnErrorLine) {
    GameObject* ball = Sphere("Ball", {0, 10, 0}, 0.12f, 2.0f);
    auto& rb = Body(ball);
    rb.SetMass(0);
    rb.SetMass(-1);
    EXPECT_EQ(rb.mass(), 2.0f);
    rb.SetVelocity({0, std::nanf(""), 0});
    // This mode acts at once, so an infinity let through would show in the velocity read on the
    // next line.
    rb.AddForce({std::numeric_limits<float>::infinity(), 0, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(rb.velocity(), Vector3(0.0f));
    ball->GetComponent<engine::SphereCollider>()->SetRadius(0);
    EXPECT_EQ(ball->GetComponent<engine::SphereCollider>()->radius(), 0.12f);
    Physics::IgnoreLayerCollision(3, 32);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 32));
    rb.SetDrag(-1);
    rb.SetAngularDrag(std::nanf(""));
    EXPECT_EQ(rb.drag(), 0.0f);
    EXPECT_EQ(rb.angularDrag(), 0.0f);
    // One line per refused call: two masses, velocity, force, radius, layer pair, drag and angular
    // drag. The layer query above must not add a ninth.
    EXPECT_EQ(Errors().size(), 8u);
    // A bad value stored somewhere without showing in the getters would spread into the position
    // during this step.
    Step();
    EXPECT_TRUE(std::isfinite(ball->transform().position().y));
}

// A small busy scene: players walking into each other, a ball bouncing, crates tumbling.
class DeterminismTest : public PhysicsTest {
protected:
    // Builds the scene from constants and loop indices alone, so two calls get the same input in
    // the same order. Returns seven floats per moving body, position then rotation, in creation
    // order: 15 bodies give 105 values.
    std::vector<float> Run() {
        Ground();
        Box("Wall", {0, 1, 12}, {30, 2, 1});
        std::vector<GameObject*> moving;
        for (int i = 0; i < 8; ++i) {
            // The first four start at z = -3 and walk forwards, the other four at z = 3 and walk
            // back. Both rows use x = -2, -0.5, 1 and 2.5, so they are lined up to meet head on.
            GameObject* p =
                Capsule("P" + std::to_string(i), {static_cast<float>(i % 4) * 1.5f - 2, 0, i < 4 ? -3.0f : 3.0f});
            Body(p).SetVelocity({0, 0, i < 4 ? 2.0f : -2.0f});
            moving.push_back(p);
        }
        for (int i = 0; i < 6; ++i) {
            GameObject* crate = GameObject::Create("Crate");
            // Each crate is higher than the last by more than its size, and also shifted and
            // tilted, so the pile comes down unevenly and makes many contacts.
            crate->transform().SetPosition({0.3f * i, 1 + 1.1f * i, 0.2f * i});
            crate->transform().SetRotation(engine::math::Euler(10.0f * i, 20.0f * i, 0));
            crate->AddComponent<engine::BoxCollider>();
            crate->AddComponent<engine::Rigidbody>().SetMass(5);
            moving.push_back(crate);
        }
        GameObject* ball = Sphere("Ball", {0, 3, -8}, 0.12f, 0.4f);
        auto& mat = *ball->GetComponent<engine::SphereCollider>();
        engine::PhysicMaterial bouncy;
        bouncy.bounciness = 0.7f;
        mat.SetMaterial(bouncy);
        Body(ball).SetVelocity({1, 6, 20});
        moving.push_back(ball);
        Step(1000);
        std::vector<float> out;
        for (GameObject* go : moving) {
            const Vector3 p = go->transform().position();
            const Quaternion q = go->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    }
};

TEST_F(DeterminismTest, SameSceneTwiceGivesBitIdenticalPoses) {
    const std::vector<float> first = Run();
    // The poses were copied out as plain floats, so they outlast the first world and its objects.
    RestartWorld();
    const std::vector<float> second = Run();
    // The comparison below reads the first list's length from both, so differing sizes must stop
    // the test here.
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The scene really moved.
    EXPECT_NE(first[2], -3.0f);
}

// The broadphase has a fixed number of places (16,383): past them an object is left out with one
// line, and what is already in the world goes on meeting as before.
TEST_F(PhysicsTest, AWorldPastItsObjectLimitLeavesTheRestOutWithOneLine) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* ball = Sphere("Ball", {0, 2, 0}, 0.5f);
    // This step comes before the markers are made, so the floor and ball are already in the world
    // when the places run out.
    Step();
    // Laid out along x so each goes in at the end of the sorted edges.
    for (int i = 0; i < 16500; ++i) {
        // Markers are 0.005 wide and 0.01 apart, so they do not touch each other, and they lie far
        // from the floor and ball.
        Box("Marker " + std::to_string(i), {25.0f + 0.01f * i, 50, 0}, {0.005f, 0.005f, 0.005f});
    }
    Step(60);
    const auto errors = Errors();
    // Floor, ball and markers make 16,502 objects for 16,383 places, so well over a hundred are
    // left out, yet only one line may appear.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no more than 16383 objects"), std::string::npos) << errors[0];
    // The ball needs about 0.55 s to drop 1.5 m and the steps give it 0.83 s. Resting at its own
    // radius shows that its contact with the floor still works.
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    const auto hit = Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    // The ray meets the top of the ball at y = 1 before the floor at 0, so queries still find
    // objects placed before the limit.
    EXPECT_EQ(hit->collider->gameObject().name, "Ball");
}

}  // namespace
}  // namespace physics_test
