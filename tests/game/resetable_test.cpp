/*
 * Checks that FieldPosition().Reset() puts props back where they belong. A case places an object,
 * adds Resetable and calls Step(), which fixes the state to return to; it then disturbs the
 * object, resets and compares. Props normally return to their starting parent and local pose,
 * while one with followsSpot returns to its place relative to the ball spot. The reset reaches
 * them through the OnReset list, which a prop must leave when it is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/rigidbody.h"
#include "game/core/field_position.h"
#include "game/core/resetable.h"
#include "tests/game/game_fixture.h"

using engine::RigidbodyConstraints;
using engine::Vector3;

class ResetableTest : public GameTest {
protected:
    void TearDown() override {
        // The hook lives in a shared record, so a lambda installed by one case would otherwise
        // still be called in the next.
        ResetableHooks().releaseIfHeld = nullptr;
        GameTest::TearDown();
    }
};

TEST_F(ResetableTest, AResetPutsThePropBackAsItStartedAndAtRest) {
    auto* rack = engine::GameObject::Create("rack");
    rack->transform().SetPosition({10, 0, 40});
    auto* cone = engine::GameObject::Create("cone", &rack->transform());
    cone->transform().SetLocalPosition({1, 2, 3});
    const engine::Quaternion turned = engine::math::Euler({0, 90, 0});
    cone->transform().SetLocalRotation(turned);
    cone->layer = 5;
    cone->tag = "Prop";
    auto& body = cone->AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetDetectCollisions(false);
    body.SetConstraints(RigidbodyConstraints::FreezeRotation);
    auto& prop = cone->AddComponent<Resetable>();
    Step();

    // The play knocks it about: carried off, tagged, made dynamic, jointed to a hand.
    auto* hand = engine::GameObject::Create("hand");
    hand->AddComponent<engine::Rigidbody>();
    // Keeps the world pose while changing parent; the local position set next is then measured
    // from the hand.
    cone->transform().SetParent(&hand->transform(), true);
    cone->transform().SetLocalPosition({-7, 0, 9});
    cone->transform().SetLocalRotation(engine::math::kIdentity);
    cone->layer = 9;
    cone->tag = "Held";
    body.SetIsKinematic(false);
    body.SetDetectCollisions(true);
    body.SetConstraints(RigidbodyConstraints::None);
    body.SetVelocity({4, 1, 0});
    body.SetAngularVelocity({0, 30, 0});
    cone->AddComponent<engine::FixedJoint>().SetConnectedBody(hand->GetComponent<engine::Rigidbody>());

    // Statics can be written by the lambda without a capture. The count is zeroed separately
    // because a static keeps its value if the test runs again in the same process.
    static Vector3 heldAt;
    static int released = 0;
    released = 0;
    ResetableHooks().releaseIfHeld = [](engine::GameObject& object) {
        ++released;
        // Records where the prop is at the moment of release: {-7, 0, 9} means it has not moved
        // yet, {1, 2, 3} would mean it had.
        heldAt = object.transform().localPosition();
    };
    FieldPosition().Reset();
    Step();

    EXPECT_EQ(released, 1);
    EXPECT_EQ(heldAt, (Vector3{-7, 0, 9})) << "let go of before it is moved back";
    EXPECT_EQ(cone->GetComponent<engine::FixedJoint>(), nullptr);
    EXPECT_EQ(cone->transform().parent(), &rack->transform());
    EXPECT_EQ(cone->transform().localPosition(), (Vector3{1, 2, 3}));
    // The dot product of two equal unit quaternions is 1.
    EXPECT_NEAR(glm::dot(cone->transform().localRotation(), turned), 1, 1e-5f);
    EXPECT_EQ(cone->layer, 5);
    EXPECT_EQ(cone->tag, "Prop");
    EXPECT_TRUE(body.isKinematic());
    EXPECT_FALSE(body.detectCollisions());
    EXPECT_EQ(body.constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(body.velocity(), (Vector3{0, 0, 0}));
    EXPECT_EQ(body.angularVelocity(), (Vector3{0, 0, 0}));
    EXPECT_EQ(prop.startTag, "Prop");
}

TEST_F(ResetableTest, APropWithoutParentOrBodyGoesBackToTheTopOfTheScene) {
    auto* flag = engine::GameObject::Create("flag");
    flag->transform().SetPosition({0, 1, 50});
    flag->AddComponent<Resetable>();
    auto* referee = engine::GameObject::Create("referee");
    Step();
    flag->transform().SetParent(&referee->transform(), true);
    flag->transform().SetLocalPosition({3, 3, 3});
    FieldPosition().Reset();
    // Checked with no step after the reset, so parent and position must be restored within the
    // call itself.
    EXPECT_EQ(flag->transform().parent(), nullptr);
    EXPECT_EQ(flag->transform().position(), (Vector3{0, 1, 50}));

    engine::Destroy(flag);
    // The destroyed flag is expected off the list once this step has run. It was the only prop in
    // the case, so the list must be empty.
    Step();
    EXPECT_TRUE(FieldPosition().OnReset.empty()) << "a destroyed prop leaves the reset list";
}

// A player goes back to his place against the ball, not to where the match first lined up.
TEST_F(ResetableTest, OneThatFollowsTheSpotGoesBackToItsPlaceAgainstTheNewSpot) {
    FieldPosition().ResetPosition(20);
    auto* player = engine::GameObject::Create("player");
    player->transform().SetPosition({3, 0, 18});
    auto& body = player->AddComponent<engine::Rigidbody>();
    auto& place = player->AddComponent<Resetable>();
    // Set before the first step, so it already holds when the starting place is taken.
    place.followsSpot = true;
    Step();

    // An unrelated place, since the result must depend on the starting offset and the new spot,
    // not on where the player ended up.
    player->transform().SetPosition({-20, 0, 75});
    body.SetVelocity({0, 0, 6});
    // The spot has to move before the reset that reads it. The player began 3 across and 2 behind
    // the spot at 20, so with the spot at x 2, z 64 he belongs at x 2 + 3 = 5 and z 64 - 2 = 62.
    FieldPosition().z = 64;
    FieldPosition().SetX(2);
    FieldPosition().Reset();
    Step();
    EXPECT_NEAR(engine::math::Distance(player->transform().position(), {5, 0, 62}), 0, 1e-4f);
    EXPECT_NEAR(engine::math::Distance(body.position(), {5, 0, 62}), 0, 1e-4f) << "its body moves with it";
    EXPECT_EQ(body.velocity(), (Vector3{0, 0, 0}));
}
