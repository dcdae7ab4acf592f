// The step itself: gravity, materials per contact point, Bullet's solver and integration, and
// the sweep of fast bodies along the way they moved.
#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

namespace {

constexpr float kStaticFrictionSpeed = 0.05f;  // below this sliding speed static friction holds

float Combine(float a, float b, PhysicMaterialCombine modeA, PhysicMaterialCombine modeB) {
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
        case PhysicMaterialCombine::Average: break;
    }
    return (a + b) * 0.5f;
}

}  // namespace

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    owner_.CombineMaterials();
    btDiscreteDynamicsWorld::solveConstraints(info);
}

namespace {

// Where the body's pose goes in a step of dt. A body that does not spin (every upright player)
// keeps its basis as it is: Bullet's own integration would take it through a quaternion and back,
// which is most of the cost of the step's integration and changes nothing but rounding.
bool PredictPose(btRigidBody& body, btScalar dt, btTransform& predicted) {
    if (!body.getAngularVelocity().isZero()) {
        body.predictIntegratedTransform(dt, predicted);
        return false;
    }
    const btTransform& now = body.getWorldTransform();
    predicted.setBasis(now.getBasis());
    predicted.setOrigin(now.getOrigin() + body.getLinearVelocity() * dt);
    return true;
}

}  // namespace

// The engine's drag stands in for Bullet's damping, which is left at zero: raising one to the
// power of the step for every body would only multiply its velocity by one.
void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (body.isStaticOrKinematicObject()) continue;
        if (body.getLinearDamping() != 0 || body.getAngularDamping() != 0) body.applyDamping(dt);
        PredictPose(body, dt, body.getInterpolationWorldTransform());
    }
}

// As Bullet's own, without its sweep, which is off for every body (SweepFastBodies instead).
void DynamicsWorld::integrateTransforms(btScalar dt) {
    if (m_applySpeculativeContactRestitution) {
        btDiscreteDynamicsWorld::integrateTransforms(dt);
        return;
    }
    btTransform predicted;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        body.setHitFraction(1);
        if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
        if (!PredictPose(body, dt, predicted)) {
            body.proceedToTransform(predicted);
            continue;
        }
        body.setInterpolationWorldTransform(predicted);
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        body.setInterpolationAngularVelocity(body.getAngularVelocity());
        body.setWorldTransform(predicted);
        // The basis did not turn, so the world inertia stands as it was.
    }
}

namespace {

// How much wider than itself a trigger riding on a body is filed in the broadphase.
constexpr float kLooseMargin = 0.5f;

}  // namespace

// As Bullet's own, except for triggers that ride on a body (a player's handoff reach): each is
// filed with bounds a margin wider than itself, filed again only once it leaves them, so most
// steps it does not touch the broadphase. Wider bounds only add pairs to look at, and a trigger
// meets few layers; its contacts are the narrowphase's, as before.
void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
        const PhysObject* o = ObjectOf(object);
        if (o != nullptr && o->filedLoosely()) {
            FollowLoosely(*object);
        } else if (!FollowUpright(*object)) {
            updateSingleAabb(object);
        }
    }
}

// A capsule body whose step does not turn it (an upright player): Bullet's own bounds over where
// it is and where the step takes it, as updateSingleAabb finds them, the capsule's extent worked
// out once for both poses.
bool DynamicsWorld::FollowUpright(btCollisionObject& object) {
    const btCollisionShape& shape = *object.getCollisionShape();
    if (shape.getShapeType() != CAPSULE_SHAPE_PROXYTYPE || !getDispatchInfo().m_useContinuous ||
        object.getInternalType() != btCollisionObject::CO_RIGID_BODY || object.isStaticOrKinematicObject())
        return false;
    const btTransform& now = object.getWorldTransform();
    const btTransform& next = object.getInterpolationWorldTransform();
    if (now.getBasis() != next.getBasis()) return false;
    // As btCapsuleShape::getAabb.
    const auto& capsule = static_cast<const btCapsuleShape&>(shape);
    const btScalar radius = capsule.getRadius();
    btVector3 halfExtents(radius, radius, radius);
    halfExtents[capsule.getUpAxis()] = radius + capsule.getHalfHeight();
    const btMatrix3x3 absBasis = now.getBasis().absolute();
    const btVector3 extent = halfExtents.dot3(absBasis[0], absBasis[1], absBasis[2]);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    btVector3 lo = now.getOrigin() - extent;
    btVector3 hi = now.getOrigin() + extent;
    lo -= threshold;
    hi += threshold;
    btVector3 lo2 = next.getOrigin() - extent;
    btVector3 hi2 = next.getOrigin() + extent;
    lo2 -= threshold;
    hi2 += threshold;
    lo.setMin(lo2);
    hi.setMax(hi2);
    // Bounds that large mean something went wrong: Bullet's own path reports it.
    if (!((hi - lo).length2() < btScalar(1e12))) return false;
    getBroadphase()->setAabb(object.getBroadphaseHandle(), lo, hi, getDispatcher());
    return true;
}

void DynamicsWorld::FollowLoosely(btCollisionObject& object) {
    btVector3 lo, hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    PhysObject& o = *ObjectOf(&object);
    o.tightLo = lo;
    o.tightHi = hi;
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    const btVector3& fileLo = proxy->m_aabbMin;
    const btVector3& fileHi = proxy->m_aabbMax;
    if (fileLo.x() <= lo.x() && fileLo.y() <= lo.y() && fileLo.z() <= lo.z() && hi.x() <= fileHi.x() &&
        hi.y() <= fileHi.y() && hi.z() <= fileHi.z())
        return;
    const btVector3 margin(kLooseMargin, kLooseMargin, kLooseMargin);
    getBroadphase()->setAabb(proxy, lo - margin, hi + margin, getDispatcher());
    o.filedWide = true;
}

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const btBroadphaseProxy* p0 = pair.m_pProxy0;
    const btBroadphaseProxy* p1 = pair.m_pProxy1;
    const PhysObject* o0 = ObjectOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysObject* o1 = ObjectOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    const bool loose0 = o0 != nullptr && o0->filedLoosely();
    const bool loose1 = o1 != nullptr && o1->filedLoosely();
    if (loose0 || loose1) {
        const btVector3& lo0 = loose0 ? o0->tightLo : p0->m_aabbMin;
        const btVector3& hi0 = loose0 ? o0->tightHi : p0->m_aabbMax;
        const btVector3& lo1 = loose1 ? o1->tightLo : p1->m_aabbMin;
        const btVector3& hi1 = loose1 ? o1->tightHi : p1->m_aabbMax;
        if (!TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) {
            if (pair.m_algorithm != nullptr) {
                pair.m_algorithm->~btCollisionAlgorithm();
                dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
                pair.m_algorithm = nullptr;
            }
            return;
        }
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Fast bodies are swept and stopped at the time of impact instead (SweepFastBodies); the contact
// itself is then an ordinary one in the next step, so it bounces by its material and reports the
// velocity it hit with.
void DynamicsWorld::createPredictiveContacts(btScalar) { releasePredictiveContacts(); }

void WorldImpl::FollowGravity() {
    if (Physics::gravity != gravitySeen_) {
        gravitySeen_ = Physics::gravity;
        world_->setGravity(ToBt(gravitySeen_));
        for (auto& b : bodies_) {
            ApplyGravity(*b);
            // A body asleep under the old gravity must feel the new one.
            if (!b->component->isKinematic_) b->rb->activate(true);
        }
    }
}

// Exactly one Bullet step of dt, no substeps: velocities first, then positions.
void WorldImpl::Simulate(float dt) { world_->stepSimulation(dt, 0, dt); }

// Materials are combined per contact point just before the solver runs, so a material swapped
// during a step's callbacks acts from the next step on, and static friction holds only while the
// surfaces do not slide.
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

namespace {

// Whether anything the sweep would look at lies within the box its shape passes through. Bullet's
// sweep looks only at objects whose bounds meet that box and asks the callback about each first;
// a sweep with none to ask about finds nothing, so it need not run (a ball high in the air).
bool AnyToSweep(btBroadphaseInterface& broadphase, const btConvexShape& shape, const btTransform& from,
                const btVector3& motion, const btCollisionWorld::ConvexResultCallback& sweep) {
    btVector3 lo, hi;
    shape.getAabb(from, lo, hi);
    btVector3 endLo = lo + motion, endHi = hi + motion;
    // Bullet widens its box for the turn it reads between two poses of one basis, a rounding's worth.
    const btVector3 slack(kContactOffset, kContactOffset, kContactOffset);
    lo.setMin(endLo);
    hi.setMax(endHi);
    lo -= slack;
    hi += slack;
    struct Asker final : btBroadphaseAabbCallback {
        explicit Asker(const btCollisionWorld::ConvexResultCallback& s) : sweep(s) {}
        bool process(const btBroadphaseProxy* proxy) override {
            // The tree goes on through every leaf whatever this answers.
            if (!found) found = sweep.needsCollision(const_cast<btBroadphaseProxy*>(proxy));
            return !found;
        }
        const btCollisionWorld::ConvexResultCallback& sweep;
        bool found = false;
    } asker(sweep);
    broadphase.aabbTest(lo, hi, asker);
    return asker.found;
}

}  // namespace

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
        if (!AnyToSweep(*broadphase_, *c->core, from, motion, sweep)) continue;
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
        const auto& shape = static_cast<const btConvexShape&>(*c->shape);
        if (!AnyToSweep(*broadphase_, shape, from, motion, sweep)) continue;
        world_->convexSweepTest(&shape, from, to, sweep);
    }
}

}  // namespace engine::physics_detail
