// Contacts of capsules with spheres, boxes and other capsules: where they touch, which way they
// push, and that it does not depend on which side joined the world first.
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
    Step(72 * 2);
    EXPECT_NEAR(player->transform().position().y, 0, 0.01f);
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

}  // namespace
}  // namespace physics_test
