// Queries: rays and shapes against what the world holds as of the last step.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>

#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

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
    if (StructureDirty() && !Delivering()) ApplyStructure();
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

}  // namespace engine::physics_detail
