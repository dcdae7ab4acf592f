// Cost of one physics step in the two shapes a match takes, through the engine and, for comparison,
// the same scene stepped by Bullet alone in the same run:
//   Scrum: 22 players (capsules on their models, upright bodies) line up facing each other and run
//     into one another, a ball in flight bounces on the field, a stadium of 50 static boxes.
//     Target: at most 25 µs per step on one core.
//   TypicalPlay: the linemen engaged at the line, receivers running their routes with defenders in
//     coverage a step behind, the quarterback dropping back, a pass in the air every two seconds.
//     Target: at most 15 µs per step on one core.
// Players stand as the field holds them: height locked a little above the turf, discrete contacts.
// The "Grounded" runs stand them on the turf under gravity instead, every foot a contact, as a pile
// of tackled players would.
// Every player counts his contacts, so the callbacks are part of the engine's cost; the Bullet runs
// read the same contacts from its manifolds. "allocs/step" counts heap allocations per step once
// the scene is running. Queries: what the AI and the hands ask of a typical play, per call.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {
long long gAllocations = 0;
}  // namespace

// Counts every allocation of the program; memory itself comes from malloc as usual.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::GameObject;
using engine::Vector3;

constexpr float kStep = 1.0f / 72.0f;
constexpr int kPlayers = 22;
constexpr float kPlayerRadius = 0.35f;
constexpr float kPlayerHeight = 2.0f;
constexpr float kBallRadius = 0.12f;
constexpr float kBallMass = 0.4f;

struct Box {
    Vector3 center;
    Vector3 size;
};

// The field, its walls and 45 stand tiers along both sides and behind the end zones.
std::vector<Box> Stadium() {
    std::vector<Box> boxes = {
        {{0, -0.5f, 50}, {70, 1, 140}}, {{-35, 5, 50}, {1, 10, 140}}, {{35, 5, 50}, {1, 10, 140}},
        {{0, 5, -20}, {70, 10, 1}},     {{0, 5, 120}, {70, 10, 1}},
    };
    for (int i = 0; i < 45; ++i) {
        const int side = i % 3;
        const float along = -10.0f + 130.0f * static_cast<float>(i / 3) / 15.0f;
        const float tier = static_cast<float>(i % 5);
        if (side == 2)
            boxes.push_back(
                {{-20.0f + 40.0f * static_cast<float>(i % 2), 1 + tier, along < 50 ? -15.0f : 115.0f}, {8, 2, 4}});
        else
            boxes.push_back({{side == 0 ? -30.0f - tier : 30.0f + tier, 1 + tier, along}, {3, 2, 8}});
    }
    return boxes;
}

// Where the players' feet are and how they run, the same for the engine and for Bullet.
class Play {
public:
    virtual ~Play() = default;
    virtual Vector3 Start(int player) const = 0;
    // The velocity a player wants this step, from where he and the others are.
    virtual Vector3 Velocity(int player, long long step, const std::array<Vector3, kPlayers>& feet) const = 0;
    virtual long long ResetEvery() const = 0;
    virtual Vector3 BallStart() const = 0;
    virtual Vector3 BallThrow() const = 0;
};

// Two lines running at each other, weaving a little: the lines meet and push.
class Scrum final : public Play {
public:
    Vector3 Start(int i) const override {
        return {-10.0f + 2.0f * static_cast<float>(i % 11), 0, i < 11 ? 48.5f : 51.5f};
    }
    Vector3 Velocity(int i, long long step, const std::array<Vector3, kPlayers>&) const override {
        const float toward = i < 11 ? 1.0f : -1.0f;
        const float weave = std::sin(static_cast<float>(step + i * 7) * 0.05f);
        return {weave, 0, 4.0f * toward};
    }
    long long ResetEvery() const override { return 720; }
    Vector3 BallStart() const override { return {0, 1.5f, 45}; }
    Vector3 BallThrow() const override { return {0.5f, 6, 26}; }
};

// Offense 0..10 (0..4 the line, 5..9 receivers, 10 the quarterback), defense 11..21 (11..14 the
// line, 15..19 covering receivers 5..9, 20..21 deep).
class TypicalPlay final : public Play {
public:
    Vector3 Start(int i) const override {
        if (i < 5) return {-2.4f + 1.2f * static_cast<float>(i), 0, 49.4f};
        if (i < 10) return {-20.0f + 8.0f * static_cast<float>(i - 5) + (i >= 7 ? 8.0f : 0.0f), 0, 49.0f};
        if (i == 10) return {0, 0, 45};
        if (i < 15) return {-1.8f + 1.2f * static_cast<float>(i - 11), 0, 50.6f};
        if (i < 20) return Start(i - 10) + Vector3(0.5f, 0, 5);
        return {i == 20 ? -10.0f : 10.0f, 0, 65};
    }
    Vector3 Velocity(int i, long long step, const std::array<Vector3, kPlayers>& feet) const override {
        const float t = static_cast<float>(step) * kStep;
        if (i < 5) return {0, 0, 1.0f};  // blocking: leaning into the rusher
        if (i < 15 && i >= 11) return {0.3f * std::sin(t * 3 + static_cast<float>(i)), 0, -1.2f};  // rushing
        if (i == 10) return t < 1.2f ? Vector3(0, 0, -4.0f) : Vector3(0.5f * std::sin(t * 2), 0, 0);
        if (i < 10) {  // stem, then break in or out
            if (t < 1.5f) return {0, 0, 7.5f};
            const float out = (i % 2 == 0) ? 1.0f : -1.0f;
            return Vector3(5.3f * out, 0, 5.3f);
        }
        if (i < 20) {  // a step behind his receiver
            const Vector3 to =
                feet[static_cast<size_t>(i - 10)] + Vector3(0.4f, 0, 1.0f) - feet[static_cast<size_t>(i)];
            const float d = glm::length(to);
            return d > 1e-3f ? to * std::min(7.5f, d * 3) / d : Vector3(0);
        }
        return {0, 0, t < 2 ? -1.5f : 0.0f};  // deep safeties backpedal
    }
    long long ResetEvery() const override { return 432; }
    Vector3 BallStart() const override { return {0, 2, 45}; }
    Vector3 BallThrow() const override { return {3, 9, 18}; }
};

enum class Stance { Standing, Grounded };
constexpr float kStandingClearance = 0.1f;

float FeetHeight(Stance stance) { return stance == Stance::Standing ? kStandingClearance : 0.0f; }

class ContactCounter final : public engine::Component {
public:
    int contacts = 0;
    void OnCollisionEnter(const engine::Collision& c) override { contacts += c.contactCount(); }
    void OnCollisionStay(const engine::Collision& c) override { contacts += c.contactCount(); }
};

// The scene in the engine: objects, colliders and bodies, a component per player.
struct EngineScene {
    engine::Engine engine;
    engine::PhysicsWorld world{engine};
    std::vector<engine::Rigidbody*> players;
    engine::Rigidbody* ball = nullptr;

    EngineScene(const Play& play, Stance stance) {
        engine::Time::fixedDeltaTime = kStep;
        for (const Box& b : Stadium()) {
            GameObject* go = GameObject::Create("Stadium");
            go->transform().SetPosition(b.center);
            go->AddComponent<engine::BoxCollider>().SetSize(b.size);
        }
        for (int i = 0; i < kPlayers; ++i) {
            GameObject* player = GameObject::Create("Player" + std::to_string(i));
            player->transform().SetPosition(play.Start(i));
            auto& rb = player->AddComponent<engine::Rigidbody>();
            rb.SetMass(90 + static_cast<float>(i));
            if (stance == Stance::Standing) {
                rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation |
                                  engine::RigidbodyConstraints::FreezePositionY);
                rb.SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
            } else {
                rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
            }
            GameObject* model = GameObject::Create("Model", &player->transform());
            auto& capsule = model->AddComponent<engine::CapsuleCollider>();
            capsule.SetRadius(kPlayerRadius);
            capsule.SetHeight(kPlayerHeight);
            capsule.SetCenter({0, kPlayerHeight / 2 + FeetHeight(stance), 0});
            player->AddComponent<ContactCounter>();
            players.push_back(&rb);
        }
        GameObject* b = GameObject::Create("Ball");
        b->transform().SetPosition(play.BallStart());
        b->AddComponent<engine::SphereCollider>().SetRadius(kBallRadius);
        ball = &b->AddComponent<engine::Rigidbody>();
        ball->SetMass(kBallMass);
        engine.Step();  // every component starts, then one step
    }

    void Drive(const Play& play, long long step) {
        std::array<Vector3, kPlayers> feet;
        for (int i = 0; i < kPlayers; ++i) feet[static_cast<size_t>(i)] = players[static_cast<size_t>(i)]->position();
        for (int i = 0; i < kPlayers; ++i) {
            engine::Rigidbody& rb = *players[static_cast<size_t>(i)];
            const Vector3 v = play.Velocity(i, step, feet);
            rb.SetVelocity({v.x, rb.velocity().y, v.z});
        }
        if (step % 144 == 0) {  // a new throw every two seconds
            ball->SetPosition(play.BallStart());
            ball->SetVelocity(play.BallThrow());
        }
        if (step % play.ResetEvery() == 0) {
            for (int i = 0; i < kPlayers; ++i) players[static_cast<size_t>(i)]->SetPosition(play.Start(i));
        }
    }

    int Contacts() const {
        int n = 0;
        for (engine::Rigidbody* p : players) n += p->GetComponent<ContactCounter>()->contacts;
        return n;
    }
};

// The same scene built on Bullet directly: capsules at their centres, rotation locked, the ball
// swept by Bullet's own continuous detection, contacts read from the manifolds.
struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> players;
    btRigidBody* ball = nullptr;
    long long contacts = 0;

    float feetHeight;

    BulletScene(const Play& play, Stance stance) : feetHeight(FeetHeight(stance)) {
        world.setGravity(btVector3(0, -9.81f, 0));
        for (const Box& b : Stadium()) {
            auto& shape =
                shapes.emplace_back(std::make_unique<btBoxShape>(btVector3(b.size.x / 2, b.size.y / 2, b.size.z / 2)));
            Add(0, *shape, {b.center.x, b.center.y, b.center.z});
        }
        auto& capsule =
            shapes.emplace_back(std::make_unique<btCapsuleShape>(kPlayerRadius, kPlayerHeight - 2 * kPlayerRadius));
        for (int i = 0; i < kPlayers; ++i) {
            const Vector3 feet = play.Start(i);
            btRigidBody& rb =
                Add(90 + static_cast<float>(i), *capsule, {feet.x, feet.y + feetHeight + kPlayerHeight / 2, feet.z});
            rb.setAngularFactor(btVector3(0, 0, 0));
            if (stance == Stance::Standing) rb.setLinearFactor(btVector3(1, 0, 1));
            players.push_back(&rb);
        }
        auto& sphere = shapes.emplace_back(std::make_unique<btSphereShape>(kBallRadius));
        const Vector3 b = play.BallStart();
        ball = &Add(kBallMass, *sphere, {b.x, b.y, b.z});
        ball->setCcdMotionThreshold(kBallRadius * 0.5f);
        ball->setCcdSweptSphereRadius(kBallRadius * 0.9f);
        Step();
    }

    btRigidBody& Add(float mass, btCollisionShape& shape, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape.calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        auto& rb = bodies.emplace_back(std::make_unique<btRigidBody>(info));
        rb->setSleepingThresholds(0.05f, 0.05f);
        world.addRigidBody(rb.get());
        return *rb;
    }

    void Drive(const Play& play, long long step) {
        std::array<Vector3, kPlayers> feet;
        for (int i = 0; i < kPlayers; ++i) {
            const btVector3& p = players[static_cast<size_t>(i)]->getWorldTransform().getOrigin();
            feet[static_cast<size_t>(i)] = {p.x(), p.y() - feetHeight - kPlayerHeight / 2, p.z()};
        }
        for (int i = 0; i < kPlayers; ++i) {
            btRigidBody& rb = *players[static_cast<size_t>(i)];
            const Vector3 v = play.Velocity(i, step, feet);
            rb.setLinearVelocity(btVector3(v.x, rb.getLinearVelocity().y(), v.z));
            rb.activate(true);
        }
        if (step % 144 == 0) {
            const Vector3 p = play.BallStart();
            const Vector3 v = play.BallThrow();
            ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            ball->setLinearVelocity(btVector3(v.x, v.y, v.z));
            ball->activate(true);
        }
        if (step % play.ResetEvery() == 0) {
            for (int i = 0; i < kPlayers; ++i) {
                const Vector3 s = play.Start(i);
                players[static_cast<size_t>(i)]->setWorldTransform(btTransform(
                    btQuaternion::getIdentity(), btVector3(s.x, s.y + feetHeight + kPlayerHeight / 2, s.z)));
            }
        }
    }

    void Step() {
        world.stepSimulation(kStep, 0, kStep);
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int p = 0; p < m->getNumContacts(); ++p) contacts += m->getContactPoint(p).getDistance() <= 0.01f;
        }
    }
};

void Report(benchmark::State& state, long long steps, long long contacts, long long allocations) {
    state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(steps);
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}

template <class P, Stance S>
void BM_PhysicsStep(benchmark::State& state) {
    const P play;
    EngineScene scene(play, S);
    long long step = 1;
    for (; step < 288; ++step) {  // settle into the play before measuring
        scene.Drive(play, step);
        scene.world.FixedStep(kStep);
    }
    const int contactsBefore = scene.Contacts();
    const long long allocationsBefore = gAllocations;
    const long long first = step;
    for (auto _ : state) {
        scene.Drive(play, step);
        scene.world.FixedStep(kStep);
        ++step;
    }
    Report(state, step - first, scene.Contacts() - contactsBefore, gAllocations - allocationsBefore);
}

template <class P, Stance S>
void BM_BulletStep(benchmark::State& state) {
    const P play;
    BulletScene scene(play, S);
    long long step = 1;
    for (; step < 288; ++step) {
        scene.Drive(play, step);
        scene.Step();
    }
    const long long contactsBefore = scene.contacts;
    const long long allocationsBefore = gAllocations;
    const long long first = step;
    for (auto _ : state) {
        scene.Drive(play, step);
        scene.Step();
        ++step;
    }
    Report(state, step - first, scene.contacts - contactsBefore, gAllocations - allocationsBefore);
}

constexpr Stance kStanding = Stance::Standing, kGrounded = Stance::Grounded;
BENCHMARK(BM_PhysicsStep<Scrum, kStanding>)->Name("BM_PhysicsScrum")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep<Scrum, kStanding>)->Name("BM_PhysicsScrumBulletAlone")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep<TypicalPlay, kStanding>)->Name("BM_PhysicsTypicalPlay")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep<TypicalPlay, kStanding>)
    ->Name("BM_PhysicsTypicalPlayBulletAlone")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep<Scrum, kGrounded>)->Name("BM_PhysicsScrumGrounded")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep<Scrum, kGrounded>)->Name("BM_PhysicsScrumGroundedBulletAlone")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep<TypicalPlay, kGrounded>)->Name("BM_PhysicsTypicalPlayGrounded")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletStep<TypicalPlay, kGrounded>)
    ->Name("BM_PhysicsTypicalPlayGroundedBulletAlone")
    ->Unit(benchmark::kMicrosecond);

// One of each query the AI and the hands make, in the middle of a typical play.
void BM_PhysicsQueries(benchmark::State& state) {
    const TypicalPlay play;
    EngineScene scene(play, Stance::Standing);
    for (long long step = 1; step < 144; ++step) {
        scene.Drive(play, step);
        scene.world.FixedStep(kStep);
    }
    std::array<engine::Collider*, 16> near{};
    long long found = 0;
    const long long allocationsBefore = gAllocations;
    for (auto _ : state) {
        found += engine::Physics::OverlapSphere({0, 1, 50}, 3, near);
        found += engine::Physics::SphereCast({0, 2, 45}, 0.3f, {0, 0, 1}, 30).has_value();
        found += engine::Physics::Raycast({0, 1, 45}, {0, 0, 1}, 30).has_value();
    }
    benchmark::DoNotOptimize(found);
    state.counters["allocs/call"] =
        static_cast<double>(gAllocations - allocationsBefore) / static_cast<double>(state.iterations() * 3);
}
BENCHMARK(BM_PhysicsQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
