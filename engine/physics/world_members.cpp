// Membership and shapes: components joining and leaving the world, and the Bullet shapes and
// objects built from them before each step.
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

namespace {

// A body must stay under both speeds at once for Bullet to count time towards putting it to sleep.
constexpr float kSleepLinear = 0.05f;   // yd/s
constexpr float kSleepAngular = 0.05f;  // rad/s

// The layers of a body's solid colliders; a body without any counts as on its object's layer.
uint32_t SolidLayers(const BodyRecord& r) {
    // One bit per layer, so solids on layers 0 and 3 give 1 | 8 = 9. The shift stays in range
    // because each record's layer has already passed through ValidLayer.
    uint32_t layers = 0;
    for (const ColliderRecord* c : r.solids) layers |= 1u << c->layer;
    // The mask can be zero here only when there are no solids, as each solid sets a bit.
    return layers != 0 ? layers : 1u << ValidLayer(r.component->gameObject().layer);
}

}  // namespace

// Compares the objects themselves, so it is false for a collider on a descendant of the body's
// object and for one without an owner.
bool ColliderRecord::onOwnerObject() const {
    return owner != nullptr && &component->gameObject() == &owner->component->gameObject();
}

// The collider's centre goes to world space first, which brings in every scale on the way, and
// then back through the body's rotation and position alone. The body's own scale is not divided
// out, because a Bullet pose has none: a centre 2 units above an unrotated body gives (0, 2, 0)
// whatever the scales are.
btTransform ColliderLocalToBody(Collider& collider, Rigidbody& body) {
    Transform& ct = collider.transform();
    Transform& bt = body.transform();
    const Vector3 worldCenter = ct.TransformPoint(collider.center());
    const Quaternion inv = glm::inverse(bt.rotation());
    return ToBt(inv * (worldCenter - bt.position()), inv * ct.rotation());
}

// For a box this is the smallest half extent, margin included, so half extents (2, 1, 0.1) give
// 0.1. A shape of another kind gives 0; ApplyBodyModeNow builds the sweep threshold from this
// value.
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

// ---------------------------------------------------------------------------------------------
// Joining and leaving

BodyRecord* WorldImpl::AddBody(Rigidbody& body) {
    // Nothing enters Bullet's world here. A new record starts with shapeDirty set, so the next
    // ApplyStructure gathers its solids, builds the real shape and files the body.
    auto record = std::make_unique<BodyRecord>();
    BodyRecord* r = record.get();
    r->component = &body;
    r->compound = std::make_unique<btCompoundShape>(false, 0);
    // The null motion state means Bullet neither reads nor writes poses through one; they are set
    // and read on the body directly. The empty compound only stands in until BuildBodyShape
    // replaces it.
    btRigidBody::btRigidBodyConstructionInfo info(body.mass_, nullptr, r->compound.get());
    r->rb = std::make_unique<btRigidBody>(info);
    // Bullet switches this flag on for each new body; without it, uneven inertia does not bend the
    // axis of a free spin.
    r->rb->setFlags(r->rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    r->rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
    // Bullet's damping follows another formula than Rigidbody's drag, which divides the velocity
    // by 1 + drag × step, so it stays at zero and does not slow the body a second time.
    r->rb->setDamping(0, 0);
    // Bodies and colliders draw from the same counter, so no two objects share a serial and a pair
    // key built from two serials is unambiguous.
    r->obj.serial = nextSerial_++;
    r->obj.body = r;
    r->obj.object = r->rb.get();
    // ObjectOf finds its way back from Bullet through this pointer. It stays valid while bodies_
    // grows, because the vector moves the unique_ptr and not the record.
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
        // The body may be either end of the joint: the one on the joint's own object, or the one
        // it names as connected.
        if (&j->component->gameObject() == &body.gameObject() || j->component->connectedBody_.get() == &body) {
            j->dirty = true;
        }
    }
    // Colliders that are already here may now have this body as their nearest one, so owners are
    // looked up again.
    ownersDirty_ = true;
    structureDirty_ = true;
    return r;
}

// While callbacks run the body stays, marked as leaving, until they are done.
void WorldImpl::RemoveBody(BodyRecord* record) {
    // The link is cut at once, even if the removal has to wait: ResolveOwners passes over a
    // Rigidbody without a record, so no collider can be given to a body on its way out.
    record->component->record_ = nullptr;
    if (Delivering()) {
        if (record->obj.leaving) return;
        record->obj.leaving = true;
        queued_.push_back({Change::Kind::RemoveBody, record, nullptr});
        return;
    }
    DetachBody(record);
    // Detaching may have ended pairs; this delivers their Exits now instead of leaving them until
    // the next step.
    ApplyQueued();
}

void WorldImpl::DetachBody(BodyRecord* record) {
    // Pairs and joints are undone while the record is still whole and its body still in Bullet; a
    // constraint must not outlive the bodies it refers to.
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
    // These lists hold raw pointers, so the record leaves them before its ownership moves on.
    std::erase(writeOrder_, record);
    std::erase(staleBounds_, record);
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [record](const auto& b) { return b.get() == record; });
    departedBodies_.push_back(std::move(*it));
    bodies_.erase(it);
    ownersDirty_ = true;
    structureDirty_ = true;
}

ColliderRecord* WorldImpl::AddCollider(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    ColliderRecord* r = record.get();
    r->component = &collider;
    // The collider and its own object share one serial, whether or not that object is ever built.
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
    record->component->record_ = nullptr;
    // Counted when the removal is asked for, not when it is carried out, because InWorld already
    // answers false for this collider.
    ++removals_;
    if (Delivering()) {
        if (record->own.leaving) return;
        record->own.leaving = true;
        queued_.push_back({Change::Kind::RemoveCollider, nullptr, record});
        return;
    }
    DetachCollider(record);
    ApplyQueued();
}

void WorldImpl::DetachCollider(ColliderRecord* record) {
    // Both are passed because a solid collider's contacts are filed under its body's object, where
    // the component alone tells it from the body's other colliders.
    EndPairsOf(&record->own, record->component);
    RemoveFromWorld(record->own);
    if (BodyRecord* owner = record->owner) {
        // The compound still points at this shape: keep the body out of Bullet until it is rebuilt.
        RemoveFromWorld(owner->obj);
        owner->shapeDirty = true;
        // The list must match the compound's child order, which it no longer does after this; the
        // body is out of Bullet until BuildBodyShape makes both anew.
        std::erase(owner->solids, record);
    }
    auto it = std::find_if(colliders_.begin(), colliders_.end(), [record](const auto& c) { return c.get() == record; });
    departedColliders_.push_back(std::move(*it));
    colliders_.erase(it);
    // Owners need no new lookup, since a collider leaving does not change which body the others
    // belong to.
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
    // Bullet's world keeps a plain pointer to the constraint, so it is taken out before the record
    // that owns it is erased below.
    if (record->constraint) world_->removeConstraint(record->constraint.get());
    // A body held still may have fallen asleep; let go, it must move at once.
    if (record->a) record->a->rb->activate(true);
    if (record->b) record->b->rb->activate(true);
    record->component->record_ = nullptr;
    std::erase_if(joints_, [record](const auto& j) { return j.get() == record; });
}

void WorldImpl::BreakJointsOf(BodyRecord* record) {
    // The joints stay in the list without a constraint and marked dirty, so they can take hold
    // again when the body returns. The survivor is null for a joint that held the body to the
    // world.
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

// The old shape stays in use until the next ApplyStructure, so several changes in one frame cost a
// single rebuild.
void WorldImpl::ColliderShapeChanged(ColliderRecord& record) {
    record.shapeDirty = true;
    structureDirty_ = true;
}

void WorldImpl::ColliderRoleChanged(ColliderRecord& record) {
    if (Delivering()) {
        // The new role is not stored: isTrigger() is asked again when shapes are rebuilt, so the
        // flag's last value counts if a callback flips it twice.
        queued_.push_back({Change::Kind::ColliderRole, nullptr, &record});
        return;
    }
    ChangeColliderRole(record);
    ApplyQueued();
}

// Works in both directions by taking out both the collider's own object and its owner's body. The
// next rebuild then either puts the collider into the compound or gives it an object of its own.
void WorldImpl::ChangeColliderRole(ColliderRecord& record) {
    EndPairsOf(&record.own, record.component);
    RemoveFromWorld(record.own);
    if (record.owner) {
        RemoveFromWorld(record.owner->obj);
        record.owner->shapeDirty = true;
    }
    record.shapeDirty = true;
    structureDirty_ = true;
}

void WorldImpl::ApplyBodyMode(BodyRecord& record, bool readd) {
    // Without readd nothing leaves or enters Bullet's world, so such a change is applied at once
    // even while callbacks run. modeDirty keeps a body from being queued twice.
    if (readd && Delivering()) {
        if (!record.modeDirty) queued_.push_back({Change::Kind::BodyMode, &record, nullptr});
        record.modeDirty = true;
        return;
    }
    ApplyBodyModeNow(record, readd);
}

void WorldImpl::AddToWorld(PhysObject& object) {
    if (object.inWorld) return;
    // A refused object keeps inWorld false, so PlaceObjects tries it again at each later structure
    // pass.
    if (BroadphaseFull(*broadphase_)) {
        if (!toldFull_) {
            const engine::Component* owner = object.collider ? static_cast<const engine::Component*>(object.collider->component)
                                                              : object.body ? object.body->component : nullptr;
            Log::Error(fmt::format("The physics world holds no more than {} objects: '{}' and any more are left out",
                                   BroadphaseCapacity(), owner ? owner->gameObject().name : "?"));
            toldFull_ = true;
        }
        return;
    }
    // A trigger riding on a body also has body set, so comparing the pointers is what tells the
    // body itself from its passenger.
    if (BodyRecord* body = object.body; body && object.object == body->rb.get()) {
        // A group and mask of all ones switch off Bullet's own group filter; which objects meet is
        // decided by the engine's layers.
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
    // This also covers a collider that has had no object of its own so far, whose object pointer
    // is still null.
    if (!object.inWorld) return;
    // Whatever rested on it, or slept against it, must notice it is gone: what its own bounds
    // reach, also when it is filed wider.
    if (const btBroadphaseProxy* proxy = object.object->getBroadphaseHandle()) {
        // The bounds are read before the removal below, which destroys the proxy.
        if (object.filedWide) {
            WakeBodiesIn(object.tightLo, object.tightHi);
        } else {
            WakeBodiesIn(proxy->m_aabbMin, proxy->m_aabbMax);
        }
    }
    object.filedWide = false;  // a new proxy is filed with its own bounds
    if (BodyRecord* body = object.body; body && object.object == body->rb.get()) {
        world_->removeRigidBody(body->rb.get());
    } else {
        world_->removeCollisionObject(object.object);
    }
    object.inWorld = false;
}

// ---------------------------------------------------------------------------------------------
// Building shapes and objects

// What changed in the scene since the last step is noticed here, so a change made during a frame
// acts at the next step: everything is built before it runs.
void WorldImpl::ApplyStructure() {
    // This comes first because it only sets flags and takes objects out; the phases below act on
    // those flags in the same pass.
    NoticeSceneChanges();
    if (ownersDirty_) {
        ResolveOwners();
        structureDirty_ = true;
    }
    if (structureDirty_) {
        // The order matters: objects are filed by the bounds of their finished shapes, and joints
        // take their frames from Bullet poses, which building a body's shape may shift by a new
        // offset.
        RebuildShapes();
        PlaceObjects();
        ConnectJoints();
        structureDirty_ = false;
    }
    ApplyQueued();  // Exits of pairs ended by a change of owner
}

// Layers, re-parenting and scale are read from the objects, not told.
void WorldImpl::NoticeSceneChanges() {
    for (auto& c : colliders_) {
        if (c->component->transform().parent() != c->parentSeen) {
            ownersDirty_ = true;
            c->shapeDirty = true;
        }
        if (!c->shapeDirty) {
            const std::uint64_t stamp = c->component->transform().scaleStamp();
            // The stamp is a cheap first test, and only a changed one leads to comparing the scale
            // itself. If the stamp moved but the absolute scale is the same, as when an axis goes
            // from 2 to -2, nothing is rebuilt.
            if (stamp != c->scaleStampSeen) {
                c->scaleStampSeen = stamp;
                if (LossyScale(c->component->transform()) != c->scaleSeen) {
                    c->shapeDirty = true;
                    structureDirty_ = true;
                }
            }
        }
        // A collider's own layer counts, also inside a body: the pairs it is in are filtered again.
        const int layer = ValidLayer(c->component->gameObject().layer);
        if (layer != c->layer) {
            c->layer = layer;
            RemoveFromWorld(c->own);
            // A trigger is not part of its body's layer mask, so its change of layer leaves the
            // body where it is.
            if (c->owner && !c->component->isTrigger()) RemoveFromWorld(c->owner->obj);
            structureDirty_ = true;
        }
    }
    for (auto& b : bodies_) {
        if (b->component->transform().parent() != b->parentSeen) writeOrderDirty_ = true;
        // Bodies with solids take their layers from those colliders, handled above; an empty one
        // follows its object's layer, which has to be watched here.
        if (b->solids.empty() && b->obj.inWorld && b->obj.layers != SolidLayers(*b)) {
            RemoveFromWorld(b->obj);
            structureDirty_ = true;
        }
    }
    if (readdAll_) {
        // Bullet asks its overlap filter when a pair is formed, so pairs made under the old matrix
        // go only when the objects are taken out and filed again by PlaceObjects.
        for (auto& c : colliders_) RemoveFromWorld(c->own);
        for (auto& b : bodies_) RemoveFromWorld(b->obj);
        readdAll_ = false;
        structureDirty_ = true;
    }
}

void WorldImpl::ResolveOwners() {
    for (auto& c : colliders_) {
        BodyRecord* owner = nullptr;
        // The walk starts at the collider's own object and stops at the nearest Rigidbody that is
        // in the world. One without a record, such as a disabled one, is passed over, so its
        // colliders go to a body further up or become static.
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
        // Both the old and the new owner are taken out and rebuilt, since the collider may be in
        // the shape of the one and missing from the shape of the other.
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
            // Only the radius shrinks and the straight part keeps its length: radius 0.5 with a
            // straight part of 1 becomes 0.45 with 1, so the total height goes from 2 to 1.9.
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
            // Each face moves in by the same depth, a tenth of the smallest half extent. Half
            // extents (2, 1, 0.1) give an inset of 0.01 and a core of (1.99, 0.99, 0.09), where
            // plain scaling would take 0.2 off the longest.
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
            // A sphere cannot be stretched, so the largest axis of the scale counts: radius 0.5
            // under scale (1, 2, 1) becomes 1. The floor keeps a zero radius or scale from making
            // an empty shape.
            shape = std::make_unique<btSphereShape>(std::max(1e-4f, c.radius() * std::max({s.x, s.y, s.z})));
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& c = static_cast<const CapsuleCollider&>(*r.component);
            const int axis = static_cast<int>(c.axis());
            const float along = s[axis];
            // The height follows the scale along the axis and the radius the larger of the other
            // two. With height 2, radius 0.5, axis y and scale (1, 2, 1), the radius stays 0.5 and
            // the straight part is 4 - 1 = 3. If the caps use up the whole height, the straight
            // part is 0 and the capsule is a sphere.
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
            // Changing the margin keeps the box's outer size. A smallest half extent of 0.5 gets
            // the full 0.04, while one of 0.05 gets 0.01, so a thin box is not mostly margin.
            box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
            shape = std::move(box);
            break;
        }
    }
    // This frees the previous shape, which is why RebuildShapes takes the objects using it out of
    // Bullet first. The core is derived from the new shape, so the two are replaced together.
    r.shape = std::move(shape);
    r.core = CoreOf(*r.shape);
    r.shapeDirty = false;
}

void WorldImpl::RebuildShapes() {
    // Colliders come before bodies: a rebuilt solid marks its owner dirty, and the second loop
    // then makes that body point at the new shapes.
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
        if (b->shapeDirty) BuildBodyShape(*b);
    }
}

// Everything that is out of Bullet while it should be in goes back in.
void WorldImpl::PlaceObjects() {
    for (auto& b : bodies_) {
        if (b->obj.inWorld) continue;
        // Worked out again because the usual reason for a body to be out at this point is a change
        // of layer.
        b->obj.layers = SolidLayers(*b);
        AddToWorld(b->obj);
    }
    for (auto& c : colliders_) {
        if (!c->needsOwnObject()) continue;
        if (!c->own.inWorld || c->own.body != c->owner) SetUpOwnObject(*c);
    }
}

void WorldImpl::ConnectJoints() {
    for (auto& j : joints_) {
        if (!j->dirty) continue;
        // Cleared before trying, so a joint that cannot connect is not tried again, nor its error
        // repeated, until something marks it dirty once more, such as AddBody for one of its
        // bodies.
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
        // The frames are chosen so that they coincide now, which makes the joint hold the present
        // relative pose. With a at x = 3 and b at x = 1, both unrotated, the frame in b is (2, 0,
        // 0). Bullet's fixed body sits at the origin, so there a's world pose is the frame itself.
        const btTransform& ta = a->rb->getWorldTransform();
        if (b) {
            j->constraint = std::make_unique<btFixedConstraint>(*a->rb, *b->rb, btTransform::getIdentity(),
                                                                b->rb->getWorldTransform().inverse() * ta);
        } else {
            j->constraint = std::make_unique<btFixedConstraint>(*a->rb, btTypedConstraint::getFixedBody(),
                                                                btTransform::getIdentity(), ta);
        }
        j->constraint->setOverrideNumSolverIterations(JOINT_SOLVER_ITERATIONS);
        j->a = a;
        j->b = b;
        // The flag stops the two joined bodies from colliding with each other, which would work
        // against the joint.
        world_->addConstraint(j->constraint.get(), true);
        a->rb->activate(true);
        if (b) b->rb->activate(true);
    }
}

void WorldImpl::BuildBodyShape(BodyRecord& r) {
    RemoveFromWorld(r.obj);
    r.solids.clear();
    for (auto& c : colliders_)
        if (c->owner == &r && !c->component->isTrigger()) r.solids.push_back(c.get());

    r.directShape = false;
    // The first argument asks for a bounds tree over the children, used only above 8 solids; the
    // second reserves room for them. Children are added in the order of solids, which keeps a
    // child index valid as an index into that list.
    r.compound = std::make_unique<btCompoundShape>(r.solids.size() > 8, static_cast<int>(r.solids.size()));
    for (ColliderRecord* c : r.solids) {
        c->localToBody = ColliderLocalToBody(*c->component, *r.component);
        r.compound->addChildShape(c->localToBody, c->shape.get());
    }
    // A lone collider is the body's shape itself, the body's centre of mass at its centre: a
    // compound of one costs twice as much to collide.
    r.directShape = r.solids.size() == 1;
    // Set before the body is placed again, since the same object pose now means another Bullet
    // pose. A lone sphere centred at (0, 1, 0) on an unrotated object at (4, 0, 0) puts Bullet's
    // body at (4, 1, 0).
    r.SetOffset(r.directShape ? r.solids[0]->localToBody : btTransform::getIdentity());
    r.rb->setCollisionShape(r.directShape ? r.solids[0]->shape.get()
                                          : static_cast<btCollisionShape*>(r.compound.get()));
    TeleportBody(r, r.lastPos, r.lastRot);
    // Must be cleared before the call below: the body is out of the world by now, and
    // ApplyBodyModeNow adds such a body only when its shape is not dirty.
    r.shapeDirty = false;
    ApplyBodyModeNow(r, true);
}

void WorldImpl::SetUpOwnObject(ColliderRecord& r) {
    RemoveFromWorld(r.own);
    // The Bullet object is made once and reused; its shape, flags and pose are set afresh on each
    // pass.
    if (!r.ownObject) {
        r.ownObject = std::make_unique<btCollisionObject>();
        r.ownObject->setUserPointer(&r.own);
    }
    r.own.object = r.ownObject.get();
    r.own.body = r.owner;
    r.own.isTrigger = r.component->isTrigger();
    r.own.layers = 1u << r.layer;
    r.ownObject->setCollisionShape(r.shape.get());
    // Overlaps with a trigger are still found, but they push nothing.
    int flags = r.own.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    // Only a trigger gets here with an owner, because a solid collider with one lives in its
    // body's compound.
    if (r.owner) {
        // Moves with its body: kinematic, so Bullet keeps it awake and refreshes its bounds.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.ownObject->setActivationState(DISABLE_DEACTIVATION);
        r.localToBody = ColliderLocalToBody(*r.component, *r.owner->component);
        // ObjectPose removes the body's centre-of-mass offset, which is needed because localToBody
        // is relative to the object and not to Bullet's pose.
        r.ownObject->setWorldTransform(r.owner->ObjectPose() * r.localToBody);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Asleep, Bullet leaves its bounds alone each step; a move refreshes them (PushPoses).
        r.ownObject->forceActivationState(ISLAND_SLEEPING);
        Transform& t = r.component->transform();
        // The pose kept is the object's own, while Bullet gets the collider's scaled centre.
        r.staticPos = t.position();
        r.staticRot = t.rotation();
        r.ownObject->setWorldTransform(ToBt(t.TransformPoint(r.component->center()), r.staticRot));
    }
    r.ownObject->setCollisionFlags(flags);
    // Bullet keeps this transform apart from the world transform, so without this line it would
    // still hold the pose of an earlier set-up.
    r.ownObject->setInterpolationWorldTransform(r.ownObject->getWorldTransform());
    AddToWorld(r.own);
}

void WorldImpl::ApplyGravity(BodyRecord& r) {
    btRigidBody& rb = *r.rb;
    if (r.component->useGravity_) {
        // When a body is added, Bullet gives it the world's gravity unless this flag forbids it,
        // so clearing the gravity alone would not last beyond the next add.
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(ToBt(gravitySeen_));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

void WorldImpl::ApplyBodyModeNow(BodyRecord& r, bool readd) {
    if (readd) r.modeDirty = false;
    const bool wasIn = r.obj.inWorld;
    // Bullet files an object by its kind when it is added, so a change of kind needs a fresh add.
    if (readd) RemoveFromWorld(r.obj);
    btRigidBody& rb = *r.rb;
    const Rigidbody& c = *r.component;
    int flags =
        rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (c.isKinematic_) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Mass zero means infinite mass to the solver: the body pushes others and nothing pushes
        // it back.
        rb.setMassProps(0, btVector3(0, 0, 0));
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
        rb.setCcdMotionThreshold(0);
    } else {
        btVector3 inertia(0, 0, 0);
        if (r.solids.empty()) {
            // For a solid cube of side 1 the inertia is m × (1 + 1) / 12 = m / 6, so a mass of 3
            // gives 0.5 about each axis.
            inertia.setValue(c.mass_ / 6, c.mass_ / 6, c.mass_ / 6);  // a unit cube's
        } else {
            rb.getCollisionShape()->calculateLocalInertia(c.mass_, inertia);
        }
        rb.setMassProps(c.mass_, inertia);
        // Left over from a time as kinematic. It has to be forced, because the ordinary setter,
        // which activate also uses, refuses to leave this state.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
        // Bullet's own sweep is off: it sweeps one sphere at the centre, which misses what a
        // body of several colliders meets and never sees triggers (SweepFastBodies instead).
        rb.setCcdMotionThreshold(0);
        float inner = 0;
        for (const ColliderRecord* solid : r.solids) {
            const float own = solid->shape ? InnerRadius(*solid->shape) : 0.0f;
            // Zero stands for nothing measured yet. Solids with inner radii of 0.5 and 0.2 leave
            // 0.2, and so a threshold of 0.1.
            inner = inner == 0 ? own : std::min(inner, own);
        }
        r.sweepThreshold = inner * 0.5f;
    }
    // Written after the mass on purpose: setMassProps marks a body of mass zero as static, and
    // this puts back flags in which a kinematic body is kinematic alone.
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
    // The world-space inertia depends on the mass properties just set and on the current rotation,
    // so it is brought up to date before the next impulse uses it.
    rb.updateInertiaTensor();
    r.obj.layers = SolidLayers(r);
    // A body that was out and still has a dirty shape stays out, since its shape may refer to a
    // collider that has left; BuildBodyShape comes back here once it is rebuilt.
    if (readd && (wasIn || !r.shapeDirty)) AddToWorld(r.obj);
}

}  // namespace engine::physics_detail
