// Cost of one physics step of a play: 22 players (capsules on their models, upright bodies) who
// line up facing each other and then run into one another, a ball in flight that bounces on the
// field, and a static stadium of 50 boxes. Every player counts his contacts, so the callbacks are
// part of the cost. Target: under 50 µs per step on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class ContactCounter final : public engine::Component {
public:
    int contacts = 0;
    void OnCollisionEnter(const engine::Collision& c) override { contacts += c.contactCount(); }
    void OnCollisionStay(const engine::Collision& c) override { contacts += c.contactCount(); }
};

void BuildStadium() {
    auto box = [](const Vector3& center, const Vector3& size) {
        GameObject* go = GameObject::Create("Stadium");
        go->transform().SetPosition(center);
        go->AddComponent<engine::BoxCollider>().SetSize(size);
    };
    box({0, -0.5f, 50}, {70, 1, 140});  // field
    box({-35, 5, 50}, {1, 10, 140});    // side walls
    box({35, 5, 50}, {1, 10, 140});
    box({0, 5, -20}, {70, 10, 1});  // end walls
    box({0, 5, 120}, {70, 10, 1});
    for (int i = 0; i < 45; ++i) {  // stand tiers along both sides and behind the end zones
        const int side = i % 3;
        const float along = -10.0f + 130.0f * static_cast<float>(i / 3) / 15.0f;
        const float tier = static_cast<float>(i % 5);
        if (side == 2)
            box({-20.0f + 40.0f * (i % 2), 1 + tier, along < 50 ? -15.0f : 115.0f}, {8, 2, 4});
        else
            box({side == 0 ? -30.0f - tier : 30.0f + tier, 1 + tier, along}, {3, 2, 8});
    }
}

std::vector<engine::Rigidbody*> BuildPlayers() {
    std::vector<engine::Rigidbody*> players;
    for (int i = 0; i < 22; ++i) {
        const bool offense = i < 11;
        GameObject* player = GameObject::Create("Player" + std::to_string(i));
        player->transform().SetPosition({-10.0f + 2.0f * static_cast<float>(i % 11), 0, offense ? 48.5f : 51.5f});
        auto& rb = player->AddComponent<engine::Rigidbody>();
        rb.SetMass(90 + static_cast<float>(i));
        rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        GameObject* model = GameObject::Create("Model", &player->transform());
        auto& capsule = model->AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.35f);
        capsule.SetHeight(2.0f);
        capsule.SetCenter({0, 1, 0});
        player->AddComponent<ContactCounter>();
        players.push_back(&rb);
    }
    return players;
}

void BM_PhysicsStepOfAPlay(benchmark::State& state) {
    engine::Engine engine;
    engine::PhysicsWorld world(engine);
    const float dt = 1.0f / 72.0f;
    BuildStadium();
    const std::vector<engine::Rigidbody*> players = BuildPlayers();
    GameObject* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 1.5f, 45});
    ball->AddComponent<engine::SphereCollider>().SetRadius(0.12f);
    auto& ballBody = ball->AddComponent<engine::Rigidbody>();
    ballBody.SetMass(0.4f);
    world.FixedStep(dt);

    long long step = 0;
    for (auto _ : state) {
        // Each player runs at the opposite line, weaving a little: the lines meet and push.
        for (size_t i = 0; i < players.size(); ++i) {
            const float toward = i < 11 ? 1.0f : -1.0f;
            const float weave = std::sin(static_cast<float>(step + static_cast<long long>(i) * 7) * 0.05f);
            players[i]->SetVelocity({weave, players[i]->velocity().y, 4.0f * toward});
        }
        if (step % 144 == 0) {  // a new throw every two seconds
            ballBody.SetPosition({0, 1.5f, 45});
            ballBody.SetVelocity({0.5f, 6, 26});
        }
        world.FixedStep(dt);
        ++step;
        if (step % 720 == 0) {  // back to the line of scrimmage every ten seconds
            for (size_t i = 0; i < players.size(); ++i) {
                players[i]->SetPosition({-10.0f + 2.0f * static_cast<float>(i % 11), 0, i < 11 ? 48.5f : 51.5f});
            }
        }
    }
    int contacts = 0;
    for (engine::Rigidbody* p : players) contacts += p->GetComponent<ContactCounter>()->contacts;
    benchmark::DoNotOptimize(contacts);
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(step));
}
BENCHMARK(BM_PhysicsStepOfAPlay)->Unit(benchmark::kMicrosecond);

}  // namespace
