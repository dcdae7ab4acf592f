// Queries: rays and shapes against what the world holds as of the last step.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>

#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

namespace {

// Sorts out whole objects before Bullet tests their shapes. Layers have to wait for the hit, since
// the colliders of one body may be on different layers.
bool QueryableProxy(const btBroadphaseProxy* proxy) {
    const PhysObject* o = ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return o != nullptr && WorldImpl::Queryable(*o);
}

// Layers are per collider object, also inside a body.
bool InLayerMask(const Collider& c, uint32_t mask) { return (mask & (1u << ValidLayer(c.gameObject().layer))) != 0; }

// Keeps the nearest accepted hit of a ray. The fraction returned to Bullet limits the rest of the
// search, so a rejected collider must return the old one; returning its own would hide what lies
// behind it.
class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(const WorldImpl& world, uint32_t mask) : world_(world), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryableProxy(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const PhysObject* o = ObjectOf(r.m_collisionObject);
        // For a compound shape Bullet passes the child's index in m_triangleIndex. A single shape
        // has no such info and counts as child 0.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = o ? world_.ColliderAt(*o, child) : nullptr;
        if (!WorldImpl::InWorld(c) || r.m_hitFraction > m_closestHitFraction || !InLayerMask(*c, mask_))
            return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // Bullet says whether the normal is already in world space; if not, the object's rotation
        // turns it there.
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

// Components created since the last step join now, and bodies placed since then are found where
// they were put; other poses are those of the last step.
void WorldImpl::PrepareQuery() {
    // While events are being delivered the structure is left alone, so a query made from a
    // callback sees the components as they were.
    if (StructureDirty() && !Delivering()) ApplyStructure();
    RefreshStaleBounds(false);
}

// Distances are in world units whatever the length of direction: (0, 0, 5) with maxDistance 10
// reaches 10 units, not 50.
std::optional<RaycastHit> WorldImpl::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                             uint32_t layerMask) {
    const float length = glm::length(direction);
    // The negated comparisons also turn away NaN, for which every ordering test is false.
    if (!(length > 0) || !(maxDistance >= 0) || std::isnan(length)) return std::nullopt;
    PrepareQuery();
    // The cap keeps the end point finite when the caller passes infinity as the distance.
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
    // The fraction is relative to the capped ray: 0.2 of a reach of 50 is a distance of 10.
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(ToVec(callback.normal()));
    hit.collider = callback.collider();
    return hit;
}

// Decides for a whole object whether queries may see it: not while it is leaving, not as a trigger
// when queries ignore triggers, and not when its body has collision detection turned off. Rays,
// sweeps and overlaps share it, so they agree.
bool WorldImpl::Queryable(const PhysObject& o) {
    if (o.leaving) return false;
    if (o.isTrigger && !Physics::queriesHitTriggers) return false;
    if (o.body && !o.body->component->detectCollisions()) return false;
    return true;
}

// The child index matters only for a body with a compound shape, where it picks the solid; it must
// then be a valid index into solids. An object without a collider must have a body.
const btCollisionShape* WorldImpl::ShapeOf(const PhysObject& o, int child) const {
    if (o.collider) return o.collider->shape.get();
    const BodyRecord& b = *o.body;
    if (b.directShape) return b.solids[0]->shape.get();
    return b.solids[static_cast<size_t>(child)]->shape.get();
}

btTransform WorldImpl::ShapePose(const PhysObject& o, int child) const {
    const btTransform& pose = o.object->getWorldTransform();
    // With a single shape the object's pose is already the shape's pose, because the body's offset
    // is part of it.
    if (o.collider || o.body->directShape) return pose;
    // For an unrotated body at x = 10 with a child at local x = 2, the shape is at x = 12.
    return pose * o.body->solids[static_cast<size_t>(child)]->localToBody;
}

namespace {

// How far a point lies outside a shape (0 inside), in closed form for the shapes there are.
float DistanceOutside(const btCollisionShape& shape, const btTransform& pose, const btVector3& point) {
    // In the shape's own frame the formulas below need no rotation.
    const btVector3 local = pose.invXform(point);
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return std::max(0.0f, local.length() - static_cast<const btSphereShape&>(shape).getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            const int axis = c.getUpAxis();
            btVector3 onAxis(0, 0, 0);
            // The nearest point on the capsule's inner segment. With half height 1 and radius 0.5,
            // a point 2 up the axis is clamped to 1, which leaves 1 - 0.5 = 0.5 outside.
            onAxis[axis] = std::clamp(local[axis], -c.getHalfHeight(), c.getHalfHeight());
            return std::max(0.0f, (local - onAxis).length() - c.getRadius());
        }
        case BOX_SHAPE_PROXYTYPE:
            // Bullet stores box extents without the collision margin, so the full size has to be
            // asked for.
            return std::max(0.0f, BoxDistance(local, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin()));
        // A shape of another kind counts as containing the point: an overlap reports it at
        // distance 0, and a sphere sweep passes over it.
        default: return 0;
    }
}

// Keeps the nearest colliders within the radius, nearest first, in the caller's array.
class OverlapCollector final : public btBroadphaseAabbCallback {
public:
    OverlapCollector(const WorldImpl& world, const btVector3& center, float radius, uint32_t mask,
                     std::span<Collider*> results)
        : world_(world), center_(center), radius_(radius), mask_(mask), results_(results) {}

    // The broadphase offers objects whose bounds touch the search box; the exact distance decides
    // here. It returns true in every case, because a nearer collider may still come after the
    // array is full.
    bool process(const btBroadphaseProxy* proxy) override {
        const PhysObject* o = ObjectOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (o == nullptr || !o->inWorld || !WorldImpl::Queryable(*o)) return true;
        // The bounds of a compound cover all its solids, so each one is measured separately, and
        // one body can yield several colliders.
        const int children = o->collider ? 1 : (o->body->directShape ? 1 : static_cast<int>(o->body->solids.size()));
        for (int i = 0; i < children; ++i) {
            Collider* c = world_.ColliderAt(*o, i);
            if (!WorldImpl::InWorld(c) || !InLayerMask(*c, mask_)) continue;
            const float d = DistanceOutside(*world_.ShapeOf(*o, i), world_.ShapePose(*o, i), center_);
            // A collider that just touches the sphere counts as overlapping.
            if (d <= radius_) Keep(c, d);
        }
        return true;
    }

    int count() const { return count_; }

private:
    void Keep(Collider* c, float distance) {
        // The distances live in a fixed array, so at most kMost colliders are kept even if the
        // caller's array is larger.
        const size_t capacity = std::min(results_.size(), kMost);
        const size_t kept = static_cast<size_t>(count_);
        // Reading the last kept distance needs a capacity above zero, which OverlapSphere ensures
        // by returning early for an empty array.
        if (kept == capacity && distance >= distances_[kept - 1]) return;
        // Into its place among those kept, the farthest dropped when full; ties keep the order met.
        size_t at = kept < capacity ? kept : kept - 1;
        // With room for two and distances 1 and 3 kept, a new 2 starts at index 1, stays there
        // because 1 is not greater, and replaces the 3.
        for (; at > 0 && distances_[at - 1] > distance; --at) {
            results_[at] = results_[at - 1];
            distances_[at] = distances_[at - 1];
        }
        results_[at] = c;
        distances_[at] = distance;
        if (kept < capacity) ++count_;
    }

    static constexpr size_t kMost = 128;
    const WorldImpl& world_;
    btVector3 center_;
    float radius_;
    uint32_t mask_;
    std::span<Collider*> results_;
    int count_ = 0;
    float distances_[kMost] = {};
};

// The nearest collider a swept sphere meets that it did not overlap at the start.
class SphereSweep final : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SphereSweep(const WorldImpl& world, const btVector3& from, const btVector3& to, float radius, uint32_t mask)
        : ClosestConvexResultCallback(from, to), world_(world), radius_(radius), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryableProxy(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const PhysObject* o = ObjectOf(r.m_hitCollisionObject);
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        Collider* c = o ? world_.ColliderAt(*o, child) : nullptr;
        if (!WorldImpl::InWorld(c) || !InLayerMask(*c, mask_)) return m_closestHitFraction;
        // Measured from the sphere's centre at the start. A collider already overlapped there
        // would be met at once and hide the ones farther along; one that is exactly touching still
        // counts.
        if (DistanceOutside(*world_.ShapeOf(*o, child), world_.ShapePose(*o, child), m_convexFromWorld) < radius_)
            return m_closestHitFraction;
        collider_ = c;
        // The base class stores the point, the normal and the new closest fraction, which
        // SphereCast reads afterwards.
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    Collider* collider() const { return collider_; }

private:
    const WorldImpl& world_;
    float radius_;
    uint32_t mask_;
    Collider* collider_ = nullptr;
};

}  // namespace

int WorldImpl::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, uint32_t layerMask) {
    // A single NaN or infinite coordinate makes the sum non-finite, so one test covers all three.
    // A radius of zero is allowed and asks what contains the point.
    if (!(radius >= 0) || results.empty() || !std::isfinite(center.x + center.y + center.z)) return 0;
    PrepareQuery();
    const btVector3 c = ToBt(center);
    const btVector3 r(radius, radius, radius);
    OverlapCollector collector(*this, c, radius, layerMask, results);
    // The box only gathers candidates. Colliders that reach just its corners are dropped by the
    // distance test in process.
    broadphase_->aabbTest(c - r, c + r, collector);
    return collector.count();
}

std::optional<RaycastHit> WorldImpl::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                float maxDistance, uint32_t layerMask) {
    const float length = glm::length(direction);
    // Unlike OverlapSphere, a sweep needs a radius above zero.
    if (!(length > 0) || !(maxDistance >= 0) || !(radius > 0) || std::isnan(length)) return std::nullopt;
    PrepareQuery();
    const float reach = std::min(maxDistance, 1.0e6f);
    const Vector3 dir = direction / length;
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * reach);
    const btSphereShape sphere(radius);
    SphereSweep sweep(*this, from, to, radius, layerMask);
    world_->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), sweep);
    if (sweep.collider() == nullptr || !sweep.hasHit()) return std::nullopt;
    RaycastHit hit;
    // This is how far the centre travels, while the point lies on the surface that was hit: a
    // sphere of radius 0.5 moving straight at a wall 10 away gives a distance of about 9.5 and a
    // point at about 10.
    hit.distance = sweep.m_closestHitFraction * reach;
    hit.point = ToVec(sweep.m_hitPointWorld);
    hit.normal = math::Normalized(ToVec(sweep.m_hitNormalWorld));
    hit.collider = sweep.collider();
    return hit;
}

}  // namespace engine::physics_detail
