#pragma once
// The rigid-body simulation of one Engine.
//
// Create exactly one after the Engine and before building any scene:
//     engine::Engine engine(clock);
//     engine::PhysicsWorld physics(engine);
// It registers itself with the engine's loop and becomes PhysicsWorld::Current(); Rigidbody,
// colliders and FixedJoint components join it when they wake up, and Physics:: queries use it.
// Components woken while no world exists stay inert (with one error line each).
//
// Each FixedStep(dt) is exactly one simulation step of dt (no substeps): the Transforms are read,
// the world is integrated (velocity first, then position) and fast bodies swept, the Transforms are
// written back, and then the collision and trigger callbacks run on the active and enabled
// components of the objects involved. What callbacks change in the world (a collider switched
// off, a body made kinematic, an object destroyed) takes effect once they have all run.

#include <memory>
#include <string_view>

#include "engine/core/engine.h"

namespace engine {

namespace physics_detail {
class WorldImpl;
}

class PhysicsWorld final : public System {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The live world, or null.
    static PhysicsWorld* Current();
    // The world a component joins: the live one, or null with one error line naming it.
    static PhysicsWorld* Join(const Component& component, std::string_view kind);

    void FixedStep(float dt) override;

    // Steps run so far.
    long long stepCount() const;

    physics_detail::WorldImpl& impl() { return *impl_; }

private:
    Engine& engine_;
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace engine
