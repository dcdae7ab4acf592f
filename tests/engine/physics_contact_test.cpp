// Contact and trigger callbacks: Enter/Stay/Exit, layers, collision detection off, child
// colliders, destruction, contact data and materials.
#include <functional>
#include <stdexcept>

#include "tests/engine/physics_fixture.h"

namespace physics_test {
namespace {

using engine::Physics;
using engine::RigidbodyConstraints;

TEST_F(PhysicsTest, CapsuleWalkingIntoAnotherGetsOneEnterStaysAndOneExit) {
    Physics::gravity = Vector3(0);
    GameObject* walker = Capsule("Walker", {0, 0, 0});
    // The surfaces are 2 - 2 × 0.35 = 1.3 apart, so at speed 1 they meet after about 94 of the 144
    // steps. That leaves about 50 steps in contact, against the 30 stays asked for.
    GameObject* stander = Capsule("Stander", {2, 0, 0});
    Record(walker);
    Record(stander);
    auto& rb = Body(walker);
    // So heavy a stander hardly gives way, so the walker keeps pressing against it.
    Body(stander).SetMass(1000);
    for (int i = 0; i < 72 * 2; ++i) {  // walks in and keeps pushing
        // The contact takes the walker's speed away, so it is set again before every step to keep
        // the pair together.
        rb.SetVelocity({1, 0, 0});
        Step();
    }
    EXPECT_EQ(Count("Walker", "CollisionEnter"), 1);
    EXPECT_GT(Count("Walker", "CollisionStay"), 30);
    EXPECT_EQ(Count("Walker", "CollisionExit"), 0);
    for (int i = 0; i < 72; ++i) {  // walks away
        rb.SetVelocity({-1, 0, 0});
        // The push may have set the stander moving; stopping it makes sure that the walker alone
        // decides when they part.
        Body(stander).SetVelocity({0, 0, 0});
        Step();
    }
    const std::vector<std::string> expected = {"CollisionEnter:Stander", "CollisionStay:Stander",
                                               "CollisionExit:Stander"};
    // The story holds one stay where the count found more than 30, so it shows the order of events
    // without their repeats.
    EXPECT_EQ(Story("Walker"), expected);
    const std::vector<std::string> mirrored = {"CollisionEnter:Walker", "CollisionStay:Walker", "CollisionExit:Walker"};
    EXPECT_EQ(Story("Stander"), mirrored);
    // Both sides must be told of the same steps, so even the number of stays has to agree.
    EXPECT_EQ(Count("Walker", "CollisionStay"), Count("Stander", "CollisionStay"));
}

TEST_F(PhysicsTest, TriggerSpherePassingACapsuleGetsEnterThenExitAndIsNotStopped) {
    Physics::gravity = Vector3(0);
    // The capsule has no body of its own. The probe's body is enough for the pair to report, and
    // the capsule still hears its side.
    GameObject* capsule = Capsule("Player", {0, 0, 0}, 0.35f, 2.0f, /*withBody=*/false);
    GameObject* probe = Sphere("Probe", {-3, 1, 0}, 0.5f);
    probe->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    Record(capsule);
    Record(probe);
    Body(probe).SetVelocity({6, 0, 0});
    Step(72);
    // From -3 at speed 6 for one second gives 3, so any slowing by the capsule would show in the
    // final position.
    EXPECT_NEAR(probe->transform().position().x, 3, 1e-3f);  // passed straight through
    const std::vector<std::string> probeStory = {"TriggerEnter:Player", "TriggerStay:Player", "TriggerExit:Player"};
    EXPECT_EQ(Story("Probe"), probeStory);
    const std::vector<std::string> playerStory = {"TriggerEnter:Probe", "TriggerStay:Probe", "TriggerExit:Probe"};
    EXPECT_EQ(Story("Player"), playerStory);
}

// Contacts reach the classes that override a contact hook, also through a base of their own,
// and triggers those that override a trigger hook.
TEST_F(PhysicsTest, ContactsAndTriggersReachTheClassesThatOverrideTheirHooks) {
    struct EntersOnly : engine::Component {
        int enters = 0;
        void OnCollisionEnter(const engine::Collision&) override { ++enters; }
    };
    // This class overrides no hook itself and only inherits one, so a check that looked just at
    // the most derived class would miss it.
    struct ThroughABase final : EntersOnly {};
    struct StaysInTriggers final : engine::Component {
        int stays = 0;
        void OnTriggerStay(engine::Collider&) override { ++stays; }
    };
    Physics::gravity = Vector3(0);
    GameObject* player = Capsule("Player", {0, 0, 0}, 0.35f, 2.0f, /*withBody=*/false);
    auto& contacts = player->AddComponent<ThroughABase>();
    auto& triggers = player->AddComponent<StaysInTriggers>();
    GameObject* ball = Sphere("Ball", {-3, 1, 0}, 0.2f);
    Body(ball).SetVelocity({6, 0, 0});
    GameObject* probe = Sphere("Probe", {0, 1, -3}, 0.5f);
    probe->GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
    Body(probe).SetVelocity({0, 0, 6});
    Step(72);
    // The probe overlaps the player in the same run, so a count of one also shows that a trigger
    // is not passed on as a collision.
    EXPECT_EQ(contacts.enters, 1);
    EXPECT_GT(triggers.stays, 0);
}

TEST_F(PhysicsTest, StaticTriggerAndStaticColliderNeverReport) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 4, 4});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    // The two boxes overlap completely from the start, so the silence cannot come from a lack of
    // touch. Neither has a rigid body, and that is what keeps the pair quiet.
    GameObject* wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
    Record(zone);
    Record(wall);
    Step(5);
    EXPECT_TRUE(heard.empty());
}

// Writes when it starts, and every contact after, into one shared log.
class StartRecorder final : public engine::Component {
public:
    // The log is held by reference and belongs to the test, so it must live longer than any
    // callback to this component.
    explicit StartRecorder(std::vector<std::string>& log) : log_(log) {}
    void Start() override { log_.push_back("Start"); }
    void OnCollisionEnter(const engine::Collision&) override { log_.push_back("CollisionEnter"); }
    void OnCollisionStay(const engine::Collision&) override {
        // A run of stays is kept as one entry, so the test can compare whole logs without knowing
        // how many steps the contact lasted.
        if (log_.empty() || log_.back() != "CollisionStay") log_.push_back("CollisionStay");
    }

private:
    std::vector<std::string>& log_;
};

// Adds a component to an object during its first physics step, before the world steps.
class LateJoiner final : public engine::Component {
public:
    GameObject* target = nullptr;
    std::vector<std::string>* log = nullptr;
    void FixedUpdate() override {
        // Until the test sets a target this does nothing, so the joiner itself can start a step
        // earlier.
        if (target == nullptr) return;
        target->AddComponent<StartRecorder>(*log);
        // Cleared so that a single component is added, however many steps follow.
        target = nullptr;
    }
};

// Contacts reach a component only once it has started: one made in the middle of a step hears
// nothing of that step, and its Start comes before anything it hears.
TEST_F(PhysicsTest, AComponentHearsContactsOnlyAfterItsStart) {
    Ground();
    GameObject* crate = Capsule("Crate", {0, 0, 0});
    std::vector<std::string> early, late;
    crate->AddComponent<StartRecorder>(early);  // made before the first frame: starts before its step
    Step(3);
    auto& joiner = crate->AddComponent<LateJoiner>();
    Step();  // the joiner starts, then its FixedUpdate adds a component just before the step
    // The target is set only after the joiner has had a step to start. The new component is then
    // made in the first of the next three steps, at a moment when the crate has long been in
    // contact.
    joiner.target = crate;
    joiner.log = &late;
    Step(3);
    EXPECT_EQ(early, (std::vector<std::string>{"Start", "CollisionEnter", "CollisionStay"}));
    // The pair began before this component existed, so it hears no enter, only that the contact
    // goes on. The Start in front is the point of the test.
    EXPECT_EQ(late, (std::vector<std::string>{"Start", "CollisionStay"}));
}

// A component switched off hears nothing while off, not even how a pair it heard begin ends;
// the other components of its object go on hearing everything.
TEST_F(PhysicsTest, ASwitchedOffComponentHearsNoContactsWhileOff) {
    Ground();
    GameObject* crate = Capsule("Crate", {0, 0, 0});
    Recorder& off = Record(crate);
    std::vector<Heard> always;
    // A second recorder on the same object writes to its own log and stays on throughout, as the
    // measure of what really happened.
    crate->AddComponent<Recorder>(always);
    Step(10);
    ASSERT_EQ(Count("Crate", "CollisionEnter"), 1);
    off.SetEnabled(false);
    // Cleared so that anything found later was heard while the recorder was off.
    heard.clear();
    Body(crate).SetPosition({0, 3, 0});  // lifted off: the pair ends
    Step(3);
    // A fall from height 3 takes about 0.78 seconds, or 56 steps, so the crate is down again well
    // before these end.
    Step(72);  // and lands again
    EXPECT_TRUE(heard.empty());
    off.SetEnabled(true);
    Step(2);
    // Switched on in the middle of a contact, the recorder gets the stay but no belated enter for
    // the landing it missed.
    EXPECT_EQ(Story("Crate"), std::vector<std::string>{"CollisionStay:Ground"});
    int enters = 0, exits = 0;
    for (const Heard& h : always) {
        enters += h.what == "CollisionEnter";
        exits += h.what == "CollisionExit";
    }
    // The first landing and the one after the lift make two enters, with the lift as the single
    // exit between them.
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 1);
}

TEST_F(PhysicsTest, IgnoredLayersNeverCollideUntilTheLayerChanges) {
    Physics::gravity = Vector3(0);
    GameObject* wall = Box("Wall", {0, 1, 5}, {4, 4, 0.5f});
    wall->layer = 9;
    GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.2f);
    ball->layer = 8;
    Record(wall);
    Record(ball);
    Physics::IgnoreLayerCollision(8, 9);
    // The pair was set as 8 and 9 and is asked for as 9 and 8: the order of the layers must not
    // matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Body(ball).SetVelocity({0, 0, 5});
    Step(72 * 2);
    // Two seconds at speed 5 lead to z = 10, far beyond the wall at 5, so nothing slowed the ball
    // either.
    EXPECT_GT(ball->transform().position().z, 9.9f);  // straight through
    EXPECT_TRUE(heard.empty());

    // Moved to a layer that collides: it bounces off from the next step on.
    ball->layer = 3;
    Body(ball).SetVelocity({0, 0, -5});
    Step(72 * 2);
    // The ball comes back from z = 10 and would be at 0 if the wall still let it through. It
    // touches the far face when its centre is at 5 + 0.25 + 0.2 = 5.45, so it must stay beyond
    // 5.2.
    EXPECT_GT(ball->transform().position().z, 5.2f);
    EXPECT_EQ(Count("Ball", "CollisionEnter"), 1);
    EXPECT_EQ(Count("Wall", "CollisionEnter"), 1);
}

// Contacts go by each collider's own layer, as rays do, not by the layer of the body it is on.
TEST_F(PhysicsTest, AColliderOnItsOwnLayerCollidesByThatLayerLikeRaysSeeIt) {
    Physics::gravity = Vector3(0);
    Physics::IgnoreLayerCollision(8, 9);
    struct Case {
        const char* name;
        int bodyLayer;
        int shellLayer;
        bool passes;
    };
    const Case cases[] = {
        {"shell on an ignored layer, body on a colliding one", 0, 8, true},
        {"shell on a colliding layer, body on an ignored one", 8, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* wall = Box("Wall", {0, 1, 5}, {4, 4, 0.05f});
        wall->layer = 9;
        GameObject* ball = GameObject::Create("Ball");
        ball->transform().SetPosition({0, 1, 0});
        ball->layer = c.bodyLayer;
        auto& rb = ball->AddComponent<engine::Rigidbody>();
        // The body's object has no collider; the only one is on this child. The two layers can
        // therefore differ, and the cases show which of them counts.
        GameObject* shell = GameObject::Create("Shell", &ball->transform());
        shell->layer = c.shellLayer;
        shell->AddComponent<engine::SphereCollider>().SetRadius(0.2f);
        Record(ball);
        rb.SetVelocity({0, 0, 5});
        Step(72 * 2);
        // An unhindered ball ends at z = 10 and a stopped one in front of the wall at 5, so the
        // middle of the wall separates the two outcomes.
        EXPECT_EQ(ball->transform().position().z > 5, c.passes);
        EXPECT_EQ(Count("Ball", "CollisionEnter"), c.passes ? 0 : 1);
        // A ray masked to the shell's layer sees the shell.
        EXPECT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 20, 1u << c.shellLayer).has_value());
        // The next case uses the same names, so old entries would be counted again.
        heard.clear();
        engine::DestroyImmediate(ball);
        engine::DestroyImmediate(wall);
    }
}

// A body's colliders on several layers: a thrown ball passes the hand on a layer it ignores and
// stops at the chest behind it.
TEST_F(PhysicsTest, BallPassesAHandOnAnIgnoredLayerAndStopsAtTheChestOfTheSameBody) {
    Physics::gravity = Vector3(0);
    Physics::IgnoreLayerCollision(8, 9);
    GameObject* player = Capsule("Player", {5, 0, 0});
    // A kinematic player is not pushed back by the ball, so the place where the ball stops can be
    // worked out exactly.
    Body(player).SetIsKinematic(true);
    GameObject* hand = GameObject::Create("Hand", &player->transform());
    // In the world the hand is at (4.2, 1.2, 0), right in the ball's path and ahead of the chest.
    // If it blocked the ball, that would stop at 4.2 - 0.15 - 0.12 = 3.93 instead of 4.53.
    hand->transform().SetLocalPosition({-0.8f, 1.2f, 0});
    hand->layer = 8;
    hand->AddComponent<engine::SphereCollider>().SetRadius(0.15f);
    GameObject* ball = Sphere("Ball", {0, 1.2f, 0}, 0.12f, 0.4f);
    ball->layer = 9;
    Recorder& onBall = Record(ball);
    Body(ball).SetVelocity({4, 0, 0});
    float reached = 0;
    for (int i = 0; i < 72 * 2; ++i) {
        Step();
        // The furthest point is kept because the ball may drift back after it touches the chest.
        reached = std::max(reached, ball->transform().position().x);
    }
    EXPECT_NEAR(reached, 5 - 0.35f - 0.12f, 0.03f);  // at the chest, well behind the hand
    ASSERT_FALSE(onBall.collisions.empty());
    for (const engine::Collision& c : onBall.collisions) {
        // Hand and chest belong to one body, so only the collider's own object tells which of them
        // was touched.
        for (const engine::ContactPoint& p : c.contacts) EXPECT_EQ(p.otherCollider->gameObject().name, "Player");
    }
}

TEST_F(PhysicsTest, IgnoringLayersMidContactEndsThePair) {
    Ground();
    GameObject* crate = Capsule("Crate", {0, 0, 0});
    crate->layer = 4;
    Record(crate);
    Step(10);
    // The contact must exist before it is broken, or the exit asked for below could not come
    // about.
    ASSERT_EQ(Count("Crate", "CollisionEnter"), 1);
    Physics::IgnoreLayerCollision(0, 4);
    Step(2);
    EXPECT_EQ(Count("Crate", "CollisionExit"), 1);
    Step(40);
    // The 42 steps since the layers were ignored give a free fall of about 1.7, so -0.5 is passed
    // with room to spare.
    EXPECT_LT(crate->transform().position().y, -0.5f);  // falls through the ground now
}

TEST_F(PhysicsTest, WithoutCollisionDetectionABodyPassesThroughAndReportsNothing) {
    Physics::gravity = Vector3(0);
    GameObject* wall = Box("Wall", {0, 1, 5}, {4, 4, 0.5f});
    GameObject* zone = Box("Zone", {0, 1, 8}, {4, 4, 1});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.2f);
    Record(wall);
    Record(zone);
    Record(ball);
    // The ball's path leads through a solid wall and a trigger zone, so the one switch is tested
    // against both kinds of report.
    Body(ball).SetDetectCollisions(false);
    Body(ball).SetVelocity({0, 0, 5});
    Step(72 * 2);
    EXPECT_GT(ball->transform().position().z, 9.9f);
    EXPECT_TRUE(heard.empty());
    // The ray covers z from 20 down to 10. The ball at about 10 has its near side at 10.2, within
    // reach, while the wall and the zone lie too far away to be hit instead.
    EXPECT_FALSE(Physics::Raycast({0, 1, 20}, {0, 0, -1}, 10.0f).has_value());  // rays miss it too
}

TEST_F(PhysicsTest, ColliderOnAChildReportsContactsOnTheBodysObject) {
    Ground();
    GameObject* player = GameObject::Create("Player");
    player->transform().SetPosition({0, 0.5f, 0});
    auto& rb = player->AddComponent<engine::Rigidbody>();
    rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
    GameObject* model = GameObject::Create("Model", &player->transform());
    auto& capsule = model->AddComponent<engine::CapsuleCollider>();
    // The centre is raised by 1 to put the bottom of the capsule at the object's origin, so a
    // resting player has y = 0.
    capsule.SetCenter({0, 1, 0});
    Recorder& onBody = Record(player);
    // The child is recorded too, to show that the object holding the collider hears nothing: the
    // report goes to the object with the body.
    Record(model);
    GameObject* ground = engine::Find("Ground");
    Recorder& onGround = Record(ground);
    Step(72);
    EXPECT_EQ(capsule.attachedRigidbody(), &rb);
    EXPECT_NEAR(player->transform().position().y, 0, 0.02f);  // the capsule's bottom rests on the ground
    EXPECT_EQ(Count("Player", "CollisionEnter"), 1);
    EXPECT_EQ(Count("Model", "CollisionEnter"), 0);
    ASSERT_FALSE(onBody.collisions.empty());
    const engine::Collision& first = onBody.collisions.front();
    ASSERT_FALSE(first.contacts.empty());
    // The contact still names the child's collider, although it is the parent that hears of it.
    EXPECT_EQ(first.contacts[0].thisCollider, &capsule);
    // The ground has no body, so a receiver must be ready for a null here.
    EXPECT_EQ(first.rigidbody, nullptr);
    ASSERT_FALSE(onGround.collisions.empty());
    EXPECT_EQ(onGround.collisions.front().rigidbody, &rb);
    // Seen from the ground, the object is the one with the body, while the collider is the capsule
    // on its child.
    EXPECT_EQ(onGround.collisions.front().gameObject, player);
    EXPECT_EQ(onGround.collisions.front().collider, &capsule);
}

TEST_F(PhysicsTest, DestroyingAnObjectMidContactGivesExitAndNothingToTheDead) {
    Ground();
    GameObject* crate = Capsule("Crate", {0, 0, 0});
    Record(crate);
    Record(engine::Find("Ground"));
    Step(10);
    ASSERT_EQ(Count("Ground", "CollisionEnter"), 1);
    // This destruction waits for the end of the frame, so the crate still takes part in the next
    // step, unlike with DestroyImmediate.
    engine::Destroy(crate);
    Step();  // destroyed at the end of this frame
    // The last step may still add stays on both sides, so everything but the final entry is
    // dropped. The log has at least the enter asserted above, so end() - 1 is valid.
    heard.erase(heard.begin(), heard.end() - 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].who, "Ground");
    EXPECT_EQ(heard[0].what, "CollisionExit");
    // The exit can still give the crate's name while the crate is being destroyed.
    EXPECT_EQ(heard[0].other, "Crate");
    heard.clear();
    Step(5);
    EXPECT_TRUE(heard.empty());
}

TEST_F(PhysicsTest, DisablingAColliderMidContactGivesExitToBothSides) {
    Physics::gravity = Vector3(0);
    GameObject* zone = Box("Zone", {0, 1, 0}, {4, 4, 4});
    zone->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    GameObject* ball = Sphere("Ball", {0, 1, 0}, 0.2f);
    Record(zone);
    Record(ball);
    Step(3);
    ASSERT_EQ(Count("Ball", "TriggerEnter"), 1);
    zone->GetComponent<engine::BoxCollider>()->SetEnabled(false);
    // There is no step between the switch and this check: outside a step's callbacks the exit is
    // delivered at once, to both sides.
    EXPECT_EQ(Count("Ball", "TriggerExit"), 1);
    EXPECT_EQ(Count("Zone", "TriggerExit"), 1);
    Step(3);
    // Later steps must not report the same end a second time.
    EXPECT_EQ(Count("Ball", "TriggerExit"), 1);
    zone->GetComponent<engine::BoxCollider>()->SetEnabled(true);
    Step(1);
    // The ball has not moved, but the pair ended when the zone was switched off, so the overlap
    // counts as a new one.
    EXPECT_EQ(Count("Ball", "TriggerEnter"), 2);
}

// A component that destroys the other side of the first contact it hears of.
class Crusher final : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& c) override { engine::DestroyImmediate(c.gameObject); }
};

TEST_F(PhysicsTest, ObjectDestroyedByAnotherCallbackHearsNothingMore) {
    Physics::gravity = Vector3(0);
    GameObject* a = Sphere("A", {0, 0, 0}, 0.5f);
    // With radii of 0.5 and centres 0.9 apart the spheres overlap by 0.1, so the contact comes in
    // the very first step.
    GameObject* b = Sphere("B", {0.9f, 0, 0}, 0.5f);
    a->AddComponent<Crusher>();
    Record(a);
    Record(b);
    Step();
    EXPECT_EQ(engine::Find("B"), nullptr);
    // B dies while the callbacks of the step are still being handed out, so it must get neither
    // its own enter nor an exit.
    for (const Heard& h : heard) EXPECT_NE(h.who, "B") << h.what;
    EXPECT_EQ(Count("A", "CollisionExit"), 1);
    // A's other components hear the pair begin before they hear it end.
    const std::vector<std::string> story = {"CollisionEnter:B", "CollisionExit:B"};
    EXPECT_EQ(Story("A"), story);
    Step(3);
    // The exit was already given at the destruction, so more steps must not add another.
    EXPECT_EQ(Count("A", "CollisionExit"), 1);
}

class SelfDestroyer final : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision&) override { engine::DestroyImmediate(&gameObject()); }
};

// Removes one of the colliders of the body it touches, as a callback may.
class ColliderRemover final : public engine::Component {
public:
    engine::Collider* target = nullptr;
    void OnCollisionEnter(const engine::Collision&) override {
        if (target) engine::DestroyImmediate(target);
        // The pointer is cleared because the collider it named is gone; a later contact would
        // otherwise destroy it again.
        target = nullptr;
    }
};

TEST_F(PhysicsTest, ContactsHeardAfterACallbackRemovedOneOfTheCollidersNeverNameIt) {
    GameObject* ground = Ground();
    auto& remover = ground->AddComponent<ColliderRemover>();
    GameObject* player = Capsule("Player", {0, 0, 0});
    GameObject* foot = GameObject::Create("Foot", &player->transform());
    // The bottom of the foot is at 0.1 - 0.1 = 0, level with that of the capsule, so both
    // colliders of the player can touch the ground in the same step.
    foot->transform().SetLocalPosition({0.3f, 0.1f, 0});
    auto& footCollider = foot->AddComponent<engine::SphereCollider>();
    footCollider.SetRadius(0.1f);
    remover.target = &footCollider;
    Recorder& onPlayer = Record(player);
    Step(10);
    ASSERT_FALSE(onPlayer.collisions.empty());
    const engine::Collider* capsule = player->GetComponent<engine::CapsuleCollider>();
    for (const engine::Collision& c : onPlayer.collisions) {
        // Even the contacts of the step in which the foot was removed must leave it out, since a
        // receiver following that pointer would reach a destroyed collider.
        for (const engine::ContactPoint& p : c.contacts) EXPECT_EQ(p.thisCollider, capsule);
    }
}

TEST_F(PhysicsTest, ObjectDestroyingItselfInEnterStillLeavesTheOtherEnterThenExit) {
    Physics::gravity = Vector3(0);
    GameObject* a = Sphere("A", {0, 0, 0}, 0.5f);
    GameObject* b = Sphere("B", {0.9f, 0, 0}, 0.5f);
    a->AddComponent<SelfDestroyer>();
    Record(b);
    Step(3);
    EXPECT_EQ(engine::Find("A"), nullptr);
    const std::vector<std::string> story = {"CollisionEnter:A", "CollisionExit:A"};
    // A is destroyed while the event is being delivered, yet B must hear a full pair: an exit
    // without an enter would confuse a component that keeps count of its contacts.
    EXPECT_EQ(Story("B"), story);
}

// Runs a change on the other side of the first contact it hears of.
class Changer final : public engine::Component {
public:
    std::function<void(GameObject&)> change;
    void OnCollisionEnter(const engine::Collision& c) override {
        if (change) change(*c.gameObject);
        // Cleared after its first use, since some changes make the pair begin again and would then
        // be applied a second time.
        change = nullptr;
    }
};

// What a callback changes in the world takes effect once the step's callbacks are done: the
// event under way still reaches the other side, which then hears how the pair ends.
TEST_F(PhysicsTest, ChangesMadeInACallbackApplyAfterTheOtherSideHasHeardTheEvent) {
    using Change = std::function<void(GameObject&)>;
    struct Case {
        const char* name;
        Change change;
        // What the changed object hears over the whole case, with repeated stays folded into one.
        std::vector<std::string> otherStory;
    };
    const Case cases[] = {
        {"collider switched off",
         [](GameObject& b) { b.GetComponent<engine::SphereCollider>()->SetEnabled(false); },
         {"CollisionEnter:A", "CollisionExit:A"}},
        // Its collider stays, now a static one: the pair begins again at the next step.
        {"body switched off",
         [](GameObject& b) { Body(&b).SetEnabled(false); },
         {"CollisionEnter:A", "CollisionExit:A", "CollisionEnter:A", "CollisionStay:A"}},
        {"collider made a trigger",
         [](GameObject& b) { b.GetComponent<engine::SphereCollider>()->SetIsTrigger(true); },
         {"CollisionEnter:A", "CollisionExit:A", "TriggerEnter:A", "TriggerStay:A"}},
        {"collisions turned off",
         [](GameObject& b) { Body(&b).SetDetectCollisions(false); },
         {"CollisionEnter:A", "CollisionExit:A"}},
        {"made kinematic",
         [](GameObject& b) { Body(&b).SetIsKinematic(true); },
         {"CollisionEnter:A", "CollisionStay:A"}},
        // A body of its own under the other still touches it.
        {"moved under the other",
         [](GameObject& b) { b.transform().SetParent(&engine::Find("A")->transform()); },
         {"CollisionEnter:A", "CollisionStay:A"}},
    };
    Physics::gravity = Vector3(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* a = Sphere("A", {0, 0, 0}, 0.5f);
        // An overlap of only 0.01 makes them touch at the first step while leaving little depth to
        // push them apart.
        GameObject* b = Sphere("B", {0.99f, 0, 0}, 0.5f);
        a->AddComponent<Changer>().change = c.change;
        Record(a);
        Record(b);
        // The longest story has four entries, an enter, an exit, an enter and a stay, and four
        // steps are enough for it.
        Step(4);
        EXPECT_EQ(Story("B"), c.otherStory);
        // What A hears afterwards differs from case to case, so only the start is fixed: the enter
        // must come first, although A's own component made the change.
        EXPECT_EQ(Story("A").front(), "CollisionEnter:B");
        EXPECT_TRUE(Errors().empty());
        // B goes first because one case has made it a child of A, and destroying A could then take
        // B with it and leave this pointer without an object.
        engine::DestroyImmediate(b);
        engine::DestroyImmediate(a);
        heard.clear();
    }
}

class Thrower final : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision&) override { throw std::runtime_error("boom"); }
};

TEST_F(PhysicsTest, ACallbackThatThrowsIsLoggedAndOthersStillRun) {
    Ground();
    GameObject* ball = Sphere("Ball", {0, 0.5f, 0}, 0.5f);
    // Added before the recorder, so the exception comes from a component that is there ahead of
    // the one that must still hear the event.
    ball->AddComponent<Thrower>();
    Record(ball);
    Step(3);
    EXPECT_EQ(Count("Ball", "CollisionEnter"), 1);
    // The throw happens once, in the enter, so a single error is expected even though the contact
    // lasts for more steps.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("OnCollisionEnter"), std::string::npos);
}

TEST_F(PhysicsTest, CollisionCarriesImpactVelocityNormalPointAndImpulse) {
    Ground();
    GameObject* ball = Sphere("Ball", {0, 2, 0}, 0.12f, 0.4f);
    Recorder& rec = Record(ball);
    Step(72);
    ASSERT_EQ(Count("Ball", "CollisionEnter"), 1);
    const engine::Collision& hit = rec.collisions.front();
    // Falling 1.88 from rest gives a speed of about 6.07. One step of gravity is worth about 0.14,
    // so the tolerance of 0.2 covers the choice of step in which the ball lands.
    const float impact = std::sqrt(2 * 9.81f * (2 - 0.12f));
    EXPECT_NEAR(hit.relativeVelocity.y, impact, 0.2f);  // the ground comes up at the ball
    ASSERT_FALSE(hit.contacts.empty());
    // For the ball the normal points up, out of the ground and towards the receiver.
    EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);
    EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.02f);
    EXPECT_EQ(hit.gameObject, engine::Find("Ground"));
    // At rest the ground carries the ball's weight: impulse per step = m g dt.
    const engine::Collision& resting = rec.collisions.back();
    // The fall takes about 45 of the 72 steps, so the last record is from a ball at rest. The
    // expected value is 0.4 × 9.81 / 72, about 0.055.
    EXPECT_NEAR(resting.impulse.y, 0.4f * 9.81f * kStep, 0.01f);
}

TEST_F(PhysicsTest, BouncinessAndFrictionFollowTheMaterialSwappedAtRunTime) {
    Ground();
    GameObject* ball = Sphere("Ball", {0, 2, 0}, 0.12f, 0.4f);
    auto& collider = *ball->GetComponent<engine::SphereCollider>();
    engine::PhysicMaterial rubber;
    rubber.bounciness = 1;
    // Taking the larger value lets the ball's bounciness count in full, whatever the ground's own
    // is.
    rubber.bounceCombine = engine::PhysicMaterialCombine::Maximum;
    collider.SetMaterial(rubber);
    // The highest the ball gets after it first touched down.
    auto peakAfterLanding = [&] {
        float peak = 0;
        bool landed = false;
        for (int i = 0; i < 72 * 2; ++i) {
            Step();
            const float y = ball->transform().position().y;
            // The centre of a ball at rest is at 0.12, so 0.2 counts as down. Heights before that
            // are left out, or the starting height of 2 would be the peak.
            landed = landed || y < 0.2f;
            if (landed) peak = std::max(peak, y);
        }
        return peak;
    };
    EXPECT_GT(peakAfterLanding(), 1.6f);  // back up near where it fell from

    engine::PhysicMaterial clay;
    clay.bounciness = 0;
    collider.SetMaterial(clay);
    Body(ball).SetPosition({0, 2, 0});
    // The position alone is not enough: speed left from bouncing would change the next fall.
    Body(ball).SetVelocity({0, 0, 0});
    // Landing is counted from below 0.2, so a peak under 0.2 means that the ball did not rise past
    // that height again.
    EXPECT_LT(peakAfterLanding(), 0.2f);

    // A sliding crate: no friction keeps its speed, full friction stops it.
    struct Case {
        float friction;
        bool keepsSliding;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(c.friction);
        GameObject* crate = GameObject::Create("Crate");
        crate->transform().SetPosition({5, 0.5f, 0});
        auto& box = crate->AddComponent<engine::BoxCollider>();
        engine::PhysicMaterial m;
        m.dynamicFriction = m.staticFriction = c.friction;
        // The combine mode makes the crate's value decide against the ground's: the smaller of the
        // two when it is 0, the larger when it is 1.
        m.frictionCombine =
            c.friction == 0 ? engine::PhysicMaterialCombine::Minimum : engine::PhysicMaterialCombine::Maximum;
        box.SetMaterial(m);
        auto& rb = crate->AddComponent<engine::Rigidbody>();
        // Without rotation the crate can only slide, so tipping over cannot stand in for friction.
        rb.SetConstraints(RigidbodyConstraints::FreezeRotation);
        Step(5);
        rb.SetVelocity({3, 0, 0});
        // Friction of 1 slows the crate by up to 9.81 per second each second, so a speed of 3 is
        // gone after about 0.31 seconds, or 22 steps.
        Step(72);
        if (c.keepsSliding) {
            EXPECT_NEAR(rb.velocity().x, 3, 0.01f);
        } else {
            EXPECT_NEAR(rb.velocity().x, 0, 0.01f);
        }
        engine::DestroyImmediate(crate);
    }
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Capsules rest where their surfaces meet, whatever way they lie and on whatever they lie.
TEST_F(PhysicsTest, CapsulesRestOnBoxesAndOnEachOtherAtTheirSurfaces) {
    struct Case {
        const char* name;
        engine::CapsuleAxis axis;
        Vector3 boxSize;
        // Half the height, 1.0, when upright and the radius, 0.35, when lying down.
        float restingCenterY;  // above the box top
    };
    const Case cases[] = {
        {"upright", engine::CapsuleAxis::Y, {10, 1, 10}, 1.0f},
        {"along x", engine::CapsuleAxis::X, {10, 1, 10}, 0.35f},
        {"along z", engine::CapsuleAxis::Z, {10, 1, 10}, 0.35f},
        {"upright on a narrow beam", engine::CapsuleAxis::Y, {0.2f, 1, 0.2f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A centre at -0.5 and a height of 1 put the top of the box at y = 0, so the capsule's
        // height can be compared directly.
        GameObject* box = Box("Box", {0, -0.5f, 0}, c.boxSize);
        GameObject* go = GameObject::Create("Capsule");
        go->transform().SetPosition({0, c.restingCenterY + 0.3f, 0});
        auto& capsule = go->AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.35f);
        capsule.SetHeight(2.0f);
        capsule.SetAxis(c.axis);
        go->AddComponent<engine::Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
        Step(72 * 2);
        EXPECT_NEAR(go->transform().position().y, c.restingCenterY, 0.01f);
        // The beam is 0.2 wide under a capsule 0.7 wide, so only the rounded tip is supported; a
        // contact pushing even slightly sideways would make the capsule slip off.
        EXPECT_NEAR(go->transform().position().x, 0, 1e-3f);
        engine::DestroyImmediate(go);
        engine::DestroyImmediate(box);
    }

    // Crossed logs: the upper rests two radii above the lower.
    Ground();
    auto log = [&](const char* name, float y, engine::CapsuleAxis axis) {
        GameObject* go = Log(name, {0, y, 0}, axis, 0.3f, 3.0f);
        // Round surfaces meet at a point here, so sideways movement is frozen too. The test is
        // about height, not about whether the upper log keeps its balance.
        Body(go).SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionX |
                                RigidbodyConstraints::FreezePositionZ);
        return go;
    };
    GameObject* lower = log("Lower", 0.3f, engine::CapsuleAxis::X);
    // It starts 0.3 above its resting height of 0.3 + 0.3 + 0.3 = 0.9 and has to drop onto the
    // other log.
    GameObject* upper = log("Upper", 1.2f, engine::CapsuleAxis::Z);
    Step(72 * 2);
    EXPECT_NEAR(lower->transform().position().y, 0.3f, 0.01f);
    EXPECT_NEAR(upper->transform().position().y, 0.9f, 0.015f);
}

TEST_F(PhysicsTest, FreeCapsuleDroppedFlatComesToRestFlat) {
    Ground();
    GameObject* go = Log("Tackled", {0, 0.6f, 0}, engine::CapsuleAxis::X, 0.35f, 2.0f);
    auto& rb = Body(go);
    rb.SetMass(90);
    Step(72 * 3);
    EXPECT_NEAR(go->transform().position().y, 0.35f, 0.01f);
    // Rolling about its own length leaves this axis unchanged, so only standing up on an end or
    // turning aside counts against the capsule.
    EXPECT_LT(engine::math::Angle(go->transform().right(), engine::math::kRight), 1.0f);
    EXPECT_LT(glm::length(rb.velocity()), 0.01f);
}

TEST_F(PhysicsTest, BallBouncesOffTheSideOfAPlayer) {
    Physics::gravity = Vector3(0);
    GameObject* player = Capsule("Player", {0, 0, 0});
    Body(player).SetIsKinematic(true);
    GameObject* ball = Sphere("Ball", {-3, 1.2f, 0}, 0.12f, 0.4f);
    engine::PhysicMaterial bouncy;
    bouncy.bounciness = 1;
    bouncy.bounceCombine = engine::PhysicMaterialCombine::Maximum;
    ball->GetComponent<engine::SphereCollider>()->SetMaterial(bouncy);
    Body(ball).SetVelocity({5, 0, 0});
    float closest = 10;
    for (int i = 0; i < 72; ++i) {
        Step();
        // The ball comes from the negative side, so -x is its distance from the player's axis.
        // Starting from 10 lets the first step set the value.
        closest = std::min(closest, -ball->transform().position().x);
    }
    EXPECT_NEAR(closest, 0.35f + 0.12f, 0.03f);  // turned back at the surfaces' touch
    // With full bounciness against a body that does not give way, the ball returns at the speed it
    // came with.
    EXPECT_NEAR(Body(ball).velocity().x, -5, 0.3f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// What a catch does in the contact callback: the ball stops being simulated and rides along.
class Catcher final : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& c) override {
        engine::Rigidbody* ball = c.rigidbody;
        // Other things without a body give a null here, and after the first catch further contacts
        // are ignored.
        if (ball == nullptr || caught) return;
        caught = true;
        // The ball is placed before it gets its parent, and at(0) would throw instead of reading
        // past the end if there were no contact point.
        ball->transform().SetPosition(c.contacts.at(0).point);
        ball->SetIsKinematic(true);
        ball->SetDetectCollisions(false);
        // The parent comes last, and passing true keeps the world position just set, so the ball
        // stays at the point of touch.
        ball->transform().SetParent(&transform(), true);
    }
    bool caught = false;
};

TEST_F(PhysicsTest, BallCaughtInTheContactCallbackRidesWithTheCatcher) {
    Physics::gravity = Vector3(0);
    GameObject* player = Capsule("Player", {0, 0, 0});
    auto& catcher = player->AddComponent<Catcher>();
    Record(player);
    GameObject* ball = Sphere("Ball", {-3, 1.2f, 0}, 0.12f, 0.4f);
    Record(ball);
    Body(ball).SetVelocity({26, 0, 0});
    // The ball has 3 - 0.35 - 0.12 = 2.53 to go at speed 26 and arrives after about 7 steps. It
    // covers 0.36 in a step, more than its own width.
    Step(20);
    ASSERT_TRUE(catcher.caught);
    const Vector3 held = ball->transform().position() - player->transform().position();
    EXPECT_NEAR(held.x, -0.35f, 0.05f);  // at the front of the capsule, where it touched
    Body(player).SetVelocity({0, 0, 3});
    Step(72);
    EXPECT_NEAR(player->transform().position().z, 3, 0.05f);
    const Vector3 still = ball->transform().position() - player->transform().position();
    // The offset is compared instead of the position: a ball lagging a step behind the player
    // would be off by 3 / 72, about 0.04.
    EXPECT_LT(glm::length(still - held), 1e-4f);
    EXPECT_EQ(Count("Player", "CollisionEnter"), 1);
    // Turning the ball's collisions off ends the pair once on each side, and riding at the
    // player's surface for a second starts no new one.
    EXPECT_EQ(Count("Player", "CollisionExit"), 1);
    EXPECT_EQ(Count("Ball", "CollisionExit"), 1);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace physics_test
