#pragma once
// Shared set-up of the physics tests: a headless engine whose frames are exactly one physics step
// each, a physics world, builders for the usual bodies and a recorder of contact callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/engine_fixture.h"

namespace physics_test {

using engine::GameObject;
using engine::Vector3;

// The headless clock's frame time: one frame runs exactly one step.
inline constexpr float kStep = 1.0f / 72.0f;

// One callback as seen by one object.
struct Heard {
    std::string who;    // receiving object
    std::string what;   // "CollisionEnter", "TriggerExit", ...
    std::string other;  // the other side's object
};

// Writes every contact and trigger callback of its object into a log that outlives it.
class Recorder final : public engine::Component {
public:
    explicit Recorder(std::vector<Heard>& log) : log_(log) {}
    void OnCollisionEnter(const engine::Collision& c) override { Add("CollisionEnter", c); }
    void OnCollisionStay(const engine::Collision& c) override { Add("CollisionStay", c); }
    void OnCollisionExit(const engine::Collision& c) override { Add("CollisionExit", c); }
    void OnTriggerEnter(engine::Collider& c) override { Add("TriggerEnter", c); }
    void OnTriggerStay(engine::Collider& c) override { Add("TriggerStay", c); }
    void OnTriggerExit(engine::Collider& c) override { Add("TriggerExit", c); }

    std::vector<engine::Collision> collisions;  // every Collision received, in order

private:
    void Add(const char* what, const engine::Collision& c) {
        log_.push_back({gameObject().name, what, c.gameObject ? c.gameObject->name : "?"});
        collisions.push_back(c);
    }
    void Add(const char* what, engine::Collider& c) { log_.push_back({gameObject().name, what, c.gameObject().name}); }
    std::vector<Heard>& log_;
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        StartWorld();
    }
    void TearDown() override {
        world.reset();
        EngineTest::TearDown();
    }

    // A fresh engine and world, as at the start of a test.
    void RestartWorld() {
        world.reset();
        RestartEngine(std::make_unique<engine::HeadlessClock>());
        StartWorld();
    }

    GameObject* Sphere(const std::string& name, const Vector3& pos, float radius, float mass = 1.0f) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(pos);
        go->AddComponent<engine::SphereCollider>().SetRadius(radius);
        go->AddComponent<engine::Rigidbody>().SetMass(mass);
        return go;
    }

    // A standing player: feet at pos, capsule centred one half-height above them.
    GameObject* Capsule(const std::string& name, const Vector3& pos, float radius = 0.35f, float height = 2.0f,
                        bool withBody = true) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(pos);
        auto& c = go->AddComponent<engine::CapsuleCollider>();
        c.SetRadius(radius);
        c.SetHeight(height);
        c.SetCenter({0, height / 2, 0});
        if (withBody) {
            auto& rb = go->AddComponent<engine::Rigidbody>();
            rb.SetMass(90);
            rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        }
        return go;
    }

    // A static box.
    // A capsule body centred at pos along the given axis: a player lying down, a log.
    GameObject* Log(const std::string& name, const Vector3& pos, engine::CapsuleAxis axis, float radius, float height) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(pos);
        auto& c = go->AddComponent<engine::CapsuleCollider>();
        c.SetRadius(radius);
        c.SetHeight(height);
        c.SetAxis(axis);
        go->AddComponent<engine::Rigidbody>();
        return go;
    }

    GameObject* Box(const std::string& name, const Vector3& center, const Vector3& size) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(center);
        go->AddComponent<engine::BoxCollider>().SetSize(size);
        return go;
    }

    // Ground with its top at y = 0.
    GameObject* Ground() { return Box("Ground", {0, -0.5f, 0}, {200, 1, 200}); }

    // A unit crate standing on the ground, stepped until it falls asleep.
    GameObject* SleepingCrate() {
        GameObject* box = GameObject::Create("Crate");
        box->transform().SetPosition({0, 0.5f, 0});
        box->AddComponent<engine::BoxCollider>();
        auto& rb = box->AddComponent<engine::Rigidbody>();
        for (int i = 0; i < 72 * 10 && !rb.IsSleeping(); ++i) Step();
        EXPECT_TRUE(rb.IsSleeping());
        return box;
    }

    Recorder& Record(GameObject* go) { return go->AddComponent<Recorder>(heard); }

    int Count(const std::string& who, const std::string& what) const {
        int n = 0;
        for (const Heard& h : heard) n += (h.who == who && h.what == what) ? 1 : 0;
        return n;
    }
    // The callbacks one object received, in order, with runs of Stay folded into one.
    std::vector<std::string> Story(const std::string& who) const {
        std::vector<std::string> story;
        for (const Heard& h : heard) {
            if (h.who != who) continue;
            const std::string line = h.what + ":" + h.other;
            if (story.empty() || story.back() != line) story.push_back(line);
        }
        return story;
    }

    static engine::Rigidbody& Body(GameObject* go) { return *go->GetComponent<engine::Rigidbody>(); }

    std::unique_ptr<engine::PhysicsWorld> world;
    std::vector<Heard> heard;

private:
    void StartWorld() {
        engine::Time::fixedDeltaTime = kStep;
        world = std::make_unique<engine::PhysicsWorld>(engine());
    }
};

}  // namespace physics_test
