// Poses: before a step every Transform written since the last one moves its body or collider;
// after it the simulated poses are written back to the Transforms.
#include "engine/core/time.h"
#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

void WorldImpl::TeleportBody(BodyRecord& r, const Vector3& pos, const Quaternion& rot) {
    const btTransform t = r.BodyPose(ToBt(pos, rot));
    r.rb->setWorldTransform(t);
    r.rb->setInterpolationWorldTransform(t);
    // A body that cannot turn (an upright player) multiplies its world inertia by a zero angular
    // factor wherever it is used; unfreezing brings it up to date (ApplyBodyModeNow).
    if (!r.rb->getAngularFactor().isZero()) r.rb->updateInertiaTensor();
    r.rb->activate(true);
    // A player turned every step would otherwise have his bounds refreshed twice a step.
    if (r.obj.inWorld && !r.boundsStale) {
        r.boundsStale = true;
        staleBounds_.push_back(&r);
    }
}

void WorldImpl::RefreshStaleBounds(bool beforeStep) {
    for (BodyRecord* r : staleBounds_) {
        r->boundsStale = false;
        // Before a step, active bodies are skipped because Bullet updates their bounds itself
        // while stepping. A query passes false, since no step is about to do that work.
        if (r->obj.inWorld && !(beforeStep && r->rb->isActive())) world_->updateSingleAabb(r->rb.get());
    }
    staleBounds_.clear();
}

// Bodies go first: a collider with an owner takes its pose from the owner's body, which must
// already be in place.
void WorldImpl::PushPoses(float dt) {
    for (auto& b : bodies_) {
        if (b->obj.inWorld) PushBodyPose(*b, dt);
    }
    for (auto& c : colliders_) {
        if (c->own.inWorld) PushColliderPose(*c);
    }
}

void WorldImpl::PushBodyPose(BodyRecord& r, float dt) {
    Transform& t = r.component->transform();
    const std::uint64_t stamp = t.poseStamp();
    // An equal stamp means the Transform was not written since it was last seen, so the remembered
    // pose stands in for reading it again.
    const bool untouched = stamp == r.poseStampSeen;
    const Vector3 p = untouched ? r.lastPos : t.position();
    const Quaternion q = untouched ? r.lastRot : t.rotation();
    // A write that leaves the pose as it was changes the stamp only. Without this comparison it
    // would teleport the body and wake it from sleep.
    if (p != r.lastPos || q != r.lastRot) {
        TeleportBody(r, p, q);
        r.lastPos = p;
        r.lastRot = q;
    }
    r.poseStampSeen = stamp;
    if (r.movePos || r.moveRot) {
        // A half that was not requested comes from the object's pose: with only movePos set, the
        // rotation stays q.
        const btTransform target = r.BodyPose(ToBt(r.movePos.value_or(p), r.moveRot.value_or(q)));
        if (r.component->isKinematic_) {
            // Only the pose moves; Bullet derives the velocity that carries the body there.
            r.rb->setWorldTransform(target);
        } else {
            TeleportBody(r, r.movePos.value_or(p), r.moveRot.value_or(q));
        }
    }
    FollowChildColliders(r);
    ApplyDrag(r, dt);
    // Taken after drag and before the step, so it holds the velocity the body enters the step
    // with.
    r.preStepVelocity = ToVec(r.rb->getLinearVelocity());
    // A non-kinematic body with a move request has already jumped, so its blend starts at the
    // target and it does not slide there on screen. A kinematic one starts at its old pose and
    // glides.
    const bool placed = (r.movePos || r.moveRot) && !r.component->isKinematic_;
    r.fromPos = placed ? r.movePos.value_or(p) : p;
    r.fromRot = placed ? r.moveRot.value_or(q) : q;
    // Both ends start out equal. If PullPoses skips the body, as it does a sleeping one,
    // RenderPose then blends between two equal poses and the body stands still.
    r.toPos = r.fromPos;
    r.toRot = r.fromRot;
    r.stepStart = r.rb->getWorldTransform();
}

void WorldImpl::ApplyDrag(BodyRecord& r, float dt) {
    const Rigidbody& c = *r.component;
    if (c.isKinematic_ || !r.rb->isActive() || (c.drag_ == 0 && c.angularDrag_ == 0)) return;
    // Dividing instead of subtracting means positive drag can never turn the velocity round,
    // however long the step. With drag 2 and dt 0.02, a speed of 10 becomes 10 / 1.04, about 9.62.
    r.rb->setLinearVelocity(r.rb->getLinearVelocity() / (1 + c.drag_ * dt));
    r.rb->setAngularVelocity(r.rb->getAngularVelocity() / (1 + c.angularDrag_ * dt));
}

// A cheap test made before the full local pose is computed. True means only that the collider may
// have moved, so callers that touch the body's shape still compare the resulting poses.
bool ColliderRecord::MayHaveMovedOn(const BodyRecord& body) {
    const Transform& t = component->transform();
    // With another Transform between collider and body, that one may have moved while the
    // collider's local values stayed the same, so the answer is yes every time.
    if (t.parent() != &body.component->transform()) return true;
    if (t.localPosition() == seenLocalPos && t.localRotation() == seenLocalRot && t.localScale() == seenLocalScale &&
        component->center() == seenCenter)
        return false;
    // Remembering the values uses up the change: the next call returns false, so a caller that
    // gets true must recompute the local pose now.
    seenLocalPos = t.localPosition();
    seenLocalRot = t.localRotation();
    seenLocalScale = t.localScale();
    seenCenter = component->center();
    return true;
}

// Colliders on child objects that moved on their body (an animated model) move the shape along.
void WorldImpl::FollowChildColliders(BodyRecord& r) {
    if (r.directShape && !r.solids[0]->onOwnerObject()) {
        // The collider's object moved on its body (an animated model): carry the body along.
        ColliderRecord& c = *r.solids[0];
        if (!c.MayHaveMovedOn(r)) return;
        const btTransform local = ColliderLocalToBody(*c.component, *r.component);
        // Only a real difference goes further, because TeleportBody would wake a sleeping body for
        // nothing.
        if (local.getOrigin() != c.localToBody.getOrigin() || local.getRotation() != c.localToBody.getRotation()) {
            c.localToBody = local;
            r.SetOffset(local);
            TeleportBody(r, r.lastPos, r.lastRot);
        }
    } else if (!r.directShape && !r.solids.empty()) {
        bool changed = false;
        for (size_t i = 0; i < r.solids.size(); ++i) {
            ColliderRecord& c = *r.solids[i];
            if (c.onOwnerObject() || !c.MayHaveMovedOn(r)) continue;
            const btTransform local = ColliderLocalToBody(*c.component, *r.component);
            if (local.getOrigin() == c.localToBody.getOrigin() && local.getRotation() == c.localToBody.getRotation())
                continue;
            c.localToBody = local;
            // Index i in solids is also the child index in the compound, so the two must keep the
            // same order. False puts off the compound's bounds, which are recalculated once after
            // the loop.
            r.compound->updateChildTransform(static_cast<int>(i), local, false);
            changed = true;
        }
        if (changed) {
            r.compound->recalculateLocalAabb();
            world_->updateSingleAabb(r.rb.get());
        }
    }
}

void WorldImpl::PushColliderPose(ColliderRecord& c) {
    if (c.owner) {
        if (!c.onOwnerObject() && c.MayHaveMovedOn(*c.owner))
            c.localToBody = ColliderLocalToBody(*c.component, *c.owner->component);
        const btTransform t = c.owner->ObjectPose() * c.localToBody;
        c.ownObject->setWorldTransform(t);
        c.ownObject->setInterpolationWorldTransform(t);
        return;
    }
    Transform& t = c.component->transform();
    const std::uint64_t stamp = t.poseStamp();
    if (stamp == c.poseStampSeen) return;
    c.poseStampSeen = stamp;
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    if (p == c.staticPos && q == c.staticRot) return;
    c.staticPos = p;
    c.staticRot = q;
    const btTransform before = c.ownObject->getWorldTransform();
    c.ownObject->setWorldTransform(ToBt(t.TransformPoint(c.component->center()), q));
    world_->updateSingleAabb(c.ownObject.get());
    // Sleeping bodies where it was or now is must notice it moved.
    const btCollisionShape& shape = *c.ownObject->getCollisionShape();
    Box boxes[2];
    shape.getAabb(before, boxes[0].lo, boxes[0].hi);
    shape.getAabb(c.ownObject->getWorldTransform(), boxes[1].lo, boxes[1].hi);
    WakeBodiesIn(boxes);
}

void WorldImpl::WakeBodiesIn(const btVector3& lo, const btVector3& hi) {
    const Box box[1] = {{lo, hi}};
    WakeBodiesIn(box);
}

void WorldImpl::WakeBodiesIn(std::span<const Box> boxes) {
    // Few bodies sleep in a match (often none): they are looked at directly, not found through the
    // broadphase.
    const btVector3 slack(kContactOffset, kContactOffset, kContactOffset);
    for (const auto& b : bodies_) {
        btRigidBody& rb = *b->rb;
        if (!b->obj.inWorld || rb.isStaticOrKinematicObject() || rb.isActive()) continue;
        const btBroadphaseProxy* proxy = rb.getBroadphaseHandle();
        if (proxy == nullptr) continue;
        for (const Box& box : boxes) {
            if (TestAabbAgainstAabb2(box.lo - slack, box.hi + slack, proxy->m_aabbMin, proxy->m_aabbMax)) {
                rb.activate(true);
                break;
            }
        }
    }
}

void WorldImpl::SortWriteOrder() {
    writeOrder_.clear();
    for (auto& b : bodies_) {
        b->parentSeen = b->component->transform().parent();
        b->depth = 0;
        // Depth counts all ancestors, with or without a body: a root has 0, its grandchild 2.
        for (const Transform* t = b->parentSeen; t != nullptr; t = t->parent()) ++b->depth;
        writeOrder_.push_back(b.get());
    }
    // Creation order within a depth: every run writes alike.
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
        // Read before the requests are cleared, because the kinematic test below needs it.
        // Clearing comes before the inWorld test, so a request does not outlive this call even for
        // a body outside the world.
        const bool moved = r.movePos || r.moveRot;
        r.movePos.reset();
        r.moveRot.reset();
        if (!r.obj.inWorld) continue;
        // A kinematic body has a new pose only if a move was requested, a simulated one only while
        // awake. Others keep their Transform unwritten.
        if (r.component->isKinematic_ ? !moved : !r.rb->isActive()) continue;
        const btTransform w = r.ObjectPose();
        Transform& t = r.component->transform();
        t.SetPosition(ToVec(w.getOrigin()));
        t.SetRotation(ToQuat(w.getRotation()));
        // What the Transform hands back is what the next step compares against.
        r.lastPos = t.position();
        r.lastRot = t.rotation();
        // Read after both writes; otherwise the next PushBodyPose would take this write for a
        // change from outside.
        r.poseStampSeen = t.poseStamp();
        r.toPos = r.lastPos;
        r.toRot = r.lastRot;
    }
}

void WorldImpl::RenderPose(const BodyRecord& r, Vector3& position, Quaternion& rotation) const {
    const Transform& t = r.component->transform();
    position = t.position();
    rotation = t.rotation();
    // A Transform that no longer matches the step's result was written since, so its pose is shown
    // as it is, without blending.
    if (!r.obj.inWorld || position != r.toPos || rotation != r.toRot || !(lastStepDt_ > 0)) return;
    // What is shown trails the simulation by up to one step. With a step of 0.02 at time 2.0, a
    // frame at 2.005 gets alpha 0.25; a late next step holds the body at toPos.
    const float alpha = std::clamp((Time::time - lastStepTime_) / lastStepDt_, 0.0f, 1.0f);
    position = glm::mix(r.fromPos, r.toPos, alpha);
    rotation = math::Slerp(r.fromRot, r.toRot, alpha);
}

}  // namespace engine::physics_detail
