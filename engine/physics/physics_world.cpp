#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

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

constexpr float kSleepLinear = 0.05f;          // yd/s
constexpr float kSleepAngular = 0.05f;         // rad/s
constexpr float kStaticFrictionSpeed = 0.05f;  // below this sliding speed static friction holds

PhysObject* ObjectOf(const btCollisionObject* object) {
    return object ? static_cast<PhysObject*>(object->getUserPointer()) : nullptr;
}

int ValidLayer(int layer) { return (layer >= 0 && layer < kLayerCount) ? layer : 0; }

bool IsSingleLayer(uint32_t layers) { return (layers & (layers - 1)) == 0; }

// The layers of a body's solid colliders; a body without any counts as on its object's layer.
uint32_t SolidLayers(const BodyRecord& r) {
    uint32_t layers = 0;
    for (const ColliderRecord* c : r.solids) layers |= 1u << c->layer;
    return layers != 0 ? layers : 1u << ValidLayer(r.component->gameObject().layer);
}

float Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
        case PhysicMaterialCombine::Average: break;
    }
    return (a + b) * 0.5f;
}

Vector3 LossyScale(const Transform& t) { return glm::abs(t.lossyScale()); }

// Calls fn on every component of the object, in order. A component that an earlier call removed
// is skipped (removal takes it out of the object's list at once); a destroyed object gets nothing.
template <class Fn>
void ForEachComponent(GameObject& object, std::vector<Component*>& scratch, Fn&& fn) {
    if (object.destroyed()) return;
    const Ref<GameObject> alive(object);
    const size_t base = scratch.size();  // calls may nest: each level owns the tail it added
    for (const auto& c : object.components()) scratch.push_back(c.get());
    const size_t end = scratch.size();
    for (size_t i = base; i < end && alive; ++i) {
        Component* c = scratch[i];
        const auto& now = object.components();
        const bool attached = std::any_of(now.begin(), now.end(), [c](const auto& p) { return p.get() == c; });
        if (attached) fn(*c);
    }
    scratch.resize(base);
}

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

}  // namespace

// Materials are combined per contact point just before the solver runs, so a material swapped
// during a step's callbacks acts from the next step on, and static friction holds only while the
// surfaces do not slide. No speculative contacts: see createPredictiveContacts.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config, WorldImpl& owner)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}

    void solveConstraints(btContactSolverInfo& info) override {
        owner_.CombineMaterials();
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

    // Fast bodies are swept and stopped at the time of impact instead (integrateTransforms); the
    // contact itself is then an ordinary one in the next step, so it bounces by its material and
    // reports the velocity it hit with.
    void createPredictiveContacts(btScalar) override { releasePredictiveContacts(); }

private:
    WorldImpl& owner_;
};

bool ColliderRecord::onOwnerObject() const {
    return owner != nullptr && &component->gameObject() == &owner->component->gameObject();
}

WorldImpl::WorldImpl()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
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
        c->component->record_ = nullptr;
        c->component->world_ = nullptr;
    }
    for (auto& b : bodies_) {
        RemoveFromWorld(b->obj);
        b->component->record_ = nullptr;
        b->component->world_ = nullptr;
    }
    bodies_.clear();
    colliders_.clear();
    pairs_.clear();
    pending_.clear();
}

// ---------------------------------------------------------------------------------------------
// Membership

BodyRecord* WorldImpl::AddBody(Rigidbody& body) {
    auto record = std::make_unique<BodyRecord>();
    BodyRecord* r = record.get();
    r->component = &body;
    r->compound = std::make_unique<btCompoundShape>(false, 0);
    btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, r->compound.get());
    r->rb = std::make_unique<btRigidBody>(info);
    r->rb->setFlags(r->rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    r->rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
    r->rb->setDamping(0, 0);
    r->obj.serial = nextSerial_++;
    r->obj.body = r;
    r->obj.object = r->rb.get();
    r->rb->setUserPointer(&r->obj);
    Transform& t = body.transform();
    r->lastPos = t.position();
    r->lastRot = t.rotation();
    r->rb->setCenterOfMassTransform(ToBt(r->lastPos, r->lastRot));
    r->obj.layers = 1u << ValidLayer(body.gameObject().layer);
    bodies_.push_back(std::move(record));
    writeOrderDirty_ = true;
    // Joints that lost this body when it was disabled hold it again.
    for (auto& j : joints_) {
        if (j->constraint) continue;
        if (&j->component->gameObject() == &body.gameObject() || j->component->connectedBody_.get() == &body) {
            j->dirty = true;
        }
    }
    ownersDirty_ = true;
    structureDirty_ = true;
    return r;
}

void WorldImpl::RemoveBody(BodyRecord* record) {
    EndPairsOf(&record->obj, nullptr);
    BreakJointsOf(record);
    RemoveFromWorld(record->obj);
    for (auto& c : colliders_) {
        if (c->owner != record) continue;
        // Until owners are resolved again the collider stands alone; it must not point at a dead body.
        RemoveFromWorld(c->own);
        c->owner = nullptr;
        c->own.body = nullptr;
        c->shapeDirty = true;
    }
    record->component->record_ = nullptr;
    std::erase_if(bodies_, [record](const auto& b) { return b.get() == record; });
    std::erase(writeOrder_, record);
    ownersDirty_ = true;
    structureDirty_ = true;
}

ColliderRecord* WorldImpl::AddCollider(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    ColliderRecord* r = record.get();
    r->component = &collider;
    r->serial = nextSerial_++;
    r->own.serial = r->serial;
    r->own.collider = r;
    r->parentSeen = collider.transform().parent();
    r->layer = ValidLayer(collider.gameObject().layer);
    colliders_.push_back(std::move(record));
    ownersDirty_ = true;
    structureDirty_ = true;
    return r;
}

void WorldImpl::RemoveCollider(ColliderRecord* record) {
    EndPairsOf(&record->own, record->component);
    RemoveFromWorld(record->own);
    if (BodyRecord* owner = record->owner) {
        // The compound still points at this shape: keep the body out of Bullet until it is rebuilt.
        RemoveFromWorld(owner->obj);
        owner->shapeDirty = true;
        std::erase(owner->solids, record);
    }
    record->component->record_ = nullptr;
    std::erase_if(colliders_, [record](const auto& c) { return c.get() == record; });
    structureDirty_ = true;
}

JointRecord* WorldImpl::AddJoint(FixedJoint& joint) {
    auto record = std::make_unique<JointRecord>();
    record->component = &joint;
    joints_.push_back(std::move(record));
    structureDirty_ = true;
    return joints_.back().get();
}

void WorldImpl::RemoveJoint(JointRecord* record) {
    if (record->constraint) world_->removeConstraint(record->constraint.get());
    // A body held still may have fallen asleep; let go, it must move at once.
    if (record->a) record->a->rb->activate(true);
    if (record->b) record->b->rb->activate(true);
    record->component->record_ = nullptr;
    std::erase_if(joints_, [record](const auto& j) { return j.get() == record; });
}

void WorldImpl::BreakJointsOf(BodyRecord* record) {
    for (auto& j : joints_) {
        if (j->a != record && j->b != record) continue;
        if (j->constraint) world_->removeConstraint(j->constraint.get());
        BodyRecord* survivor = j->a == record ? j->b : j->a;
        if (survivor) survivor->rb->activate(true);
        j->constraint.reset();
        j->a = j->b = nullptr;
        j->dirty = true;
    }
}

void WorldImpl::ColliderShapeChanged(ColliderRecord& record) {
    record.shapeDirty = true;
    structureDirty_ = true;
}

void WorldImpl::ColliderRoleChanged(ColliderRecord& record) {
    EndPairsOf(&record.own, record.component);
    RemoveFromWorld(record.own);
    if (record.owner) {
        RemoveFromWorld(record.owner->obj);
        record.owner->shapeDirty = true;
    }
    record.shapeDirty = true;
    structureDirty_ = true;
}

void WorldImpl::AddToWorld(PhysObject& object) {
    if (object.inWorld) return;
    if (BodyRecord* body = object.body; body && object.object == body->rb.get()) {
        world_->addRigidBody(body->rb.get(), -1, -1);
    } else {
        world_->addCollisionObject(object.object, -1, -1);
    }
    object.inWorld = true;
    // Sleeping bodies it now overlaps must meet it.
    if (const btBroadphaseProxy* proxy = object.object->getBroadphaseHandle()) {
        WakeBodiesIn(proxy->m_aabbMin, proxy->m_aabbMax);
    }
}

void WorldImpl::RemoveFromWorld(PhysObject& object) {
    if (!object.inWorld) return;
    // Whatever rested on it, or slept against it, must notice it is gone.
    if (const btBroadphaseProxy* proxy = object.object->getBroadphaseHandle()) {
        WakeBodiesIn(proxy->m_aabbMin, proxy->m_aabbMax);
    }
    if (BodyRecord* body = object.body; body && object.object == body->rb.get()) {
        world_->removeRigidBody(body->rb.get());
    } else {
        world_->removeCollisionObject(object.object);
    }
    object.inWorld = false;
}

// ---------------------------------------------------------------------------------------------
// Building shapes and objects

void WorldImpl::ResolveOwners() {
    for (auto& c : colliders_) {
        BodyRecord* owner = nullptr;
        for (Transform* t = &c->component->transform(); t != nullptr; t = t->parent()) {
            Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>();
            if (rb != nullptr && rb->record_ != nullptr) {
                owner = rb->record_;
                break;
            }
        }
        c->parentSeen = c->component->transform().parent();
        if (owner == c->owner) continue;
        EndPairsOf(&c->own, c->component);
        RemoveFromWorld(c->own);
        if (c->owner) {
            RemoveFromWorld(c->owner->obj);
            c->owner->shapeDirty = true;
        }
        c->owner = owner;
        if (owner) {
            RemoveFromWorld(owner->obj);
            owner->shapeDirty = true;
        }
        c->shapeDirty = true;
    }
    ownersDirty_ = false;
}

namespace {

std::unique_ptr<btConvexShape> CoreOf(const btCollisionShape& shape) {
    constexpr float kCore = 0.9f;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return std::make_unique<btSphereShape>(kCore * static_cast<const btSphereShape&>(shape).getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            const float radius = kCore * c.getRadius();
            const float straight = 2 * c.getHalfHeight();
            switch (c.getUpAxis()) {
                case 0: return std::make_unique<btCapsuleShapeX>(radius, straight);
                case 2: return std::make_unique<btCapsuleShapeZ>(radius, straight);
                default: return std::make_unique<btCapsuleShape>(radius, straight);
            }
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            const float inset = (1 - kCore) * std::min({h.x(), h.y(), h.z()});
            auto box = std::make_unique<btBoxShape>(h - btVector3(inset, inset, inset));
            box->setMargin(0);
            return box;
        }
        default: return nullptr;
    }
}

}  // namespace

void WorldImpl::BuildColliderShape(ColliderRecord& r) {
    Transform& t = r.component->transform();
    const Vector3 s = LossyScale(t);
    r.scaleSeen = s;
    std::unique_ptr<btCollisionShape> shape;
    switch (r.component->shape()) {
        case Collider::Shape::Sphere: {
            const auto& c = static_cast<const SphereCollider&>(*r.component);
            shape = std::make_unique<btSphereShape>(std::max(1e-4f, c.radius() * std::max({s.x, s.y, s.z})));
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*r.component);
            const int axis = static_cast<int>(c.axis());
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(1e-4f, c.radius() * across);
            const float straight = std::max(0.0f, c.height() * along - 2.0f * radius);
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(radius, straight);
            else if (axis == 1)
                shape = std::make_unique<btCapsuleShape>(radius, straight);
            else
                shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
            break;
        }
        case Collider::Shape::Box: {
            const auto& c = static_cast<const BoxCollider&>(*r.component);
            const Vector3 half = glm::max(glm::abs(c.size() * s) * 0.5f, Vector3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            shape = std::move(box);
            break;
        }
    }
    r.shape = std::move(shape);
    r.core = CoreOf(*r.shape);
    r.shapeDirty = false;
}

namespace {

// The collider's frame (its scaled centre, its object's rotation) relative to the body's object.
btTransform ColliderLocalToBody(Collider& collider, Rigidbody& body) {
    Transform& ct = collider.transform();
    Transform& bt = body.transform();
    const Vector3 worldCenter = ct.TransformPoint(collider.center());
    const Quaternion inv = glm::inverse(bt.rotation());
    return ToBt(inv * (worldCenter - bt.position()), inv * ct.rotation());
}

float InnerRadius(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: return static_cast<const btSphereShape&>(shape).getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: return static_cast<const btCapsuleShape&>(shape).getRadius();
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return std::min({h.x(), h.y(), h.z()});
        }
        default: return 0;
    }
}

}  // namespace

void WorldImpl::BuildBodyShape(BodyRecord& r) {
    RemoveFromWorld(r.obj);
    r.solids.clear();
    for (auto& c : colliders_)
        if (c->owner == &r && !c->component->isTrigger()) r.solids.push_back(c.get());

    r.directShape = false;
    r.compound = std::make_unique<btCompoundShape>(r.solids.size() > 8, static_cast<int>(r.solids.size()));
    for (ColliderRecord* c : r.solids) {
        c->localToBody = ColliderLocalToBody(*c->component, *r.component);
        r.compound->addChildShape(c->localToBody, c->shape.get());
    }
    // A lone collider is the body's shape itself, the body's centre of mass at its centre: Bullet
    // sweeps only convex shapes (the fast ball), and a compound of one costs twice as much to collide.
    r.directShape = r.solids.size() == 1;
    r.offset = r.directShape ? r.solids[0]->localToBody : btTransform::getIdentity();
    r.offsetInverse = r.offset.inverse();
    r.rb->setCollisionShape(r.directShape ? r.solids[0]->shape.get()
                                          : static_cast<btCollisionShape*>(r.compound.get()));
    TeleportBody(r, r.lastPos, r.lastRot);
    r.shapeDirty = false;
    ApplyBodyMode(r);
}

void WorldImpl::SetUpOwnObject(ColliderRecord& r) {
    RemoveFromWorld(r.own);
    if (!r.ownObject) {
        r.ownObject = std::make_unique<btCollisionObject>();
        r.ownObject->setUserPointer(&r.own);
    }
    r.own.object = r.ownObject.get();
    r.own.body = r.owner;
    r.own.isTrigger = r.component->isTrigger();
    r.own.layers = 1u << r.layer;
    r.ownObject->setCollisionShape(r.shape.get());
    int flags = r.own.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (r.owner) {
        // Moves with its body: kinematic, so Bullet keeps it awake and refreshes its bounds.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.ownObject->setActivationState(DISABLE_DEACTIVATION);
        r.localToBody = ColliderLocalToBody(*r.component, *r.owner->component);
        r.ownObject->setWorldTransform(r.owner->ObjectPose() * r.localToBody);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Asleep, Bullet leaves its bounds alone each step; a move refreshes them (PushPoses).
        r.ownObject->forceActivationState(ISLAND_SLEEPING);
        Transform& t = r.component->transform();
        r.staticPos = t.position();
        r.staticRot = t.rotation();
        r.ownObject->setWorldTransform(ToBt(t.TransformPoint(r.component->center()), r.staticRot));
    }
    r.ownObject->setCollisionFlags(flags);
    r.ownObject->setInterpolationWorldTransform(r.ownObject->getWorldTransform());
    AddToWorld(r.own);
}

void WorldImpl::ApplyGravity(BodyRecord& r) {
    btRigidBody& rb = *r.rb;
    if (r.component->useGravity_) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(gravitySeen_));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

void WorldImpl::ApplyBodyMode(BodyRecord& r, bool readd) {
    const bool wasIn = r.obj.inWorld;
    // Bullet files an object by its kind when it is added, so a change of kind needs a fresh add.
    if (readd) RemoveFromWorld(r.obj);
    btRigidBody& rb = *r.rb;
    const Rigidbody& c = *r.component;
    int flags =
        rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (c.isKinematic_) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.setCcdMotionThreshold(0);
    } else {
        btVector3 inertia(0, 0, 0);
        if (r.solids.empty()) {
            inertia.setValue(c.mass_ / 6, c.mass_ / 6, c.mass_ / 6);  // a unit cube's
        } else {
            rb.getCollisionShape()->calculateLocalInertia(c.mass_, inertia);
        }
        rb.setMassProps(c.mass_, inertia);
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
        // Bullet's own sweep is off: it sweeps one sphere at the centre, which misses what a
        // body of several colliders meets and never sees triggers (SweepFastBodies instead).
        rb.setCcdMotionThreshold(0);
        float inner = 0;
        for (const ColliderRecord* solid : r.solids) {
            const float own = solid->shape ? InnerRadius(*solid->shape) : 0.0f;
            inner = inner == 0 ? own : std::min(inner, own);
        }
        r.sweepThreshold = inner * 0.5f;
    }
    rb.setCollisionFlags(flags);
    const auto k = c.constraints_;
    using RC = RigidbodyConstraints;
    rb.setLinearFactor(btVector3(HasAny(k, RC::FreezePositionX) ? 0 : 1, HasAny(k, RC::FreezePositionY) ? 0 : 1,
                                 HasAny(k, RC::FreezePositionZ) ? 0 : 1));
    rb.setAngularFactor(btVector3(HasAny(k, RC::FreezeRotationX) ? 0 : 1, HasAny(k, RC::FreezeRotationY) ? 0 : 1,
                                  HasAny(k, RC::FreezeRotationZ) ? 0 : 1));
    // Frozen axes keep no velocity of their own.
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
    ApplyGravity(r);
    rb.updateInertiaTensor();
    r.obj.layers = SolidLayers(r);
    if (readd && (wasIn || !r.shapeDirty)) AddToWorld(r.obj);
}

void WorldImpl::TeleportBody(BodyRecord& r, const Vector3& pos, const Quaternion& rot) {
    const btTransform t = ToBt(pos, rot) * r.offset;
    r.rb->setWorldTransform(t);
    r.rb->setInterpolationWorldTransform(t);
    r.rb->updateInertiaTensor();
    r.rb->activate(true);
    if (r.obj.inWorld) world_->updateSingleAabb(r.rb.get());
}

void WorldImpl::Rebuild() {
    // Layers and re-parenting are noticed here, so a change made during a frame acts at the next step.
    for (auto& c : colliders_) {
        if (c->component->transform().parent() != c->parentSeen) {
            ownersDirty_ = true;
            c->shapeDirty = true;
        }
        if (!c->shapeDirty && LossyScale(c->component->transform()) != c->scaleSeen) {
            c->shapeDirty = true;
            structureDirty_ = true;
        }
        // A collider's own layer counts, also inside a body: the pairs it is in are filtered again.
        const int layer = ValidLayer(c->component->gameObject().layer);
        if (layer != c->layer) {
            c->layer = layer;
            RemoveFromWorld(c->own);
            if (c->owner && !c->component->isTrigger()) RemoveFromWorld(c->owner->obj);
            structureDirty_ = true;
        }
    }
    for (auto& b : bodies_) {
        if (b->component->transform().parent() != b->parentSeen) writeOrderDirty_ = true;
        if (b->solids.empty() && b->obj.inWorld && b->obj.layers != SolidLayers(*b)) {
            RemoveFromWorld(b->obj);
            structureDirty_ = true;
        }
    }
    if (readdAll_) {
        for (auto& c : colliders_) RemoveFromWorld(c->own);
        for (auto& b : bodies_) RemoveFromWorld(b->obj);
        readdAll_ = false;
        structureDirty_ = true;
    }
    if (ownersDirty_) {
        ResolveOwners();
        structureDirty_ = true;
    }
    if (!structureDirty_) return;

    for (auto& c : colliders_) {
        if (!c->shapeDirty) continue;
        if (c->owner && !c->component->isTrigger()) {
            RemoveFromWorld(c->owner->obj);
            c->owner->shapeDirty = true;
        }
        RemoveFromWorld(c->own);
        BuildColliderShape(*c);
    }
    for (auto& b : bodies_) {
        if (b->shapeDirty) {
            BuildBodyShape(*b);
        } else if (!b->obj.inWorld) {
            b->obj.layers = SolidLayers(*b);
            AddToWorld(b->obj);
        }
    }
    for (auto& c : colliders_) {
        if (!c->needsOwnObject()) continue;
        if (!c->own.inWorld || c->own.body != c->owner) SetUpOwnObject(*c);
    }
    for (auto& j : joints_) {
        if (!j->dirty) continue;
        j->dirty = false;
        if (j->constraint) world_->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
        Rigidbody* own = j->component->gameObject().GetComponent<Rigidbody>();
        BodyRecord* a = own ? own->record_ : nullptr;
        if (a == nullptr) {
            // A disabled body is only away for now; a missing one is a mistake in the scene.
            if (own == nullptr) {
                Log::Error(
                    fmt::format("FixedJoint on '{}' has no rigid body to hold", j->component->gameObject().name));
            }
            continue;
        }
        BodyRecord* b = nullptr;
        if (j->component->connectedBody_.get() != nullptr) {
            b = j->component->connectedBody_.get()->record_;
            if (b == nullptr || b == a) continue;
        } else if (j->component->hadConnectedBody_) {
            continue;  // its body is gone: the joint holds nothing
        }
        const btTransform& ta = a->rb->getWorldTransform();
        if (b) {
            j->constraint = std::make_unique<btFixedConstraint>(*a->rb, *b->rb, btTransform::getIdentity(),
                                                                b->rb->getWorldTransform().inverse() * ta);
        } else {
            j->constraint = std::make_unique<btFixedConstraint>(*a->rb, btTypedConstraint::getFixedBody(),
                                                                btTransform::getIdentity(), ta);
        }
        j->a = a;
        j->b = b;
        world_->addConstraint(j->constraint.get(), true);
        a->rb->activate(true);
        if (b) b->rb->activate(true);
    }
    structureDirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Poses

void WorldImpl::PushPoses() {
    for (auto& bp : bodies_) {
        BodyRecord& r = *bp;
        if (!r.obj.inWorld) continue;
        Transform& t = r.component->transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (p != r.lastPos || q != r.lastRot) {
            TeleportBody(r, p, q);
            r.lastPos = p;
            r.lastRot = q;
        }
        if (r.movePos || r.moveRot) {
            const btTransform target = ToBt(r.movePos.value_or(p), r.moveRot.value_or(q)) * r.offset;
            if (r.component->isKinematic_) {
                // Only the pose moves; Bullet derives the velocity that carries the body there.
                r.rb->setWorldTransform(target);
            } else {
                TeleportBody(r, r.movePos.value_or(p), r.moveRot.value_or(q));
            }
        }
        if (r.directShape && !r.solids[0]->onOwnerObject()) {
            // The collider's object moved on its body (an animated model): carry the body along.
            ColliderRecord& c = *r.solids[0];
            const btTransform local = ColliderLocalToBody(*c.component, *r.component);
            if (local.getOrigin() != c.localToBody.getOrigin() || local.getRotation() != c.localToBody.getRotation()) {
                c.localToBody = r.offset = local;
                r.offsetInverse = local.inverse();
                TeleportBody(r, r.lastPos, r.lastRot);
            }
        } else if (!r.directShape && !r.solids.empty()) {
            bool changed = false;
            for (size_t i = 0; i < r.solids.size(); ++i) {
                ColliderRecord& c = *r.solids[i];
                if (c.onOwnerObject()) continue;
                const btTransform local = ColliderLocalToBody(*c.component, *r.component);
                if (local.getOrigin() == c.localToBody.getOrigin() &&
                    local.getRotation() == c.localToBody.getRotation())
                    continue;
                c.localToBody = local;
                r.compound->updateChildTransform(static_cast<int>(i), local, false);
                changed = true;
            }
            if (changed) {
                r.compound->recalculateLocalAabb();
                world_->updateSingleAabb(r.rb.get());
            }
        }
        r.preStepVelocity = ToVec(r.rb->getLinearVelocity());
        const bool placed = (r.movePos || r.moveRot) && !r.component->isKinematic_;
        r.fromPos = placed ? r.movePos.value_or(p) : p;
        r.fromRot = placed ? r.moveRot.value_or(q) : q;
        r.toPos = r.fromPos;
        r.toRot = r.fromRot;
        r.stepStart = r.rb->getWorldTransform();
    }
    for (auto& cp : colliders_) {
        ColliderRecord& c = *cp;
        if (!c.own.inWorld) continue;
        if (c.owner) {
            if (!c.onOwnerObject()) c.localToBody = ColliderLocalToBody(*c.component, *c.owner->component);
            const btTransform t = c.owner->ObjectPose() * c.localToBody;
            c.ownObject->setWorldTransform(t);
            c.ownObject->setInterpolationWorldTransform(t);
            continue;
        }
        Transform& t = c.component->transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (p == c.staticPos && q == c.staticRot) continue;
        c.staticPos = p;
        c.staticRot = q;
        const btTransform before = c.ownObject->getWorldTransform();
        c.ownObject->setWorldTransform(ToBt(t.TransformPoint(c.component->center()), q));
        world_->updateSingleAabb(c.ownObject.get());
        WakeBodiesAround(*c.ownObject->getCollisionShape(), before);
        WakeBodiesAround(*c.ownObject->getCollisionShape(), c.ownObject->getWorldTransform());
    }
}

// Sleeping bodies where a static collider was or now is must notice it moved.
void WorldImpl::WakeBodiesAround(const btCollisionShape& shape, const btTransform& pose) {
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    WakeBodiesIn(lo, hi);
}

void WorldImpl::WakeBodiesIn(const btVector3& lo, const btVector3& hi) {
    struct Waker final : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            if (btRigidBody* rb = btRigidBody::upcast(static_cast<btCollisionObject*>(proxy->m_clientObject))) {
                if (!rb->isStaticOrKinematicObject() && !rb->isActive()) rb->activate(true);
            }
            return true;
        }
    } waker;
    const btVector3 slack(kContactOffset, kContactOffset, kContactOffset);
    broadphase_->aabbTest(lo - slack, hi + slack, waker);
}

void WorldImpl::SortWriteOrder() {
    writeOrder_.clear();
    for (auto& b : bodies_) {
        b->parentSeen = b->component->transform().parent();
        b->depth = 0;
        for (const Transform* t = b->parentSeen; t != nullptr; t = t->parent()) ++b->depth;
        writeOrder_.push_back(b.get());
    }
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](const BodyRecord* a, const BodyRecord* b) { return a->depth < b->depth; });
    writeOrderDirty_ = false;
}

// Parents first: writing a parent's pose moves its children's Transforms, so a child written
// before it would be carried off its own simulated pose.
void WorldImpl::PullPoses() {
    if (writeOrderDirty_) SortWriteOrder();
    for (BodyRecord* bp : writeOrder_) {
        BodyRecord& r = *bp;
        const bool moved = r.movePos || r.moveRot;
        r.movePos.reset();
        r.moveRot.reset();
        if (!r.obj.inWorld) continue;
        if (r.component->isKinematic_ ? !moved : !r.rb->isActive()) continue;
        const btTransform w = r.ObjectPose();
        Transform& t = r.component->transform();
        t.SetPosition(ToVec(w.getOrigin()));
        t.SetRotation(ToQuat(w.getRotation()));
        // What the Transform hands back is what the next step compares against.
        r.lastPos = t.position();
        r.lastRot = t.rotation();
        r.toPos = r.lastPos;
        r.toRot = r.lastRot;
    }
}

void WorldImpl::RenderPose(const BodyRecord& r, Vector3& position, Quaternion& rotation) const {
    const Transform& t = r.component->transform();
    position = t.position();
    rotation = t.rotation();
    if (!r.obj.inWorld || position != r.toPos || rotation != r.toRot || !(lastStepDt_ > 0)) return;
    const float alpha = std::clamp((Time::time - lastStepTime_) / lastStepDt_, 0.0f, 1.0f);
    position = glm::mix(r.fromPos, r.toPos, alpha);
    rotation = math::Slerp(r.fromRot, r.toRot, alpha);
}

// ---------------------------------------------------------------------------------------------
// Sweeping fast bodies

namespace {

// What stops a swept body: the nearest solid it runs into.
class SolidSweep final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SolidSweep(const WorldImpl& world, const BodyRecord& body, const Collider* self, const btVector3& from,
               const btVector3& to)
        : ClosestConvexResultCallback(from, to), world_(world), body_(body), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysObject* o = ObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return o != nullptr && !o->isTrigger && world_.SweepMeets(body_, *o);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const PhysObject* o = ObjectOf(r.m_hitCollisionObject);
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        if (o == nullptr || !WorldImpl::CollidersMeet(self_, world_.ColliderAt(*o, child))) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace
                                     ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Moving along or away from a surface is no impact (a ball rolling fast over the ground).
        if (normal.dot(m_convexToWorld - m_convexFromWorld) >= -kContactOffset) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    const WorldImpl& world_;
    const BodyRecord& body_;
    const Collider* self_;
};

// Every trigger a swept body passes through.
class TriggerSweep final : public btCollisionWorld::ConvexResultCallback {
public:
    TriggerSweep(WorldImpl& world, BodyRecord& body, Collider* self) : world_(world), body_(body), self_(self) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysObject* o = ObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return o != nullptr && o->isTrigger && o->collider != nullptr && world_.SweepMeets(body_, *o);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        PhysObject* o = ObjectOf(r.m_hitCollisionObject);
        Collider* trigger = o->collider->component;
        if (WorldImpl::CollidersMeet(self_, trigger)) {
            world_.crossings().push_back({o, &body_.obj, trigger, self_, ToVec(r.m_hitPointLocal)});
        }
        return m_closestHitFraction;  // stays 1: every trigger on the way counts
    }

private:
    WorldImpl& world_;
    BodyRecord& body_;
    Collider* self_;
};

}  // namespace

bool WorldImpl::SweepMeets(const BodyRecord& body, const PhysObject& other) const {
    if (other.body == &body || !ShouldCollide(body.obj, other)) return false;
    if (other.isTrigger || other.body == nullptr || other.body->component->isKinematic()) return true;
    return body.component->collisionDetectionMode() == CollisionDetectionMode::ContinuousDynamic;
}

void WorldImpl::SweepFastBodies() {
    for (auto& b : bodies_) {
        const BodyRecord& r = *b;
        if (!r.obj.inWorld || r.solids.empty() || r.component->isKinematic_ || !r.component->detectCollisions_ ||
            r.component->collisionDetectionMode() == CollisionDetectionMode::Discrete || !r.rb->isActive())
            continue;
        SweepBody(*b);
    }
}

// Each collider of the body is swept along the body's motion in the step (its turn in the step is
// left out); the body stops where the first of them meets a solid, keeping its velocity, so the
// contact there is an ordinary one in the next step.
void WorldImpl::SweepBody(BodyRecord& r) {
    const btTransform start = r.stepStart;
    btTransform end = r.rb->getWorldTransform();
    btVector3 motion = end.getOrigin() - start.getOrigin();
    if (motion.length2() <= r.sweepThreshold * r.sweepThreshold) return;
    auto colliderStart = [&](const ColliderRecord& c) { return r.directShape ? start : start * c.localToBody; };
    float fraction = 1;
    for (ColliderRecord* c : r.solids) {
        if (c->core == nullptr) continue;
        const btTransform from = colliderStart(*c);
        btTransform to = from;
        to.setOrigin(from.getOrigin() + motion);
        SolidSweep sweep(*this, r, c->component, from.getOrigin(), to.getOrigin());
        world_->convexSweepTest(c->core.get(), from, to, sweep);
        if (sweep.hasHit()) fraction = std::min(fraction, static_cast<float>(sweep.m_closestHitFraction));
    }
    if (fraction < 1) {
        motion *= fraction;
        end.setOrigin(start.getOrigin() + motion);
        r.rb->setWorldTransform(end);
        r.rb->setInterpolationWorldTransform(end);
    }
    for (ColliderRecord* c : r.solids) {
        const btTransform from = colliderStart(*c);
        btTransform to = from;
        to.setOrigin(from.getOrigin() + motion);
        TriggerSweep sweep(*this, r, c->component);
        world_->convexSweepTest(static_cast<const btConvexShape*>(c->shape.get()), from, to, sweep);
    }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void WorldImpl::Step(float dt) {
    if (!(dt > 0)) return;
    ++stepCount_;
    lastStepTime_ = Time::fixedTime;
    lastStepDt_ = dt;
    if (Physics::gravity != gravitySeen_) {
        gravitySeen_ = Physics::gravity;
        world_->setGravity(ToBt(gravitySeen_));
        for (auto& b : bodies_) {
            ApplyGravity(*b);
            // A body asleep under the old gravity must feel the new one.
            if (!b->component->isKinematic_) b->rb->activate(true);
        }
    }
    Rebuild();
    PushPoses();
    world_->stepSimulation(dt, 0, dt);
    SweepFastBodies();
    PullPoses();
    Dispatch();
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

void WorldImpl::CombineMaterials() {
    static const PhysicMaterial kDefault{};
    const int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const PhysObject* a = ObjectOf(m->getBody0());
        const PhysObject* b = ObjectOf(m->getBody1());
        if (!a || !b) continue;
        const btRigidBody* ra = btRigidBody::upcast(m->getBody0());
        const btRigidBody* rb = btRigidBody::upcast(m->getBody1());
        const bool mixed = !IsSingleLayer(a->layers) || !IsSingleLayer(b->layers);
        for (int p = m->getNumContacts() - 1; p >= 0; --p) {
            btManifoldPoint& pt = m->getContactPoint(p);
            const Collider* ca = ColliderAt(*a, pt.m_index0);
            const Collider* cb = ColliderAt(*b, pt.m_index1);
            if (mixed && !CollidersMeet(ca, cb)) {
                // The objects meet on some layers, these two colliders do not: they pass.
                m->removeContactPoint(p);
                continue;
            }
            const PhysicMaterial& ma = ca ? ca->material() : kDefault;
            const PhysicMaterial& mb = cb ? cb->material() : kDefault;
            btVector3 rel(0, 0, 0);
            if (ra) rel += ra->getVelocityInLocalPoint(pt.getPositionWorldOnA() - ra->getCenterOfMassPosition());
            if (rb) rel -= rb->getVelocityInLocalPoint(pt.getPositionWorldOnB() - rb->getCenterOfMassPosition());
            const btVector3 tangential = rel - pt.m_normalWorldOnB * rel.dot(pt.m_normalWorldOnB);
            const bool sliding = tangential.length2() > kStaticFrictionSpeed * kStaticFrictionSpeed;
            pt.m_combinedFriction =
                sliding ? Combine(ma.dynamicFriction, mb.dynamicFriction, ma.frictionCombine, mb.frictionCombine)
                        : Combine(ma.staticFriction, mb.staticFriction, ma.frictionCombine, mb.frictionCombine);
            pt.m_combinedRestitution = Combine(ma.bounciness, mb.bounciness, ma.bounceCombine, mb.bounceCombine);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Ray casts

namespace {

class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(const WorldImpl& world, uint32_t mask) : world_(world), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysObject* o = ObjectOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (o == nullptr) return false;
        if (o->isTrigger && !Physics::queriesHitTriggers) return false;
        if (o->body && !o->body->component->detectCollisions()) return false;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const PhysObject* o = ObjectOf(r.m_collisionObject);
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = o ? world_.ColliderAt(*o, child) : nullptr;
        if (c == nullptr || r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        // Layers are per collider object, also inside a body.
        if ((mask_ & (1u << ValidLayer(c->gameObject().layer))) == 0) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal_ = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        collider_ = c;
        return r.m_hitFraction;
    }

    Collider* collider() const { return collider_; }
    btVector3 normal() const { return normal_; }

private:
    const WorldImpl& world_;
    uint32_t mask_;
    Collider* collider_ = nullptr;
    btVector3 normal_{0, 0, 0};
};

}  // namespace

std::optional<RaycastHit> WorldImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                             uint32_t layerMask) {
    const float length = glm::length(direction);
    if (!(length > 0) || !(maxDistance >= 0) || std::isnan(length)) return std::nullopt;
    // Components created since the last step join now; poses are those of the last step.
    if (structureDirty_ || ownersDirty_ || readdAll_) Rebuild();
    const float reach = std::min(maxDistance, 1.0e6f);
    const Vector3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    RayCallback callback(*this, layerMask);
    // The default ray test against round shapes is off by millimetres and its normal by degrees.
    callback.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_->rayTest(from, to, callback);
    if (callback.collider() == nullptr) return std::nullopt;
    RaycastHit hit;
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToVec(callback.normal()));
    hit.collider = callback.collider();
    return hit;
}

// ---------------------------------------------------------------------------------------------
// Contact and trigger callbacks

namespace {

PairEvent ExitOf(const PairState& pair) {
    PairEvent exit;
    static_cast<PairSides&>(exit) = pair;
    exit.kind = PairEvent::Kind::Exit;
    exit.pairSerial = pair.serial;
    return exit;
}

}  // namespace

Vector3 WorldImpl::VelocityOf(const PhysObject& object) const {
    return object.body ? object.body->preStepVelocity : Vector3(0.0f);
}

void WorldImpl::CollectTouches(std::map<PairKey, PairEvent>& touches) {
    const int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        PhysObject* a = ObjectOf(m->getBody0());
        PhysObject* b = ObjectOf(m->getBody1());
        if (!a || !b || !ShouldCollide(*a, *b)) continue;
        const bool trigger = a->isTrigger || b->isTrigger;
        const float threshold = trigger ? 0.0f : kContactOffset;
        const bool flip = b->serial < a->serial;
        PhysObject* first = flip ? b : a;
        PhysObject* second = flip ? a : b;
        PairEvent* event = nullptr;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > threshold) continue;
            if (event == nullptr) {
                event = &touches[{first->serial, second->serial}];
                event->first = first;
                event->second = second;
                event->trigger = trigger;
            }
            PairPoint point;
            Collider* ca = ColliderAt(*a, pt.m_index0);
            Collider* cb = ColliderAt(*b, pt.m_index1);
            const Vector3 onA = ToVec(pt.getPositionWorldOnA());
            const Vector3 onB = ToVec(pt.getPositionWorldOnB());
            const Vector3 towardsA = ToVec(pt.m_normalWorldOnB);
            point.firstCollider = flip ? cb : ca;
            point.secondCollider = flip ? ca : cb;
            point.onFirst = flip ? onB : onA;
            point.onSecond = flip ? onA : onB;
            point.normal = flip ? -towardsA : towardsA;
            point.separation = pt.getDistance();
            point.impulse = pt.getAppliedImpulse();
            if (point.firstCollider == nullptr || point.secondCollider == nullptr) continue;
            if (event->points.empty()) {
                event->firstCollider = point.firstCollider;
                event->secondCollider = point.secondCollider;
            }
            event->points.push_back(point);
        }
    }
    for (const Crossing& x : crossings_) {
        if (x.triggerCollider->record_ == nullptr || x.bodyCollider->record_ == nullptr) continue;
        const bool flip = x.body->serial < x.trigger->serial;
        PhysObject* first = flip ? x.body : x.trigger;
        PhysObject* second = flip ? x.trigger : x.body;
        PairEvent& event = touches[{first->serial, second->serial}];
        if (event.points.empty()) {
            event.first = first;
            event.second = second;
            event.trigger = true;
            event.firstCollider = flip ? x.bodyCollider : x.triggerCollider;
            event.secondCollider = flip ? x.triggerCollider : x.bodyCollider;
        }
        PairPoint point;
        point.firstCollider = event.firstCollider;
        point.secondCollider = event.secondCollider;
        point.onFirst = point.onSecond = x.point;
        event.points.push_back(point);
    }
    crossings_.clear();
    std::erase_if(touches, [](const auto& kv) { return kv.second.points.empty(); });
}

void WorldImpl::Dispatch() {
    std::map<PairKey, PairEvent> touches;
    CollectTouches(touches);
    pending_.clear();
    dispatching_ = true;
    // Pairs that no longer touch.
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (touches.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (it->second.entered) pending_.push_back(ExitOf(it->second));
        it = pairs_.erase(it);
    }
    for (auto& [key, touch] : touches) {
        auto [it, isNew] = pairs_.try_emplace(key);
        PairState& pair = it->second;
        if (isNew || pair.trigger != touch.trigger) {
            pair = PairState{};
            pair.serial = nextPairSerial_++;
            touch.kind = PairEvent::Kind::Enter;
        } else {
            touch.kind = PairEvent::Kind::Stay;
        }
        static_cast<PairSides&>(pair) = touch;
        touch.pairSerial = pair.serial;
        pending_.push_back(std::move(touch));
    }
    for (size_t i = 0; i < pending_.size(); ++i) RunEvent(i);
    dispatching_ = false;
    pending_.clear();
}

// Callbacks may add, remove or disable anything. An event is checked just before it runs, and
// whoever removes one of its objects meanwhile finishes or cancels it first (EndPairsOf), so no
// event ever names a record that is gone.
void WorldImpl::RunEvent(size_t index) {
    PairEvent& event = pending_[index];  // a deque: stays put while callbacks add events
    if (event.done) return;
    event.done = true;
    if (event.kind != PairEvent::Kind::Exit) {
        auto it = pairs_.find({event.first->serial, event.second->serial});
        if (it == pairs_.end() || it->second.serial != event.pairSerial) return;
        if (event.kind == PairEvent::Kind::Enter) it->second.entered = true;
    }
    event.sides = 1;
    DeliverSide(event, true);
    if (event.sides == 1) {
        event.sides = 2;
        DeliverSide(event, false);
    }
    event.delivered = true;
}

void WorldImpl::EndPairsOf(const PhysObject* object, const Collider* collider) {
    auto involves = [&](const PairSides& p) {
        return (object && (p.first == object || p.second == object)) ||
               (collider && (p.firstCollider == collider || p.secondCollider == collider));
    };
    const size_t start = pending_.size();
    // An event under way when one of its objects goes: every component still to hear it hears it
    // now, so that the Exit below comes after it for everyone.
    for (size_t i = 0; i < start; ++i) {
        PairEvent& e = pending_[i];
        if (e.sides == 0 || e.delivered || !involves(e)) continue;
        e.delivered = true;  // from here on its records may go
        if (e.sides == 1) {
            DeliverSide(e, true);
            e.sides = 2;
        }
        DeliverSide(e, false);
    }
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        const PairState& p = it->second;
        if (!involves(p)) {
            ++it;
            continue;
        }
        if (p.entered) pending_.push_back(ExitOf(p));
        it = pairs_.erase(it);
    }
    // Events of pairs that go on without this collider (a body's other colliders still touch)
    // no longer name it.
    if (collider) {
        for (PairEvent& e : pending_) {
            std::erase_if(e.points, [collider](const PairPoint& p) {
                return p.firstCollider == collider || p.secondCollider == collider;
            });
        }
        ++pointsRevision_;
    }
    // Exits waiting to run go out now, while the leaving side still exists; Enters and Stays of
    // its pairs are void.
    const size_t end = pending_.size();
    for (size_t i = 0; i < end; ++i) {
        PairEvent& e = pending_[i];
        if (e.done || !involves(e)) continue;
        if (e.kind == PairEvent::Kind::Exit) {
            RunEvent(i);
        } else {
            e.done = true;
        }
    }
    if (!dispatching_) pending_.clear();
}

void WorldImpl::DeliverSide(PairEvent& event, bool firstSide) {
    PhysObject* self = firstSide ? event.first : event.second;
    PhysObject* other = firstSide ? event.second : event.first;
    Collider* selfCollider = firstSide ? event.firstCollider : event.secondCollider;
    Collider* otherCollider = firstSide ? event.secondCollider : event.firstCollider;
    if (selfCollider == nullptr || otherCollider == nullptr) return;

    GameObject* recipients[2] = {nullptr, nullptr};
    GameObject* bodyObject = self->body ? &self->body->component->gameObject() : nullptr;
    if (event.trigger) {
        recipients[0] = &selfCollider->gameObject();
        if (bodyObject != recipients[0]) recipients[1] = bodyObject;
    } else {
        recipients[0] = bodyObject ? bodyObject : &selfCollider->gameObject();
    }
    // A callback may end the pair and hand the rest of this side the event itself (EndPairsOf).
    HeardList& heard = event.heard[firstSide ? 0 : 1];
    auto firstTime = [&heard](Component& c) { return heard.Add(&c); };

    if (event.trigger) {
        for (GameObject* go : recipients) {
            if (go == nullptr) continue;
            ForEachComponent(*go, componentScratch_, [&](Component& c) {
                if (!firstTime(c)) return;
                switch (event.kind) {
                    case PairEvent::Kind::Enter:
                        RunGuarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(*otherCollider); });
                        break;
                    case PairEvent::Kind::Stay:
                        RunGuarded(c, "OnTriggerStay", [&] { c.OnTriggerStay(*otherCollider); });
                        break;
                    case PairEvent::Kind::Exit:
                        RunGuarded(c, "OnTriggerExit", [&] { c.OnTriggerExit(*otherCollider); });
                        break;
                }
            });
        }
        return;
    }

    Collision col;
    col.collider = otherCollider;
    col.rigidbody = other->body ? other->body->component : nullptr;
    col.gameObject = other->body ? &other->body->component->gameObject() : &otherCollider->gameObject();
    col.transform = &col.gameObject->transform();
    col.relativeVelocity = VelocityOf(*other) - VelocityOf(*self);
    // The points are read again whenever a removed collider was struck from them meanwhile.
    uint64_t pointsSeen = pointsRevision_ - 1;
    auto readPoints = [&] {
        col.contacts.clear();
        col.impulse = Vector3(0.0f);
        for (const PairPoint& p : event.points) {
            ContactPoint cp;
            cp.point = firstSide ? p.onSecond : p.onFirst;
            cp.normal = firstSide ? p.normal : -p.normal;
            cp.separation = p.separation;
            cp.thisCollider = firstSide ? p.firstCollider : p.secondCollider;
            cp.otherCollider = firstSide ? p.secondCollider : p.firstCollider;
            col.impulse += cp.normal * p.impulse;
            col.contacts.push_back(cp);
        }
        pointsSeen = pointsRevision_;
    };
    const Collision& snapshot = col;
    ForEachComponent(*recipients[0], componentScratch_, [&](Component& c) {
        if (!firstTime(c)) return;
        if (pointsSeen != pointsRevision_) readPoints();
        switch (event.kind) {
            case PairEvent::Kind::Enter:
                RunGuarded(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(snapshot); });
                break;
            case PairEvent::Kind::Stay: RunGuarded(c, "OnCollisionStay", [&] { c.OnCollisionStay(snapshot); }); break;
            case PairEvent::Kind::Exit: RunGuarded(c, "OnCollisionExit", [&] { c.OnCollisionExit(snapshot); }); break;
        }
    });
}

}  // namespace physics_detail
}  // namespace engine
