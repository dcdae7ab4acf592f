/*
 * Front end for physics queries, the layer collision table and the matrices used for drawing.
 * Queries are forwarded to the current world and report no hit, or zero overlaps, when there is
 * none. The layer table belongs to the process rather than to a world, so its settings outlast any
 * one world, and the current world is told when they change.
 */
#include "engine/physics/physics.h"

#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/world_impl.h"

namespace engine {

namespace {
// Bit b of row a set: layers a and b do not collide.
std::array<uint32_t, kLayerCount> gIgnored{};

bool ValidLayers(int a, int b) { return a >= 0 && a < kLayerCount && b >= 0 && b < kLayerCount; }
}  // namespace

namespace physics_detail {
// Inverts the row of ignored layers into a mask of layers that do collide: with only bit 3 set,
// 0x8 becomes 0xFFFFFFF7. The index is not checked, so layer must already be in range.
uint32_t LayersMeeting(int layer) { return ~gIgnored[static_cast<size_t>(layer)]; }
}  // namespace physics_detail

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// A hit on a child collider yields the transform of the body that carries it. Without a body it is
// the collider's own, and without a collider null.
Transform* RaycastHit::transform() const {
    if (Rigidbody* body = rigidbody()) return &body->transform();
    return collider ? &collider->transform() : nullptr;
}

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           uint32_t layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr) return std::nullopt;
    return world->impl().Raycast(origin, direction, maxDistance, layerMask);
}

std::optional<RaycastHit> Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                              float maxDistance, uint32_t layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr) return std::nullopt;
    return world->impl().SphereCast(origin, radius, direction, maxDistance, layerMask);
}

int Physics::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, uint32_t layerMask) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr) return 0;
    return world->impl().OverlapSphere(center, radius, results, layerMask);
}

// Shifts an object's matrix by the gap between the simulated and drawn poses of the nearest active
// body at or above it. With a body simulated at x = 10 and drawn at 9.5, unrotated, a child at 12
// is drawn at 11.5.
Matrix4x4 Physics::RenderMatrix(const Transform& transform) {
    const Matrix4x4 own = transform.localToWorldMatrix();
    for (const Transform* t = &transform; t != nullptr; t = t->parent()) {
        const Rigidbody* body = t->gameObject().GetComponent<Rigidbody>();
        // A disabled body does not end the search, so an active one further up can still carry the
        // object.
        if (body == nullptr || !body->isActiveAndEnabled()) continue;
        if (body->interpolation == RigidbodyInterpolation::None) return own;
        const Vector3 simulated = t->position();
        const Vector3 drawn = body->renderPosition();
        const Quaternion simulatedRot = t->rotation();
        const Quaternion drawnRot = body->renderRotation();
        // With no gap between the poses the matrix is returned untouched, which avoids rounding
        // from the products below.
        if (drawn == simulated && drawnRot == simulatedRot) return own;
        // Carry the whole subtree by the body's offset between its drawn and simulated poses.
        const Matrix4x4 toDrawn = glm::translate(Matrix4x4(1.0f), drawn) *
                                  glm::mat4_cast(drawnRot * glm::inverse(simulatedRot)) *
                                  glm::translate(Matrix4x4(1.0f), -simulated);
        return toDrawn * own;
    }
    return own;
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayers(layerA, layerB)) {
        Log::Error("IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(layerA) + " and " +
                   std::to_string(layerB));
        return;
    }
    const bool before = GetIgnoreLayerCollision(layerA, layerB);
    if (ignore) {
        // Both rows are written to keep the table symmetric, which lets a lookup read one row
        // only. For layers 2 and 5, row 2 gains bit 5 and row 5 gains bit 2.
        gIgnored[layerA] |= 1u << layerB;
        gIgnored[layerB] |= 1u << layerA;
    } else {
        gIgnored[layerA] &= ~(1u << layerB);
        gIgnored[layerB] &= ~(1u << layerA);
    }
    // Repeating a setting already in force does not disturb the world.
    if (before != ignore) {
        if (PhysicsWorld* world = PhysicsWorld::Current()) world->impl().LayerMatrixChanged();
    }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    // Layers out of range count as not ignored, and unlike the setter this logs nothing.
    if (!ValidLayers(layerA, layerB)) return false;
    return (gIgnored[layerA] >> layerB) & 1u;
}

void Physics::ResetSettings() {
    gravity = Vector3(0.0f, -9.81f, 0.0f);
    queriesHitTriggers = true;
    gIgnored.fill(0);
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->impl().LayerMatrixChanged();
}

}  // namespace engine
