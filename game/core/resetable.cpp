/*
 * Start photographs the object's parent, local pose, layer, tag, body settings and the ball's
 * spot, and only then joins the field's reset list. Each raise of that list runs OnReset, which
 * writes the captured values back and never changes them, so resets can repeat without drift.
 */
#include "game/core/resetable.h"

#include "engine/core/engine.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/rigidbody.h"
#include "game/core/field_position.h"
#include "game/core/records.h"

ResetableHooksRecord& ResetableHooks() { return Record<ResetableHooksRecord>(); }

void Resetable::Start() {
    engine::Transform& own = transform();
    parent = engine::Ref<engine::Transform>(own.parent());
    localPosition = own.localPosition();
    localRotation = own.localRotation();
    layer = gameObject().layer;
    startTag = gameObject().tag;
    spotX = FieldPosition().x();
    spotZ = FieldPosition().z;
    if (const auto* body = GetComponent<engine::Rigidbody>()) {
        rbConstraints = body->constraints();
        isKinematic = body->isKinematic();
        detectCollision = body->detectCollisions();
    }
    FieldPosition().OnReset.Add(this, "OnReset", [this] { OnReset(); });
}

// Like the markers, a destroyed prop leaves the list so that a late reset never reaches it.
void Resetable::OnDestroy() { FieldPosition().OnReset.Remove(this, "OnReset"); }

void Resetable::OnReset() {
    // Letting go comes first, so whatever the release does to parent, layer, tag or body is
    // overwritten below.
    if (const auto release = ResetableHooks().releaseIfHeld) release(gameObject());
    if (auto* joint = GetComponent<engine::FixedJoint>()) engine::Destroy(joint);
    engine::Transform& own = transform();
    // The captured pose is relative to this parent, so the parent must be back before the pose is
    // set.
    own.SetParent(parent.get(), false);
    own.SetLocalPosition(localPosition);
    own.SetLocalRotation(localRotation);
    // With spotZ 20 at the start and the spot now at 35, the object lands 15 further along z;
    // height is unchanged.
    if (followsSpot) own.SetPosition(own.position() + engine::Vector3{FieldPosition().x() - spotX, 0, FieldPosition().z - spotZ});
    gameObject().layer = layer;
    gameObject().tag = startTag;
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
        body->SetConstraints(rbConstraints);
        body->SetIsKinematic(isKinematic);
        body->SetDetectCollisions(detectCollision);
    }
}
