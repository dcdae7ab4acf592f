// Contacts of capsules with spheres, boxes and other capsules: where they touch, which way they
// push, and that it does not depend on which side joined the world first.
#include <cmath>

#include "tests/engine/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RigidbodyConstraints;

// A kinematic crate (its top at y = 0) that joined the world before or after the capsule.
GameObject* KinematicCrate() {
    GameObject* go = GameObject::Create("Crate");
    go->transform().SetPosition({0, -0.5f, 0});
    go->AddComponent<engine::BoxCollider>().SetSize({4, 1, 4});
    go->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    return go;
}

TEST_F(PhysicsTest, CapsuleRestsOnABoxWhicheverJoinedFirst) {
    for (const bool crateFirst : {true, false}) {
        SCOPED_TRACE(crateFirst ? "crate first" : "capsule first");
        GameObject* crate = crateFirst ? KinematicCrate() : nullptr;
        GameObject* player = Capsule("Player", {0, 0.2f, 0});
        if (!crateFirst) crate = KinematicCrate();
        Recorder& onPlayer = Record(player);
        Recorder& onCrate = Record(crate);
        Step(72 * 2);
        EXPECT_NEAR(player->transform().position().y, 0, 0.01f);
        // Each side hears the point on the other's surface and a normal pointing at itself.
        ASSERT_FALSE(onPlayer.collisions.empty());
        ASSERT_FALSE(onCrate.collisions.empty());
        for (const engine::ContactPoint& c : onPlayer.collisions.back().contacts) {
            EXPECT_NEAR(c.point.y, 0, 0.01f);
            EXPECT_NEAR(c.normal.y, 1, 1e-3f);
        }
        for (const engine::ContactPoint& c : onCrate.collisions.back().contacts) {
            EXPECT_NEAR(c.point.y, 0, 0.01f);
            EXPECT_NEAR(c.normal.y, -1, 1e-3f);
        }
        EXPECT_GT(onPlayer.collisions.back().impulse.y, 0);
        heard.clear();
        engine::DestroyImmediate(player);
        engine::DestroyImmediate(crate);
    }
}

TEST_F(PhysicsTest, BallBouncesOffACapsuleWhicheverJoinedFirst) {
    Physics::gravity = Vector3(0);
    for (const bool ballFirst : {true, false}) {
        SCOPED_TRACE(ballFirst ? "ball first" : "player first");
        GameObject* ball = ballFirst ? Sphere("Ball", {-3, 1.2f, 0}, 0.12f, 0.4f) : nullptr;
        GameObject* player = Capsule("Player", {0, 0, 0});
        Body(player).SetIsKinematic(true);
        if (!ballFirst) ball = Sphere("Ball", {-3, 1.2f, 0}, 0.12f, 0.4f);
        Body(ball).SetVelocity({5, 0, 0});
        float closest = 10;
        for (int i = 0; i < 72; ++i) {
            Step();
            closest = std::min(closest, -ball->transform().position().x);
        }
        EXPECT_NEAR(closest, 0.35f + 0.12f, 0.03f);
        EXPECT_LT(Body(ball).velocity().x, 0);
        engine::DestroyImmediate(player);
        engine::DestroyImmediate(ball);
    }
}

TEST_F(PhysicsTest, CapsuleKeepsStandingWhenItsLayerChanges) {
    Ground();
    GameObject* player = Capsule("Player", {0, 0, 0});
    Step(36);
    ASSERT_NEAR(player->transform().position().y, 0, 0.01f);
    player->layer = 5;  // it joins the world anew, after the ground
    Step(72);
    EXPECT_NEAR(player->transform().position().y, 0, 0.01f);
}

// Signed distance from p to the axis-aligned box of half extents h around the origin.
float BoxDistance(const Vector3& p, const Vector3& h) {
    const Vector3 q = glm::abs(p) - h;
    return glm::length(glm::max(q, Vector3(0.0f))) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
}

// A capsule dipping into a turned box near one of its own ends: the contact it reports is as deep
// as the geometry says, not that of the end itself.
TEST_F(PhysicsTest, CapsuleDippingIntoABoxReportsItsDeepestPoint) {
    Physics::gravity = Vector3(0);
    struct Case {
        engine::CapsuleAxis axis;
        float radius, straight;  // straight: the length of the segment between the caps' centres
        engine::Quaternion capsuleRotation;
        Vector3 boxCentre;
        engine::Quaternion boxRotation;
        Vector3 boxHalf;
    };
    const Case cases[] = {
        {engine::CapsuleAxis::Z,
         0.311330f,
         1.022986f,
         {0.532665f, -0.218281f, 0.817191f, 0.028655f},
         {0.728643f, 1.102323f, 0.177687f},
         {-0.291774f, 0.255268f, -0.081592f, 0.918177f},
         {0.575157f, 0.442031f, 0.923434f}},
        {engine::CapsuleAxis::X,
         0.467704f,
         0.572960f,
         {0.661755f, -0.022665f, -0.730501f, -0.167140f},
         {-0.858601f, -0.833555f, -0.915431f},
         {0.581069f, 0.611890f, -0.409496f, 0.346789f},
         {0.772443f, 0.263896f, 0.603733f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        RestartWorld();
        GameObject* box = Box("Block", c.boxCentre, c.boxHalf * 2.0f);
        box->transform().SetRotation(c.boxRotation);
        GameObject* go = GameObject::Create("Capsule");
        go->transform().SetRotation(c.capsuleRotation);
        auto& capsule = go->AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.straight + 2 * c.radius);
        capsule.SetAxis(c.axis);
        go->AddComponent<engine::Rigidbody>();
        Recorder& rec = Record(go);

        Vector3 along(0.0f);
        along[static_cast<int>(c.axis)] = c.straight / 2;
        const Vector3 a = c.capsuleRotation * -along, b = c.capsuleRotation * along;
        const engine::Quaternion toBox = glm::inverse(c.boxRotation);
        float expected = 1e9f;
        for (int k = 0; k <= 20000; ++k) {
            const Vector3 p = toBox * (glm::mix(a, b, static_cast<float>(k) / 20000.0f) - c.boxCentre);
            expected = std::min(expected, BoxDistance(p, c.boxHalf) - c.radius);
        }
        ASSERT_LT(expected, 0);
        Step();
        ASSERT_FALSE(rec.collisions.empty());
        float deepest = 1e9f;
        for (const engine::ContactPoint& p : rec.collisions[0].contacts) deepest = std::min(deepest, p.separation);
        EXPECT_NEAR(deepest, expected, 1e-3f);
    }
}

// Shapes whose segments meet exactly have no closest direction: they must still be pushed apart
// across, not along, their length.
TEST_F(PhysicsTest, ShapesCentredOnACapsuleAxisArePushedOutSideways) {
    Physics::gravity = Vector3(0);
    GameObject* player = Capsule("Player", {0, 0, 0});
    Body(player).SetIsKinematic(true);
    GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.12f, 0.4f);
    Step(72);
    const Vector3 at = ball->transform().position();
    EXPECT_NEAR(at.y, 1, 0.01f);
    EXPECT_GT(std::hypot(at.x, at.z), 0.35f + 0.12f - 0.01f);
}

TEST_F(PhysicsTest, PlayersPutOnOneSpotStepApartAndKeepTheirFeet) {
    Ground();
    GameObject* a = Capsule("A", {3, 0, 3});
    GameObject* b = Capsule("B", {3, 0, 3});
    Step(72);
    const Vector3 pa = a->transform().position(), pb = b->transform().position();
    EXPECT_NEAR(pa.y, 0, 0.01f);
    EXPECT_NEAR(pb.y, 0, 0.01f);
    EXPECT_GT(std::hypot(pa.x - pb.x, pa.z - pb.z), 2 * 0.35f - 0.02f);
}

TEST_F(PhysicsTest, CrossingLogsThroughEachOtherSeparateAcross) {
    Physics::gravity = Vector3(0);
    auto log = [&](const char* name, engine::CapsuleAxis axis) {
        GameObject* go = Log(name, {0, 1, 0}, axis, 0.3f, 3.0f);
        Body(go).SetConstraints(RigidbodyConstraints::FreezeRotation);
        return go;
    };
    GameObject* a = log("A", engine::CapsuleAxis::X);
    GameObject* b = log("B", engine::CapsuleAxis::Y);
    Step(72);
    const Vector3 d = b->transform().position() - a->transform().position();
    EXPECT_GT(std::fabs(d.z), 0.6f - 0.02f);  // apart along z, the one way across both
    EXPECT_NEAR(d.x, 0, 0.01f);
    EXPECT_NEAR(d.y, 0, 0.01f);
}

}  // namespace
}  // namespace physics_test
