#include "engine/physics/physics_world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <vector>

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

// The world is a few dozen moving bodies among fixed scenery, and every player moves every step:
// sorted edges on three axes follow a moving body for a few swaps, where a tree re-files it and
// looks for its pairs anew. Queries (rays, sweeps, boxes) go over the objects one by one, which
// for a world this size costs less than keeping a second tree up to date for them. A pair is
// dropped the moment its bounds part (a left-over pair kept its last contact points). Bounds past
// the box below are clamped to its edge: such objects still meet, only more pairs are tested.
class AxisSweep final : public btAxisSweep3 {
public:
    AxisSweep() : btAxisSweep3(btVector3(-kReach, -kBelow, -kReach), btVector3(kReach, kAbove, kReach), kMaxObjects,
                               nullptr, true) {}

    // Bullet keeps an object's bounds only from its first move on; queries need them from the start
    // (fixed scenery never moves).
    btBroadphaseProxy* createProxy(const btVector3& lo, const btVector3& hi, int shapeType, void* user, int group,
                                   int mask, btDispatcher* dispatcher) override {
        btBroadphaseProxy* proxy = btAxisSweep3::createProxy(lo, hi, shapeType, user, group, mask, dispatcher);
        proxy->m_aabbMin = lo;
        proxy->m_aabbMax = hi;
        NoteWidth(*static_cast<Handle*>(proxy));
        return proxy;
    }

    void setAabb(btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi, btDispatcher* dispatcher) override {
        btAxisSweep3::setAabb(proxy, lo, hi, dispatcher);
        NoteWidth(*static_cast<Handle*>(proxy));
    }

    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        const auto id = static_cast<unsigned short>(proxy->m_uniqueId);
        if (wideFlags_[id]) {
            wideFlags_[id] = 0;
            std::erase(wide_, id);
        }
        btAxisSweep3::destroyProxy(proxy, dispatcher);
    }

    // Like a tree's ray test, only objects whose bounds (grown by the swept shape's) meet the ray
    // are handed on: the callback tests each one it gets against its shape.
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& shapeMin, const btVector3& shapeMax) override {
        (void)to;
        for (unsigned short i = 1; i < m_numHandles * 2 + 1; ++i) {
            const Edge& edge = m_pEdges[0][i];
            if (!edge.IsMax()) continue;
            Handle* handle = getHandle(edge.m_handle);
            const btVector3 bounds[2] = {handle->m_aabbMin - shapeMax, handle->m_aabbMax - shapeMin};
            btScalar tmin = 1;
            if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0,
                           callback.m_lambda_max))
                callback.process(handle);
        }
    }

    // Objects are met in the order their bounds start along x. Only those starting at most a wide
    // object's width before the box are looked at one by one, and the wide ones (the ground, the
    // stands) from their own list: no narrower object starting further back reaches the box.
    void aabbTest(const btVector3& lo, const btVector3& hi, btBroadphaseAabbCallback& callback) override {
        unsigned short start[3], end[3];
        quantize(start, lo, 0);
        quantize(end, hi, 1);
        const unsigned short from = start[0] > kWide ? static_cast<unsigned short>(start[0] - kWide) : 0;
        const Edge* first = m_pEdges[0] + 1;
        const Edge* last = m_pEdges[0] + m_numHandles * 2 + 1;
        const Edge* edge = std::lower_bound(first, last, from, [](const Edge& e, unsigned short pos) { return e.m_pos < pos; });
        const auto window = static_cast<unsigned short>(edge - m_pEdges[0]);
        // Wide objects starting before the window, in the order their bounds start.
        earlier_.clear();
        for (const unsigned short id : wide_) {
            const Handle* handle = getHandle(id);
            if (handle->m_minEdges[0] < window) earlier_.push_back(handle->m_minEdges[0]);
        }
        std::sort(earlier_.begin(), earlier_.end());
        for (const unsigned short at : earlier_) {
            Handle* handle = getHandle(m_pEdges[0][at].m_handle);
            if (TestAabbAgainstAabb2(lo, hi, handle->m_aabbMin, handle->m_aabbMax)) callback.process(handle);
        }
        for (; edge != last; ++edge) {
            if (edge->IsMax()) continue;
            if (edge->m_pos > end[0]) break;
            Handle* handle = getHandle(edge->m_handle);
            if (TestAabbAgainstAabb2(lo, hi, handle->m_aabbMin, handle->m_aabbMax)) callback.process(handle);
        }
    }

    // Bullet hands out handle 0 (its sentinel) once the handles run out and corrupts its edges.
    bool Full() const { return m_firstFreeHandle == 0; }

    static constexpr unsigned short kMaxObjects = 16384;

private:
    static constexpr float kReach = 300, kBelow = 100, kAbove = 200;
    // Wider along x than this many steps of the edges' grid (about 5.5 yd) counts as wide.
    static constexpr unsigned short kWide = 600;

    void NoteWidth(const Handle& handle) {
        const auto id = static_cast<unsigned short>(handle.m_uniqueId);
        const bool wide = m_pEdges[0][handle.m_maxEdges[0]].m_pos - m_pEdges[0][handle.m_minEdges[0]].m_pos >= kWide;
        if (wide == (wideFlags_[id] != 0)) return;
        wideFlags_[id] = wide ? 1 : 0;
        if (wide) {
            wide_.push_back(id);
        } else {
            std::erase(wide_, id);
        }
    }

    std::vector<std::uint8_t> wideFlags_ = std::vector<std::uint8_t>(kMaxObjects + 1, 0);  // by handle
    std::vector<unsigned short> wide_;
    std::vector<unsigned short> earlier_;  // scratch of aabbTest
};

std::unique_ptr<btBroadphaseInterface> MakeBroadphase() { return std::make_unique<AxisSweep>(); }

}  // namespace

bool BroadphaseFull(const btBroadphaseInterface& broadphase) {
    return static_cast<const AxisSweep&>(broadphase).Full();
}

int BroadphaseCapacity() { return AxisSweep::kMaxObjects - 1; }

WorldImpl::WorldImpl()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(MakeBroadphase()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()) {
    capsuleContacts_.Register(*dispatcher_);
    dispatcher_->setNearCallback(&NearCallback);
    world_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), *this);
    filter_ = std::make_unique<LayerFilter>(*this);
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setForceUpdateAllAabbs(false);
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
