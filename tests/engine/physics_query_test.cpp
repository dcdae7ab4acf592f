// Ray casts, fixed joints and continuous collision detection of fast bodies.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "tests/engine/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Physics;

// The ray runs along z at height 1, straight at the middle of the wall, so every miss below comes
// from the mask, the length or the direction and not from the aim.
TEST_F(PhysicsTest, RayRespectsTheLayerMaskAndHitsAtTheRightDistance) {
    GameObject* wall = Box("Wall", {0, 1, 10}, {4, 4, 1});
    wall->layer = 9;
    const Vector3 origin(0, 1, 0);
    const Vector3 forward(0, 0, 2);  // not unit: only the direction counts

    // ~(1u << 9) sets every layer bit except the wall's, so the ray that hits on the next line has
    // to come back empty here.
    EXPECT_FALSE(Physics::Raycast(origin, forward, 100.0f, ~(1u << 9)).has_value());
    const auto hit = Physics::Raycast(origin, forward, 100.0f, 1u << 9);
    ASSERT_TRUE(hit.has_value());
    // The box is 1 deep and centred at z = 10, so its near face is at 10 - 0.5 = 9.5. Distance is
    // in world units: measured in lengths of the direction vector, which is 2 long, it would be
    // 4.75.
    EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 9.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    EXPECT_EQ(hit->collider, wall->GetComponent<engine::BoxCollider>());
    // The wall has no Rigidbody, so the hit names no body and its transform is that of the
    // collider's own object. With a body, the transform is the body's, as the child layer test
    // shows.
    EXPECT_EQ(hit->rigidbody(), nullptr);
    EXPECT_EQ(hit->transform(), &wall->transform());

    EXPECT_FALSE(Physics::Raycast(origin, forward, 9.0f).has_value());  // too short
    // A zero direction and a negative length give an empty result, although the wall stands ahead.
    // The last ray uses the default length and mask and looks away from the wall.
    EXPECT_FALSE(Physics::Raycast(origin, Vector3(0), 100.0f).has_value());
    EXPECT_FALSE(Physics::Raycast(origin, forward, -1.0f).has_value());
    EXPECT_FALSE(Physics::Raycast(origin, -forward).has_value());
}

// A body placed by code between steps is found where it was put, by every kind of query, until
// the next step and after it.
TEST_F(PhysicsTest, QueriesFindABodyWhereItWasJustPlaced) {
    GameObject* player = Capsule("Player", {0, 0, 0});
    Step();
    Body(player).SetPosition({0, 0, 10});
    // A quarter turn about y leaves an upright capsule where it was, so the same rays and spheres
    // are right for both passes.
    Body(player).SetRotation(engine::math::Euler(0, 90, 0));
    // The first pass asks before any step has run on the new pose, the second after the step at
    // the end of the loop body has taken it up.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "before the step" : "after it");
        const auto ray = Physics::Raycast({-5, 1, 10}, {1, 0, 0}, 10);
        ASSERT_TRUE(ray.has_value());
        EXPECT_EQ(ray->transform(), &player->transform());
        // The old place has to be empty too: a query still working from the pose of the last step
        // would find the player at z = 0.
        EXPECT_FALSE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, 10).has_value());
        std::array<engine::Collider*, 4> near{};
        EXPECT_EQ(Physics::OverlapSphere({0, 1, 10}, 0.5f, near), 1);
        EXPECT_EQ(Physics::OverlapSphere({0, 1, 0}, 0.5f, near), 0);
        EXPECT_TRUE(Physics::SphereCast({0, 1, 5}, 0.2f, {0, 0, 1}, 10).has_value());
        // Speed is cleared before stepping so that the body is still at z = 10 when the second
        // pass looks for it.
        Body(player).SetVelocity({0, 0, 0});
        Step();
    }
}

// Bodies the simulation moves are found by queries where the step left them, at their leading
// edge too: their bounds cover the pose after the step, not only the one before it.
TEST_F(PhysicsTest, QueriesFindMovingBodiesWhereTheStepLeftThem) {
    // Without gravity the runner stays at y = 0 and moves only along x, so the rays below can be
    // aimed from p.x alone.
    Physics::gravity = Vector3(0);
    for (const float speed : {2.0f, 10.0f, 30.0f}) {
        SCOPED_TRACE(speed);
        GameObject* runner = Sphere("Runner", {0, 0, 0}, 0.5f);
        Body(runner).SetVelocity({speed, 0, 0});
        Step(20);
        const Vector3 p = runner->transform().position();
        // Offsets from the centre of a sphere of radius 0.5, so each ray must hit. At 0.49 it
        // comes down just inside the leading edge, which bounds taken from the pose before the
        // step would leave out.
        for (const float along : {-0.45f, 0.3f, 0.45f, 0.49f}) {
            EXPECT_TRUE(Physics::Raycast({p.x + along, 5, 0}, {0, -1, 0}, 10).has_value()) << along;
        }
        std::array<engine::Collider*, 4> near{};
        // The probe's centre is 0.6 ahead and its radius 0.15, so it reaches back to 0.45, just
        // inside the runner's surface at 0.5. Only the front of the runner can answer it.
        EXPECT_EQ(Physics::OverlapSphere({p.x + 0.6f, 0, 0}, 0.15f, near), 1);
        // Each speed starts a new runner at the origin. The old one must be gone first, or it
        // could answer the next rays or raise the count above 1.
        engine::DestroyImmediate(runner);
        Step();
    }
    // A thrown ball, by a ray through its centre after every step of its flight.
    GameObject* ball = GameObject::Create("Ball");
    auto& capsule = ball->AddComponent<engine::CapsuleCollider>();
    // The capsule lies along its flight, 0.31 long and only 0.19 across, so a ray from above has a
    // small target that is displaced along its own length at each step.
    capsule.SetAxis(engine::CapsuleAxis::Z);
    capsule.SetRadius(0.095f);
    capsule.SetHeight(0.31f);
    ball->AddComponent<engine::Rigidbody>().SetMass(0.45f);
    Body(ball).SetVelocity({0, 0, 25});
    int missed = 0;
    for (int i = 0; i < 20; ++i) {
        Step();
        const Vector3 c = ball->transform().position();
        // Adds 1 for each step whose ray finds nothing. The ray starts 2 above the centre and is 4
        // long, so it passes right through the ball.
        missed += !Physics::Raycast({c.x, c.y + 2, c.z}, {0, -1, 0}, 4).has_value();
    }
    EXPECT_EQ(missed, 0);
}

// What the AI and the hands ask: who is near, and what a thrown sphere would meet.
TEST_F(PhysicsTest, OverlapSphereFindsCollidersByTheirSurfaceAndLayerNearestFirst) {
    GameObject* near = Capsule("Near", {2, 0, 0});       // surface 1.65 from the centre
    GameObject* far = Box("Far", {0, 1, 4}, {2, 2, 2});  // surface 3
    // The hand has no body of its own. As a child of Near at x = 2, its local x of -1 puts it at
    // (1, 1, 0), so its surface is 1 - 0.1 = 0.9 from the query centre.
    GameObject* hand = GameObject::Create("Hand", &near->transform());
    hand->transform().SetLocalPosition({-1.0f, 1, 0});  // surface 0.9
    hand->AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    hand->layer = 5;
    GameObject* zone = Box("Zone", {0, 1, 0}, {1, 1, 1});  // around the centre: distance 0
    // The zone is a trigger and still heads the expected lists, because queries report triggers
    // until queriesHitTriggers is switched off at the end.
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Step();
    const auto& nearCollider = *near->GetComponent<engine::CapsuleCollider>();
    const auto& handCollider = *hand->GetComponent<engine::SphereCollider>();
    const auto& farCollider = *far->GetComponent<engine::BoxCollider>();
    const auto& zoneCollider = *zone->GetComponent<engine::BoxCollider>();
    std::array<engine::Collider*, 8> found{};
    const Vector3 center(0, 1, 0);

    // The room is how many slots of the result array the query may fill, and expected lists the
    // colliders in the order they must come back, nearest surface first.
    struct Case {
        const char* name;
        float radius;
        uint32_t mask;
        size_t room;
        std::vector<const engine::Collider*> expected;
    };
    // A reach of 1.7 takes in the capsule at 1.65 but not the box at 3. With room for two, the
    // nearest two have to be kept, not whichever two are met first. Leaving out layer 5 drops the
    // hand but keeps its parent, which is on another layer.
    const Case cases[] = {
        {"all within reach", 3.5f, engine::kAllLayers, 8, {&zoneCollider, &handCollider, &nearCollider, &farCollider}},
        {"short reach", 1.7f, engine::kAllLayers, 8, {&zoneCollider, &handCollider, &nearCollider}},
        {"hand's layer left out", 3.5f, ~(1u << 5), 8, {&zoneCollider, &nearCollider, &farCollider}},
        {"room for two", 3.5f, engine::kAllLayers, 2, {&zoneCollider, &handCollider}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = Physics::OverlapSphere(center, c.radius, std::span(found.data(), c.room), c.mask);
        // Only the first n slots belong to this query: found is shared by all cases, so the slots
        // after them can hold colliders from an earlier one. Comparing vectors checks the order as
        // well as the members.
        const std::vector<const engine::Collider*> got(found.begin(), found.begin() + n);
        EXPECT_EQ(got, c.expected);
    }
    // The zone is the only collider within 0.5 of the centre, the hand being 0.9 away, so with
    // triggers left out nothing remains. A negative radius finds nothing either.
    Physics::queriesHitTriggers = false;
    EXPECT_EQ(Physics::OverlapSphere(center, 0.5f, found), 0);
    EXPECT_EQ(Physics::OverlapSphere(center, -1, found), 0);
}

// Box queries go over the objects along x: whatever reaches the query from far back is found,
// narrow or wide, fixed or moving, also after a body turns to lie along x and back again.
TEST_F(PhysicsTest, OverlapSphereFindsObjectsReachingItFromFarAlongX) {
    Box("Wall", {-40, 1, 0}, {82, 2, 0.5f});                     // x -81 .. 1
    Box("Crate", {-2.3f, 1, 0.5f}, {5, 2, 0.5f});                 // x -4.8 .. 0.2, just narrower than wide
    GameObject* beam = Box("Beam", {-3, 1, -0.5f}, {6.2f, 2, 0.5f});  // x -6.1 .. 0.1, just wider
    Box("Far", {-30, 1, 0.5f}, {1, 2, 0.5f});                     // far back and narrow: out of reach
    // A pole 12 long along z, 7 back along x: turned to lie along x it reaches the query.
    GameObject* pole = GameObject::Create("Pole");
    pole->transform().SetPosition({-6, 1, 1.5f});
    pole->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    pole->AddComponent<engine::BoxCollider>().SetSize({0.5f, 0.5f, 12});
    Step();
    std::array<engine::Collider*, 8> found{};
    auto names = [&] {
        const int n = Physics::OverlapSphere({0.5f, 1, 0}, 1.4f, found);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.push_back(found[static_cast<size_t>(i)]->gameObject().name);
        std::sort(got.begin(), got.end());
        return got;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(), (Names{"Beam", "Crate", "Wall"}));
    const engine::Quaternion alongX = engine::math::Euler({0, 90, 0});
    pole->transform().SetRotation(alongX);  // x -12 .. 0
    Step();
    EXPECT_EQ(names(), (Names{"Beam", "Crate", "Pole", "Wall"}));
    pole->transform().SetRotation(engine::Quaternion(1, 0, 0, 0));
    Step();
    EXPECT_EQ(names(), (Names{"Beam", "Crate", "Wall"}));
    pole->transform().SetPositionAndRotation({0, 1, 1.5f}, engine::Quaternion(1, 0, 0, 0));  // near and narrow
    Step();
    EXPECT_EQ(names(), (Names{"Beam", "Crate", "Pole", "Wall"}));
    engine::DestroyImmediate(beam);
    Step();
    EXPECT_EQ(names(), (Names{"Crate", "Pole", "Wall"}));
}

TEST_F(PhysicsTest, SphereCastStopsWhereTheSphereFirstTouches) {
    GameObject* wall = Box("Wall", {0, 1, 10}, {4, 4, 1});
    wall->layer = 9;
    GameObject* post = Capsule("Post", {0.5f, 0, 5}, 0.2f, 2.0f, false);
    const float radius = 0.5f;
    // The sphere's centre passes 0.5 beside the post's axis and touches it 0.7 from it.
    const float reachPost = std::sqrt(0.7f * 0.7f - 0.5f * 0.5f);
    // A null hits means that the cast should miss. The distance is how far the sphere's centre
    // travels, not how far away the surface is, and the normal points from the surface towards the
    // sphere.
    struct Case {
        const char* name;
        Vector3 origin;
        float maxDistance;
        uint32_t mask;
        GameObject* hits;
        float distance;
        Vector3 normal;
    };
    // For the post, reachPost is sqrt(0.49 - 0.25), about 0.49, so the centre stops at 5 - 0.49 =
    // 4.51, and a limit of 4 falls short. The wall's face at 9.5 less the radius 0.5 gives 9. From
    // (0.1, 1, 5) the sphere starts 0.4 from the post's axis and already overlaps it; the cast
    // passes over that collider and meets the wall after 9 - 5 = 4.
    const Case cases[] = {
        {"grazes the post",
         {0, 1, 0},
         100,
         engine::kAllLayers,
         post,
         5 - reachPost,
         Vector3(-0.5f, 0, -reachPost) / 0.7f},
        {"the post's layer left out", {0, 1, 0}, 100, 1u << 9, wall, 9, {0, 0, -1}},
        {"too short", {0, 1, 0}, 4, engine::kAllLayers, nullptr, 0, {}},
        {"starting against the post", {0.1f, 1, 5}, 100, engine::kAllLayers, wall, 4, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction is 3 long, yet the expected distances are in world units: the cast, like a
        // ray, takes only the heading from it.
        const auto hit = Physics::SphereCast(c.origin, radius, {0, 0, 3}, c.maxDistance, c.mask);
        ASSERT_EQ(hit.has_value(), c.hits != nullptr);
        // The assertion above has shown that a miss was expected here, and an empty hit has no
        // fields to compare.
        if (!hit) continue;
        EXPECT_EQ(&hit->collider->gameObject(), c.hits);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
        EXPECT_LT(glm::length(hit->normal - c.normal), 1e-2f);
        // The touching point lies on the sphere where it stopped.
        const Vector3 stopped = c.origin + Vector3(0, 0, hit->distance);
        EXPECT_NEAR(glm::length(hit->point - stopped), radius, 2e-3f);
    }
    // A radius of 0 is refused and does not turn into a ray cast, though the wall stands in the
    // way. A zero direction is refused as well.
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, 0, {0, 0, 1}).has_value());
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, radius, {0, 0, 0}).has_value());
}

// Off the axis a ray meets a round shape's surface where the geometry says, with its normal there.
TEST_F(PhysicsTest, RayHitsRoundShapesOffCentreWithTheSurfaceNormal) {
    struct Case {
        const char* name;
        bool capsule;
        float along;  // distance to the shape's centre line
    };
    const float offset = 0.2f, radius = 0.35f;
    // Each shape is tried near and far with the same tolerance, so an error that grows with
    // distance, for example at 60 units, shows up.
    for (const Case& c : {Case{"capsule near", true, 2.5f}, Case{"capsule far", true, 40.0f},
                          Case{"sphere near", false, 3.0f}, Case{"sphere far", false, 60.0f}}) {
        SCOPED_TRACE(c.name);
        GameObject* go = c.capsule ? Capsule("Target", {offset, 0, c.along}, radius, 2.0f, false)
                                   : Box("Target", {offset, 1, c.along}, {1, 1, 1});
        if (!c.capsule) {
            // The box has to go at once: its face lies 0.5 before the centre and the sphere's
            // surface only about 0.29, so the ray would meet the box first.
            engine::DestroyImmediate(go->GetComponent<engine::BoxCollider>());
            go->AddComponent<engine::SphereCollider>().SetRadius(radius);
        }
        // By Pythagoras, a ray passing 0.2 beside the centre line of a shape of radius 0.35 enters
        // it sqrt(0.1225 - 0.04), about 0.287, before the centre. The near capsule at 2.5 is thus
        // hit at about 2.213.
        const float depth = std::sqrt(radius * radius - offset * offset);
        const auto hit = Physics::Raycast({0, 1, 0}, {0, 0, 1});
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, c.along - depth, 3e-3f);
        // The normal is the vector from the centre line to the hit point divided by the radius: x
        // is -0.2 / 0.35, about -0.57, and z is -0.287 / 0.35, about -0.82.
        EXPECT_NEAR(hit->normal.x, -offset / radius, 3e-3f);
        EXPECT_NEAR(hit->normal.y, 0, 3e-3f);
        EXPECT_NEAR(hit->normal.z, -depth / radius, 3e-3f);
        // All targets stand on the same line, so a near one left behind would block the ray to the
        // next.
        engine::DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, RayFindsTheNearestColliderOfABodyAndItsChildLayer) {
    GameObject* player = Capsule("Player", {0, 0, 5});
    GameObject* hand = GameObject::Create("Hand", &player->transform());
    // The hand's centre is at z = 5 - 1 = 4, so its surface is met at 4 - 0.2 = 3.8, before the
    // capsule's at 4.65.
    hand->transform().SetLocalPosition({0, 1, -1});
    hand->AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    hand->layer = 5;
    Step();
    const auto any = Physics::Raycast({0, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(any.has_value());
    EXPECT_EQ(any->collider, hand->GetComponent<engine::SphereCollider>());
    EXPECT_NEAR(any->distance, 3.8f, 1e-3f);
    // The collider is the child's, but the hand has no Rigidbody, so the hit belongs to the body
    // above it and reports the player's transform, not the hand's.
    EXPECT_EQ(any->rigidbody(), &Body(player));
    EXPECT_EQ(any->transform(), &player->transform());
    // The mask is tested against the layer of each collider's own object, not the body's. Leaving
    // out layer 5 hides the hand and lets the ray through to the capsule behind it.
    const auto body = Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100.0f, ~(1u << 5));
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->collider, player->GetComponent<engine::CapsuleCollider>());
    EXPECT_NEAR(body->distance, 5 - 0.35f, 1e-3f);
}

TEST_F(PhysicsTest, StaticColliderFollowsItsTransformAndScale) {
    GameObject* post = GameObject::Create("Post");
    post->transform().SetPosition({0, 0, 10});
    post->transform().SetLocalScale({2, 2, 2});
    post->AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    // No step has run yet: a newly added collider can be found at once, with its object's scale
    // applied.
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 9.0f, 1e-3f);  // radius 0.5 scaled to 1

    post->transform().SetPosition({0, 0, 20});
    Step();  // the world takes up moved transforms at its step
    hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 19.0f, 1e-3f);

    // The radius becomes 0.5 * 4 = 2, so the surface moves to 20 - 2 = 18 although the position is
    // unchanged.
    post->transform().SetLocalScale({4, 4, 4});  // a later change of scale too
    Step();
    hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 18.0f, 1e-3f);
    // Back at scale 2 the radius is 1 and the near surface is at z = 19. No step is made for this
    // alone; the run with the ball takes it up.
    post->transform().SetLocalScale({2, 2, 2});

    // A body now meets it where it stands.
    GameObject* ball = Sphere("Ball", {0, 0, 17}, 0.2f);
    Physics::gravity = Vector3(0);
    Body(ball).SetVelocity({0, 0, 4});
    Step(72);
    // The ball touches when its centre is its own radius of 0.2 short of 19, at 18.8, with 0.02
    // allowed for overlap. A wall left at an old place or size would stop it elsewhere or not at
    // all.
    EXPECT_LT(ball->transform().position().z, 19.0f - 0.2f + 0.02f);
}

TEST_F(PhysicsTest, BodyColliderFollowsALaterChangeOfScale) {
    Ground();
    GameObject* holder = GameObject::Create("Holder");
    GameObject* ball = Sphere("Ball", {0, 0.2f, 0}, 0.2f);
    ball->transform().SetParent(&holder->transform());
    Body(ball).SetVelocity({1, 0, 0});  // rolling: its pose changes every step, its scale does not
    Step(36);
    ASSERT_NEAR(ball->transform().position().y, 0.2f, 0.01f);
    ball->transform().SetLocalScale({3, 3, 3});
    Step(72);
    EXPECT_NEAR(ball->transform().position().y, 0.6f, 0.01f);
    holder->transform().SetLocalScale({2, 2, 2});  // an ancestor's scale counts too
    Step(72);
    EXPECT_NEAR(ball->transform().position().y, 1.2f, 0.01f);
}

// A static collider deep in a tree follows whatever moves it: its ancestors' moves and scales,
// and a parent taken to another tree.
TEST_F(PhysicsTest, StaticColliderFollowsItsAncestors) {
    GameObject* stand = GameObject::Create("Stand");
    GameObject* tier = GameObject::Create("Tier", &stand->transform());
    GameObject* seat = GameObject::Create("Seat", &tier->transform());
    seat->AddComponent<engine::SphereCollider>().SetRadius(0.5f);
    GameObject* elsewhere = GameObject::Create("Elsewhere");
    elsewhere->transform().SetPosition({0, 0, 30});
    // Steps first, because a moved transform reaches the world at a step. A miss gives -1, which
    // no case expects, so it fails the comparison.
    auto distance = [&] {
        Step();
        const auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f);
        return hit ? hit->distance : -1.0f;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        float expected;
    };
    // The changes add up, so the order of the cases matters. Root at 10 and tier at 5 give 15 -
    // 0.5 = 14.5. Doubling the root gives 10 + 2 * 5 = 20 with radius 1, so 19. Under the new
    // parent the tier keeps its local 5 and loses the scale: 30 + 5 - 0.5 = 34.5. The last case
    // checks that a step without changes moves nothing.
    const Case cases[] = {
        {"the root moves",
         [&] {
             stand->transform().SetPosition({0, 0, 10});
         },
         9.5f},
        {"a middle link moves",
         [&] {
             tier->transform().SetLocalPosition({0, 0, 5});
         },
         14.5f},
        {"the root scales",
         [&] {
             stand->transform().SetLocalScale({2, 2, 2});
         },
         19.0f},
        {"the middle link moves to another tree", [&] { tier->transform().SetParent(&elsewhere->transform(), false); },
         34.5f},
        {"the new tree moves",
         [&] {
             elsewhere->transform().SetPosition({0, 0, 40});
         },
         44.5f},
        {"nothing changes", [] {}, 44.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_NEAR(distance(), c.expected, 1e-3f);
    }
}

TEST_F(PhysicsTest, RaysSeeTriggersOnlyWhenAskedTo) {
    GameObject* zone = Box("Zone", {0, 0, 5}, {2, 2, 2});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}).has_value());
    // The switch is read by the query itself, so it counts at once, with no step in between.
    Physics::queriesHitTriggers = false;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}).has_value());
}

TEST_F(PhysicsTest, FixedJointHoldsUntilDestroyed) {
    GameObject* anchor = Sphere("Anchor", {0, 5, 0}, 0.3f, 2.0f);
    // No connected body is set, so this joint pins the anchor to the world at the place where it
    // stands.
    auto& toWorld = anchor->AddComponent<engine::FixedJoint>();
    GameObject* hanging = Sphere("Hanging", {1, 5, 0}, 0.3f, 1.0f);
    auto& toAnchor = hanging->AddComponent<engine::FixedJoint>();
    // Hanging is held only through the anchor, 1 to the side of it, so its weight also pulls on
    // the anchor's joint. It is allowed twice the anchor's drift, being one joint further from the
    // fixed point.
    toAnchor.SetConnectedBody(&Body(anchor));
    Step(72 * 2);
    EXPECT_TRUE(toWorld.isConnected());
    EXPECT_TRUE(toAnchor.isConnected());
    EXPECT_LT(glm::length(anchor->transform().position() - Vector3(0, 5, 0)), 0.01f);
    EXPECT_LT(glm::length(hanging->transform().position() - Vector3(1, 5, 0)), 0.02f);

    // Joints are taken away from the free end inwards, so each fall can be put down to one joint:
    // first hanging drops while the anchor stays, then the anchor drops. Neither reference is used
    // after its joint is destroyed.
    engine::Destroy(&toAnchor);
    Step(36);
    EXPECT_LT(hanging->transform().position().y, 4.0f);  // falls alone
    EXPECT_LT(glm::length(anchor->transform().position() - Vector3(0, 5, 0)), 0.01f);

    engine::Destroy(&toWorld);
    Step(36);
    EXPECT_LT(anchor->transform().position().y, 4.0f);
}

TEST_F(PhysicsTest, JointWithADestroyedBodyHoldsNothing) {
    GameObject* a = Sphere("A", {0, 5, 0}, 0.3f);
    GameObject* b = Sphere("B", {1, 5, 0}, 0.3f);
    auto& joint = a->AddComponent<engine::FixedJoint>();
    joint.SetConnectedBody(&Body(b));
    Step(2);
    // Makes sure the joint was formed at all; otherwise the false expected later would prove
    // nothing.
    ASSERT_TRUE(joint.isConnected());
    engine::Destroy(b);
    Step(36);
    EXPECT_FALSE(joint.isConnected());
    // A joint that was never given a body pins to the world, as in the test above. One that has
    // lost its body must not fall back to that, so A has to drop.
    EXPECT_LT(a->transform().position().y, 4.5f);
}

TEST_F(PhysicsTest, JointHoldsAgainWhenABodyItJoinsIsReEnabled) {
    for (const bool ownBody : {true, false}) {
        SCOPED_TRACE(ownBody ? "own body" : "connected body");
        // Both rounds use the same names and places, so each starts from an empty world.
        RestartWorld();
        GameObject* a = Sphere("A", {0, 5, 0}, 0.3f);
        GameObject* b = Sphere("B", {1, 5, 0}, 0.3f);
        auto& joint = a->AddComponent<engine::FixedJoint>();
        joint.SetConnectedBody(&Body(b));
        Body(b).SetIsKinematic(true);  // B hangs still; A hangs from it while the joint holds
        Step(2);
        ASSERT_TRUE(joint.isConnected());
        engine::Rigidbody& toggled = Body(ownBody ? a : b);
        // Switching off either of the two bodies breaks the joint by the next step, and switching
        // it on again has to restore it without a new call to SetConnectedBody.
        toggled.SetEnabled(false);
        Step();
        EXPECT_FALSE(joint.isConnected());
        toggled.SetEnabled(true);
        // When B is the one switched off, A is without support for a step and starts to fall. Both
        // are put back so that the height checked at the end shows only whether the joint holds.
        Body(a).SetPosition({0, 5, 0});
        Body(b).SetPosition({1, 5, 0});
        Step(36);
        EXPECT_TRUE(joint.isConnected());
        EXPECT_NEAR(a->transform().position().y, 5, 0.01f);
    }
    EXPECT_TRUE(Errors().empty());  // a body switched off for a while is no mistake
}

// A ball thrown hard at a standing player is stopped by him, however fast it flies.
TEST_F(PhysicsTest, FastBallNeverPassesThroughAPlayersCapsule) {
    Physics::gravity = Vector3(0);
    for (const float speed : {26.0f, 80.0f, 250.0f}) {
        SCOPED_TRACE(speed);
        GameObject* player = Capsule("Player", {10, 0, 0}, 0.35f, 2.0f);
        GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.12f, 0.4f);
        Record(player);
        Body(ball).SetVelocity({speed, 0, 0});
        // The gap runs from the ball's centre to the capsule's near side: 0.12 at first touch,
        // below 0 once the centre is inside. The smallest value of all steps is kept, so passing
        // through is noticed whenever it happens. The start of 100 lies above the first gap, under
        // 9.65.
        float closest = 100;  // the ball's lead over the capsule's near side, which it may push back
        for (int i = 0; i < 72; ++i) {
            Step();
            closest = std::min(closest, player->transform().position().x - 0.35f - ball->transform().position().x);
        }
        EXPECT_GT(closest, -0.12f);  // touching at most, never through
        // The stop must also cost the ball at least half its speed; position alone would not show
        // a ball that merely slowed a little.
        EXPECT_LT(Body(ball).velocity().x, speed * 0.5f);
        EXPECT_EQ(Count("Player", "CollisionEnter"), 1);
        // The next speed uses the same names, so events left in the log would spoil its count of
        // one.
        heard.clear();
        engine::DestroyImmediate(player);
        engine::DestroyImmediate(ball);
    }
}

// A ball of two spheres, as a pointed ball is built.
GameObject* TwoSphereBall(const Vector3& pos) {
    // The body sits on the parent and the colliders on two children, 0.08 to either side with
    // radius 0.1, so they overlap and form a shape 0.36 wide. Events name the child, which is why
    // the trigger test looks for Half.
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition(pos);
    ball->AddComponent<engine::Rigidbody>().SetMass(0.4f);
    for (const float x : {-0.08f, 0.08f}) {
        GameObject* half = GameObject::Create("Half", &ball->transform());
        half->transform().SetLocalPosition({x, 0, 0});
        half->AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    }
    return ball;
}

// In one step a thrown ball covers kThrowSpeed * kStep. The tests below move the start back by
// fractions of that length to shift where within a step the crossing happens.
constexpr float kThrowSpeed = 30;

// A thin catch zone hears every fast ball that crosses it within a step, whatever the ball's shape
// and wherever within a step the crossing falls.
TEST_F(PhysicsTest, FastBallCrossingAThinTriggerIsHeardOnBothSidesEveryTime) {
    Physics::gravity = Vector3(0);
    for (const bool twoSpheres : {false, true}) {
        for (int phase = 0; phase < 12; ++phase) {
            SCOPED_TRACE(::testing::Message() << (twoSpheres ? "two spheres" : "one sphere") << ", phase " << phase);
            GameObject* zone = Box("Zone", {0, 1, 5}, {2, 2, 0.05f});
            zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
            // Twelve starts, each a twelfth of a step's travel further back: phase 6, for
            // instance, begins half a step behind z = 0. Together they cover a whole step evenly.
            const Vector3 start(0, 1, -kThrowSpeed * kStep * static_cast<float>(phase) / 12.0f);
            GameObject* ball = twoSpheres ? TwoSphereBall(start) : Sphere("Ball", start, 0.12f, 0.4f);
            Record(zone);
            Record(ball);
            Body(ball).SetVelocity({0, 0, kThrowSpeed});
            Step(36);
            EXPECT_GT(ball->transform().position().z, 10);  // crossed, not stopped
            // One Enter and one Exit each, with a Stay between where a step ends inside the zone.
            const char* ballCollider = twoSpheres ? "Half" : "Ball";  // triggers name the collider
            for (const auto& [who, other] : {std::pair{"Zone", ballCollider}, std::pair{"Ball", "Zone"}}) {
                const std::vector<std::string> story = Story(who);
                // Has to stop the test when it fails, since front and back of an empty story are
                // undefined.
                ASSERT_GE(story.size(), 2u) << who;
                EXPECT_EQ(story.front(), std::string("TriggerEnter:") + other);
                EXPECT_EQ(story.back(), std::string("TriggerExit:") + other);
                // With two spheres both halves cross the zone, yet each side is to hear a single
                // Enter and a single Exit for the whole ball.
                EXPECT_EQ(Count(who, "TriggerEnter"), 1) << who;
                EXPECT_EQ(Count(who, "TriggerExit"), 1) << who;
            }
            heard.clear();
            engine::DestroyImmediate(ball);
            engine::DestroyImmediate(zone);
        }
    }
}

// A body of several colliders is swept as a whole: each of them is stopped by a thin wall.
TEST_F(PhysicsTest, FastBallOfTwoSpheresNeverPassesAThinWall) {
    Physics::gravity = Vector3(0);
    GameObject* wall = Box("Wall", {0, 1, 5}, {4, 4, 0.05f});
    Record(wall);
    int passed = 0;
    // The units digit of i picks the phase in tenths of a step, the tens digit the place across
    // the wall: i = 27 starts 0.7 of a step back at -0.5 + 2 * 0.25 = 0.
    for (int i = 0; i < 40; ++i) {
        const float phase = static_cast<float>(i % 10) / 10.0f;
        const float across = -0.5f + 0.25f * static_cast<float>(i / 10);
        GameObject* ball = TwoSphereBall({across, 1, -kThrowSpeed * kStep * phase});
        Body(ball).SetVelocity({0, 0, kThrowSpeed});
        Step(36);
        if (ball->transform().position().z > 5) ++passed;
        engine::DestroyImmediate(ball);
    }
    EXPECT_EQ(passed, 0);
    // The wall stays for all 40 throws and its log is not cleared, so the total also shows that
    // each ball was reported once, not once for each of its spheres.
    EXPECT_EQ(Count("Wall", "CollisionEnter"), 40);
}

// Each detection mode sweeps against what its name says and nothing more.
TEST_F(PhysicsTest, SweptDetectionFollowsTheBodysMode) {
    using Mode = engine::CollisionDetectionMode;
    // Static is a wall without a Rigidbody; the other two get one and differ only in whether it is
    // kinematic.
    enum class Target { Static, Kinematic, Dynamic };
    struct Case {
        const char* name;
        Mode mode;
        Target target;
        bool stops;
    };
    // Discrete does not sweep. Continuous sweeps against static and kinematic colliders but goes
    // through a dynamic one, and ContinuousDynamic stops at that too.
    const Case cases[] = {
        {"discrete, static wall", Mode::Discrete, Target::Static, false},
        {"continuous, static wall", Mode::Continuous, Target::Static, true},
        {"continuous, kinematic wall", Mode::Continuous, Target::Kinematic, true},
        {"continuous, dynamic board", Mode::Continuous, Target::Dynamic, false},
        {"continuous dynamic, dynamic board", Mode::ContinuousDynamic, Target::Dynamic, true},
        {"continuous dynamic, static wall", Mode::ContinuousDynamic, Target::Static, true},
    };
    Physics::gravity = Vector3(0);
    // Starts where the step ends fall 5 and 7 cm clear of either face: only a sweep sees the wall.
    const Vector3 start(0, 1, 4.8f - 11 * kThrowSpeed * kStep);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* wall = Box("Wall", {0, 1, 5}, {4, 4, 0.05f});
        if (c.target != Target::Static) {
            auto& rb = wall->AddComponent<engine::Rigidbody>();
            // Beside the ball's 0.4 this mass hardly gives way, so a dynamic board stays near z =
            // 5 and the check against 5 keeps its meaning.
            rb.SetMass(1000);
            rb.SetIsKinematic(c.target == Target::Kinematic);
        }
        GameObject* ball = Sphere("Ball", start, 0.12f, 0.4f);
        Body(ball).SetCollisionDetectionMode(c.mode);
        Body(ball).SetVelocity({0, 0, kThrowSpeed});
        Step(36);
        // Compares two truths: the ball is on the near side exactly when the case says that it
        // stops.
        EXPECT_EQ(ball->transform().position().z < 5, c.stops);
        engine::DestroyImmediate(ball);
        engine::DestroyImmediate(wall);
    }
    // Without a sweep a thin trigger between two step ends is missed too.
    GameObject* zone = Box("Zone", {0, 1, 5}, {2, 2, 0.05f});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    Record(zone);
    for (const Mode mode : {Mode::Discrete, Mode::Continuous}) {
        GameObject* ball = Sphere("Ball", start, 0.12f, 0.4f);
        Body(ball).SetCollisionDetectionMode(mode);
        Body(ball).SetVelocity({0, 0, kThrowSpeed});
        Step(36);
        // The zone's log runs on through both rounds, so the counts are totals. Discrete has to
        // come first: after a Continuous round its expected 0 would already be 1.
        EXPECT_EQ(Count("Zone", "TriggerEnter"), mode == Mode::Discrete ? 0 : 1);
        engine::DestroyImmediate(ball);
    }
}

}  // namespace
}  // namespace physics_test
