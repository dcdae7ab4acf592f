#include "engine/physics/physics_world.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/world_impl.h"

namespace engine {

namespace {
PhysicsWorld* gCurrent = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<physics_detail::WorldImpl>()) {
    if (gCurrent != nullptr) Log::Error("A second physics world was created; the newest one is used");
    gCurrent = this;
    Physics::ResetSettings();
    engine_.AddSystem(*this);
}

PhysicsWorld::~PhysicsWorld() {
    if (Engine::Exists() && &Engine::Get() == &engine_) engine_.RemoveSystem(*this);
    impl_->DetachAll();
    if (gCurrent == this) gCurrent = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return gCurrent; }

PhysicsWorld* PhysicsWorld::Join(const Component& component, std::string_view kind) {
    if (gCurrent == nullptr)
        Log::Error(fmt::format("{} on '{}' has no physics world", kind, component.gameObject().name));
    return gCurrent;
}

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }

long long PhysicsWorld::stepCount() const { return impl_->stepCount(); }

namespace physics_detail {

namespace {

class LayerFilter final : public btOverlapFilterCallback {
public:
    explicit LayerFilter(const WorldImpl& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysObject* a = ObjectOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const PhysObject* b = ObjectOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return a && b && world_.ShouldCollide(*a, *b);
    }

private:
    const WorldImpl& world_;
};

// Players run a tenth of a yard a step, more than the tree's margin: bounds that stretch half
// their size the way a body moves spare re-filing it in the tree nearly every step.
std::unique_ptr<btBroadphaseInterface> MakeBroadphase() {
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->setVelocityPrediction(0.5f);
    return broadphase;
}

}  // namespace

WorldImpl::WorldImpl()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(MakeBroadphase()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()) {
    capsuleContacts_.Register(*dispatcher_);
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), *this);
    filter_ = std::make_unique<LayerFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setForceUpdateAllAabbs(false);
    // Pairs whose bounds have come apart are dropped every step. Bullet checks only a few of them a
    // step by default, and a pair left over keeps its last contact points: a trigger that touched
    // two objects at once and then moved away kept reporting one of them.
    static_cast<btDbvtBroadphase*>(broadphase_.get())->m_cupdates = 100;
    world_->getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Contacts between players settle in few passes; joints keep the full count of their own, so a
    // held object does not sag.
    world_->getSolverInfo().m_numIterations = CONTACT_SOLVER_ITERATIONS;
    gravitySeen_ = Physics::gravity;
    world_->setGravity(ToBt(gravitySeen_));
}

WorldImpl::~WorldImpl() { DetachAll(); }

void WorldImpl::DetachAll() {
    for (auto& j : joints_) {
        if (j->constraint) world_->removeConstraint(j->constraint.get());
        j->component->record_ = nullptr;
        j->component->world_ = nullptr;
    }
    joints_.clear();
    for (auto& c : colliders_) {
        RemoveFromWorld(c->own);
        if (c->component->record_ == c.get()) c->component->record_ = nullptr;
        c->component->world_ = nullptr;
    }
    for (auto& b : bodies_) {
        RemoveFromWorld(b->obj);
        if (b->component->record_ == b.get()) b->component->record_ = nullptr;
        b->component->world_ = nullptr;
    }
    bodies_.clear();
    colliders_.clear();
    writeOrder_.clear();
    staleBounds_.clear();
    pairs_.clear();
    events_.clear();
    exits_.clear();
    queued_.clear();
}

void WorldImpl::Step(float dt) {
    if (!(dt > 0)) return;
    ++stepCount_;
    lastStepTime_ = Time::fixedTime;
    lastStepDt_ = dt;
    FollowGravity();
    ApplyStructure();
    PushPoses(dt);
    RefreshStaleBounds(true);
    Simulate(dt);
    SweepFastBodies();
    PullPoses();
    DispatchContacts();
}

bool WorldImpl::ShouldCollide(const PhysObject& a, const PhysObject& b) const {
    if (a.body != nullptr && a.body == b.body) return false;
    if (a.body == nullptr && b.body == nullptr) return false;
    if (a.body && !a.body->component->detectCollisions_) return false;
    if (b.body && !b.body->component->detectCollisions_) return false;
    if (!LayersMeet(a.layers, b.layers)) return false;
    if (!a.isTrigger && !b.isTrigger) {
        // Solid pairs need something that moves under the simulation.
        const bool dynamicA = a.body && !a.body->component->isKinematic_;
        const bool dynamicB = b.body && !b.body->component->isKinematic_;
        if (!dynamicA && !dynamicB) return false;
    }
    return true;
}

bool WorldImpl::CollidersMeet(const Collider* a, const Collider* b) {
    if (a == nullptr || b == nullptr || a->record_ == nullptr || b->record_ == nullptr) return true;
    return (LayersMeeting(a->record_->layer) >> b->record_->layer) & 1u;
}

Collider* WorldImpl::ColliderAt(const PhysObject& object, int childIndex) const {
    if (object.collider) return object.collider->component;
    const BodyRecord* body = object.body;
    if (body == nullptr || body->solids.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(body->solids.size()) || body->directShape) childIndex = 0;
    return body->solids[childIndex]->component;
}

}  // namespace physics_detail
}  // namespace engine
