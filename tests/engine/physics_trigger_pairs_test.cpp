// A trigger moved by its kinematic body (a hand's touch sphere) leaves every object it overlapped.
#include "tests/engine/physics_fixture.h"

using namespace physics_test;

class TriggerPairsTest : public PhysicsTest {
protected:
    // The box spans 0.1 to either side of z. It has a body without gravity, so it stays at height
    // 1 until something touches it.
    GameObject* FloatingBox(const std::string& name, float z) {
        GameObject* box = GameObject::Create(name);
        box->transform().SetPosition({0, 1, z});
        box->AddComponent<engine::Rigidbody>().SetUseGravity(false);
        box->AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
        return box;
    }
    // The sphere starts at the default place and is moved by setting its transform, which a
    // kinematic body permits without forces taking part. Only the hand's events are recorded.
    GameObject* TouchSphere() {
        GameObject* hand = GameObject::Create("Hand");
        hand->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        auto& sphere = hand->AddComponent<engine::SphereCollider>();
        sphere.SetRadius(0.1f);
        sphere.SetIsTrigger(true);
        Record(hand);
        return hand;
    }
};

TEST_F(TriggerPairsTest, ATriggerTeleportedAwayFromTwoObjectsLeavesBoth) {
    struct Case {
        float secondBox;
        float between;  // where the sphere stops on its way out; 0 for straight out
    };
    // At 0.45 the sphere covers 0.35 to 0.55 and overlaps only the first box, 0.5 to 0.7. Stopping
    // at 0.72 it covers 0.62 to 0.82 and also reaches a second box at 0.85, which begins at 0.75.
    // The last place, 1.3, is clear of both boxes in each case.
    const std::vector<Case> cases = {{3.0f, 0}, {3.0f, 0.72f}, {0.85f, 0}, {0.85f, 0.72f}, {0.8f, 0.7f}};
    for (const Case& c : cases) {
        RestartWorld();
        heard.clear();
        FloatingBox("Box", 0.6f);
        FloatingBox("Box2", c.secondBox);
        GameObject* hand = TouchSphere();
        hand->transform().SetPosition({0, 1, 0.45f});
        Step(3);
        if (c.between > 0) {
            hand->transform().SetPosition({0, 1, c.between});
            Step(3);
        }
        hand->transform().SetPosition({0, 1, 1.3f});
        Step(3);
        // Exits may arrive during the three steps after the jump. From here on the log must stay
        // empty, since a pair that was never left would go on sending Stay.
        heard.clear();
        Step(3);
        EXPECT_TRUE(Story("Hand").empty()) << "second box at " << c.secondBox << ", stopping at " << c.between;
        EXPECT_EQ(Count("Hand", "TriggerStay"), 0);
    }
}
