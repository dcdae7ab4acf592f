#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "tests/game/game_fixture.h"
#include "tests/support/scene_fixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// Top speed 8 yd/s, reached at 8 yd/s², stopping at 8 / 0.3 yd/s².
Mover Runner(Vector3 position, Vector3 velocity = Vector3(0.0f)) { return Mover{position, velocity, 8, 8 / 0.3f, 8}; }

}  // namespace

using OffenseMathTest = GameTest;

TEST_F(OffenseMathTest, QuadraticLargerRootWhicheverWayTheParabolaOpens) {
    struct Case {
        float a, b, c, root;
    };
    const Case cases[] = {
        {1, -3, 2, 2},            // (t - 1)(t - 2)
        {-1, 3, -2, 2},           // the same roots, opening downwards
        {-4.905f, 0, 4.905f, 1},  // a drop from 4.905 lands after a second
        {1, 2, 1, -1},            // a double root
        {-4.905f, 9.81f, 0, 2},   // thrown up from the ground at 9.81: back down after 2 s
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Offense::QuadraticRootMax(c.a, c.b, c.c), c.root, 1e-5f) << c.a << " " << c.b << " " << c.c;
    }
}

TEST_F(OffenseMathTest, TimeToPointFromTheRunnersCurrentMotion) {
    struct Case {
        const char* what;
        Vector3 position, velocity, point;
        float seconds;
    };
    const Case cases[] = {
        // 1 s to full speed over 4 yd, then 16 yd at 8.
        {"standing, far", {0, 0, 0}, {0, 0, 0}, {0, 0, 20}, 3},
        // Never reaches full speed: 1 = 8 t² / 2.
        {"standing, near", {0, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0.5f},
        {"at full speed towards it", {0, 0, 0}, {0, 0, 8}, {0, 0, 16}, 2},
        // Sideways motion neither helps nor is braked first.
        {"running across", {0, 0, 0}, {5, 0, 0}, {0, 0, 20}, 3},
        // Stops in 0.1875 s after 0.46875 yd, then 10.46875 yd from a standstill.
        {"running away", {0, 0, 0}, {0, 0, 5}, {0, 0, -10}, 0.1875f + 1 + (10.46875f - 4) / 8},
        // Stops, then 0.5 yd from a standstill.
        {"running away, near", {0, 0, 0}, {0, 0, 2}, {0, 0, -0.425f}, 0.075f + std::sqrt(2 * 0.5f / 8)},
        {"already there", {3, 0, 3}, {0, 0, 0}, {3, 0, 3}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Offense::TimeToPoint(Runner(c.position, c.velocity), c.point), c.seconds, 1e-4f) << c.what;
    }
}

TEST_F(OffenseMathTest, TimeToPointAPlayerWhoCannotSpeedUpReachesOnlyWhereHeStands) {
    const Mover still{{0, 0, 0}, {0, 0, 0}, 0, 0, 0};
    EXPECT_EQ(Offense::TimeToPoint(still, {0, 0, 5}), INF);
    EXPECT_EQ(Offense::TimeToPoint(still, {0, 0, 0}), 0);
}

TEST_F(OffenseMathTest, InterceptBestPointOfTheStretchAndTheMarginThere) {
    struct Case {
        const char* what;
        Mover player;
        SpaceTime sp0, sp1;
        Vector3 point;
        float margin;
    };
    const Case cases[] = {
        {"in time at the first point",
         Runner({0, 0, 40}),
         SpaceTime({0, 0, 40}, 0.5f),
         SpaceTime({0, 0, 42}, 0.7f),
         {0, 0, 40},
         -0.5f},
        // The ball outruns him along the stretch: the first point is the least late.
        {"ball faster than he is",
         Runner({0, 0, 20}, {0, 0, 8}),
         SpaceTime({0, 0, 40}, 2),
         SpaceTime({0, 0, 42}, 2.2f),
         {0, 0, 40},
         0.5f},
        // He gains all the way but is still late at the end: the end point.
        {"late everywhere, gaining",
         Runner({0, 0, 20}, {0, 0, 8}),
         SpaceTime({0, 0, 40}, 2),
         SpaceTime({0, 0, 41}, 2.5f),
         {0, 0, 41},
         0.125f},
        // Margin 0.5 - 0.75 (t - 2) along the stretch: zero at t = 2.667, z = 41.333.
        {"catches up on the way",
         Runner({0, 0, 20}, {0, 0, 8}),
         SpaceTime({0, 0, 40}, 2),
         SpaceTime({0, 0, 42}, 3),
         {0, 0, 41.3333f},
         0},
        {"exactly in time at the end",
         Runner({0, 0, 24}, {0, 0, 8}),
         SpaceTime({0, 0, 36}, 1),
         SpaceTime({0, 0, 40}, 2),
         {0, 0, 40},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpaceTime e = Offense::EstimateIntercept(c.player, c.sp0, c.sp1);
        EXPECT_NEAR(e.point.x, c.point.x, 2e-3f);
        EXPECT_NEAR(e.point.z, c.point.z, 2e-3f);
        EXPECT_NEAR(e.time, c.margin, 2e-3f);
    }
}

TEST_F(OffenseMathTest, InterceptAPassAcrossInFrontOfHimIsPlayedInsideTheStretch) {
    // The ball crosses 20 yd in front of a standing receiver: nearest in the middle, so the margin
    // dips between the ends and rises again.
    const Mover player = Runner({0, 0, 20});
    const SpaceTime sp0({-30, 0, 40}, 2), sp1({30, 0, 40}, 3);
    const SpaceTime e = Offense::EstimateIntercept(player, sp0, sp1);
    const float m0 = Offense::TimeToPoint(player, sp0.point) - sp0.time;
    const float m1 = Offense::TimeToPoint(player, sp1.point) - sp1.time;
    EXPECT_GT(e.point.x, -30);
    EXPECT_LT(e.point.x, 30);
    EXPECT_FLOAT_EQ(e.point.z, 40);
    EXPECT_LT(e.time, std::min(m0, m1) - 0.5f);
    // The margin reported is the one at the point reported.
    const float ballTime = 2 + (e.point.x + 30) / 60;
    EXPECT_NEAR(e.time, Offense::TimeToPoint(player, e.point) - ballTime, 1e-4f);
}

TEST_F(OffenseMathTest, InterceptAStretchWithoutLengthOffersItsOnePoint) {
    const SpaceTime here({2, 0, 30}, 0);
    const SpaceTime e = Offense::EstimateIntercept(Runner({2, 0, 26}), here, here);
    EXPECT_EQ(e.point, here.point);
    EXPECT_NEAR(e.time, 1, 1e-5f);
    EXPECT_FALSE(std::isnan(e.time));
}

// Bodies in a running engine: a ball in flight and defenders on the move.
class OffenseBodiesTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        RegisterScene("Empty", [] {});
        LoadScene("Empty");
    }

    GameObject& Body(const char* name, Vector3 position, Vector3 velocity, bool gravity = false) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetPosition(position);
        object->AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        auto& rb = object->AddComponent<engine::Rigidbody>();
        rb.SetUseGravity(gravity);
        rb.SetVelocity(velocity);
        return *object;
    }

    void Throw(Vector3 from, Vector3 velocity) {
        GameObject& ball = Body("Football", from, velocity, true);
        ball.tag = "Football";
        OffenseGlobals().football = &ball.transform();
        Offense::GetCatchableZone();
    }

    static float HeightAt(Vector3 from, Vector3 velocity, float t) {
        return from.y + velocity.y * t + engine::Physics::gravity.y * t * t / 2;
    }
};

TEST_F(OffenseBodiesTest, ALowPassIsCatchableFromTheThrow) {
    const Vector3 from(1, 1, 20), velocity(2, 2, 10);  // its apex stays below 1.4
    Throw(from, velocity);
    const auto& zone = OffenseGlobals().catchableZone;
    EXPECT_EQ(zone[0].time, 0);
    EXPECT_EQ(zone[0].point, Vector3(1, 0, 20));
    EXPECT_NEAR(HeightAt(from, velocity, zone[1].time), 0, 1e-4f);
    EXPECT_NEAR(zone[1].point.x, 1 + 2 * zone[1].time, 1e-4f);
    EXPECT_NEAR(zone[1].point.z, 20 + 10 * zone[1].time, 1e-4f);
    EXPECT_EQ(zone[1].point.y, 0);
}

TEST_F(OffenseBodiesTest, AHighPassIsCatchableFromWhereItComesDownThroughCatchingHeight) {
    struct Case {
        const char* what;
        Vector3 from, velocity;
    };
    const Case cases[] = {
        {"rising", {0, 2, 20}, {3, 10, 15}},
        {"falling from above", {0, 3, 40}, {0, -1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Throw(c.from, c.velocity);
        const auto& zone = OffenseGlobals().catchableZone;
        EXPECT_NEAR(HeightAt(c.from, c.velocity, zone[0].time), 1.4f, 1e-4f);
        EXPECT_LT(c.velocity.y + engine::Physics::gravity.y * zone[0].time, 0) << "on its way down";
        EXPECT_NEAR(zone[0].point.z, c.from.z + c.velocity.z * zone[0].time, 1e-4f);
        EXPECT_NEAR(HeightAt(c.from, c.velocity, zone[1].time), 0, 1e-4f);
        EXPECT_GT(zone[1].time, zone[0].time);
    }
}

TEST_F(OffenseBodiesTest, ABallFallingBelowCatchingHeightIsCatchableNow) {
    // Its arc peaked above 1.4 a moment ago, but it is already lower.
    Throw({0, 1.2f, 30}, {0, -3, 4});
    EXPECT_EQ(OffenseGlobals().catchableZone[0].time, 0);
    EXPECT_EQ(OffenseGlobals().catchableZone[0].point, Vector3(0, 0, 30));
}

TEST_F(OffenseBodiesTest, TheZoneMatchesTheFlightTheEngineSimulates) {
    const Vector3 from(0, 2, 20), velocity(0, 8, 12);
    Throw(from, velocity);
    const auto zone = OffenseGlobals().catchableZone;
    GameObject& ball = *engine::FindWithTag("Football");
    const float thrownAt = engine::Time::time;
    float below = -1, landed = -1;
    StepUntil(
        [&] {
            const float y = ball.transform().position().y;
            const float t = engine::Time::time - thrownAt;
            if (below < 0 && t > 0.2f && y <= 1.4f) below = t;
            if (y <= 0) landed = t;
            return landed >= 0;
        },
        400);
    // Within two physics steps of the closed form.
    EXPECT_NEAR(below, zone[0].time, 2 * engine::Time::fixedDeltaTime);
    EXPECT_NEAR(landed, zone[1].time, 2 * engine::Time::fixedDeltaTime);
}

TEST_F(OffenseBodiesTest, InterceptTimeFromTheClosingRate) {
    struct Case {
        const char* what;
        Vector3 velocity, targetVelocity;
        float seconds;
    };
    // The defender stands 10 yd from the target.
    const Case cases[] = {
        {"running at it", {0, 0, -5}, {0, 0, 0}, 2},
        {"both closing", {0, 0, -5}, {0, 0, 5}, 1},
        {"running away", {0, 0, 5}, {0, 0, 0}, INF},
        {"standing", {0, 0, 0}, {0, 0, 0}, INF},
        {"the target runs away as fast", {0, 0, -5}, {0, 0, -5}, INF},
    };
    for (const Case& c : cases) {
        GameObject& defender = Body("Defender", {0, 0, 10}, c.velocity);
        const float t = Offense::InterceptTime(&defender.transform(), {0, 0, 0}, c.targetVelocity);
        if (std::isinf(c.seconds)) {
            EXPECT_EQ(t, INF) << c.what;
        } else {
            EXPECT_NEAR(t, c.seconds, 1e-3f) << c.what;
        }
        engine::DestroyImmediate(&defender);
    }
    EXPECT_EQ(Offense::InterceptTime(nullptr, {0, 0, 0}, {0, 0, 0}), INF) << "no defender";
}
