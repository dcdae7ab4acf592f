// A trigger moved by its kinematic body (a hand's touch sphere) leaves every object it overlapped.
#include <algorithm>
#include <cmath>
#include <string>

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

// A trigger riding on a moving body (a player's handoff reach) meets a still object on exactly
// the steps their shapes overlap, whether the body creeps (staying within the broadphase's wider
// bounds for many steps) or strides; queries find it where it is on every step.
TEST_F(TriggerPairsTest, ATriggerRidingOnABodyMeetsWhatItOverlapsOnEachStep) {
    enum class Other { Sphere, Box };
    struct Case {
        Other other;
        float stride;  // the body's move per step along x
    };
    const Case cases[] = {{Other::Sphere, 0.02f}, {Other::Sphere, 0.3f}, {Other::Box, 0.02f}, {Other::Box, 0.3f}};
    constexpr float kReach = 1.2f, kOther = 0.1f;
    for (const Case& c : cases) {
        RestartWorld();
        heard.clear();
        GameObject* runner = GameObject::Create("Runner");
        runner->transform().SetPosition({-3, 0, 0});
        runner->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        GameObject* reach = GameObject::Create("Reach", &runner->transform());
        auto& sphere = reach->AddComponent<engine::SphereCollider>();
        sphere.SetIsTrigger(true);
        sphere.SetRadius(kReach);
        sphere.SetCenter({0, 1, 0});
        GameObject* hand = GameObject::Create("Hand");
        hand->transform().SetPosition({0, 1, 0});
        hand->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        if (c.other == Other::Sphere) {
            hand->AddComponent<engine::SphereCollider>().SetRadius(kOther);
        } else {
            hand->AddComponent<engine::BoxCollider>().SetSize(Vector3(2 * kOther));
        }
        Record(reach);
        Step();
        int exits = 0;
        const std::string label = std::string(c.other == Other::Sphere ? "sphere" : "box") + ", stride " +
                                  std::to_string(c.stride);
        for (float x = -3; x <= 3; x += c.stride) {
            runner->transform().SetPosition({x, 0, 0});
            heard.clear();
            Step();
            exits += Count("Reach", "TriggerExit");
            // Sphere and box alike: the hand's centre and nearest face lie on the x axis.
            const float gap = std::fabs(x) - kReach - kOther;
            // Too close to call: Bullet's convex test counts the box's rounding margin as touching.
            if (std::fabs(gap) < (c.other == Other::Box ? 0.05f : 0.005f)) continue;
            const bool touching = gap < 0;
            const bool heardIt = Count("Reach", "TriggerEnter") + Count("Reach", "TriggerStay") > 0;
            EXPECT_EQ(heardIt, touching) << label << " at x " << x;
            engine::Collider* found[4] = {};
            const int n = engine::Physics::OverlapSphere({x, 1, 0}, 0.05f, found);
            EXPECT_TRUE(std::find(found, found + n, &sphere) != found + n) << label << " at x " << x;
        }
        EXPECT_EQ(exits, 1) << label;
    }
}

// A riding trigger is filed wider than itself; leaving the world it wakes only what its own bounds
// reach, as any object does.
TEST_F(TriggerPairsTest, ARidingTriggerLeavingWakesOnlyWhatItsOwnBoundsReach) {
    Ground();
    GameObject* crate = SleepingCrate();  // x -0.5 .. 0.5
    GameObject* runner = GameObject::Create("Runner");
    runner->transform().SetPosition({2.1f, 0, 0});
    runner->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    runner->AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    GameObject* reach = GameObject::Create("Reach", &runner->transform());
    auto& sphere = reach->AddComponent<engine::SphereCollider>();
    sphere.SetIsTrigger(true);
    sphere.SetRadius(1.2f);  // x 0.8 .. 3.2 once the runner stands at 2: 0.3 clear of the crate
    sphere.SetCenter({0, 1, 0});
    Step();
    runner->transform().SetPosition({2.0f, 0, 0});
    Step(2);
    ASSERT_TRUE(Body(crate).IsSleeping());
    reach->SetActive(false);
    Step();
    EXPECT_TRUE(Body(crate).IsSleeping());
}
