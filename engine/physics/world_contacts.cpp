// Contacts after a step: the touching pairs are matched against those of the step before, and
// each pair's Enter, Stay or Exit goes to the components of both sides. Callbacks may change
// anything; what they change in the world is applied once every callback of the step has run.
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/core/engine.h"
#include "engine/physics/world_impl.h"

namespace engine::physics_detail {

namespace {

PairEvent ExitOf(const PairState& pair) {
    PairEvent exit;
    static_cast<PairSides&>(exit) = pair;
    exit.kind = PairEvent::Kind::Exit;
    return exit;
}

bool Live(const Collider* c) { return WorldImpl::InWorld(c); }

// Callbacks go to components that have started and are active and enabled at the moment.
bool Hears(const Component& c) { return c.started() && c.isActiveAndEnabled(); }

}  // namespace

// The events hold index ranges into points_, so the points must stay untouched until delivery is
// over. Changes asked for by callbacks are applied last, when no event of the step still needs the
// old state.
void WorldImpl::DispatchContacts() {
    CollectPoints();
    MatchPairs();
    Deliver(events_);
    ApplyQueued();
}

// Gathers touches from two sources, Bullet's manifolds and the crossings found by the sweep, into
// one list sorted by pair.
void WorldImpl::CollectPoints() {
    points_.clear();
    const int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        // Bullet keeps a manifold for pairs whose bounds overlap, even when the shapes do not
        // touch.
        if (m->getNumContacts() == 0) continue;
        PhysObject* a = ObjectOf(m->getBody0());
        PhysObject* b = ObjectOf(m->getBody1());
        if (!a || !b || !ShouldCollide(*a, *b)) continue;
        const bool trigger = a->isTrigger || b->isTrigger;
        // Solids count as touching across a gap of up to kContactOffset, while a trigger needs a
        // distance of zero or less.
        const float threshold = trigger ? 0.0f : kContactOffset;
        // The lower serial is always first. Objects 7 and 3 give the key {3, 7} whichever way
        // round Bullet lists them, so a swap between steps does not look like an Exit and a new
        // Enter.
        const bool flip = b->serial < a->serial;
        PhysObject* first = flip ? b : a;
        PhysObject* second = flip ? a : b;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > threshold) continue;
            Collider* ca = ColliderAt(*a, pt.m_index0);
            Collider* cb = ColliderAt(*b, pt.m_index1);
            if (ca == nullptr || cb == nullptr) continue;
            const Vector3 onA = ToVec(pt.getPositionWorldOnA());
            const Vector3 onB = ToVec(pt.getPositionWorldOnB());
            const Vector3 towardsA = ToVec(pt.m_normalWorldOnB);
            PairPoint& point = points_.emplace_back();
            point.key = {first->serial, second->serial};
            point.first = first;
            point.second = second;
            point.trigger = trigger;
            point.firstCollider = flip ? cb : ca;
            point.secondCollider = flip ? ca : cb;
            point.onFirst = flip ? onB : onA;
            point.onSecond = flip ? onA : onB;
            // Bullet's normal points from B towards A. Turning it round when the sides are flipped
            // makes it point towards first in every case.
            point.normal = flip ? -towardsA : towardsA;
            point.separation = pt.getDistance();
            point.impulse = pt.getAppliedImpulse();
        }
    }
    for (const Crossing& x : crossings_) {
        if (!Live(x.triggerCollider) || !Live(x.bodyCollider)) continue;
        const bool flip = x.body->serial < x.trigger->serial;
        PairPoint& point = points_.emplace_back();
        point.first = flip ? x.body : x.trigger;
        point.second = flip ? x.trigger : x.body;
        // The same key a manifold of this pair would have, so a trigger that was crossed and is
        // still touched at the end of the step gives one event, not two.
        point.key = {point.first->serial, point.second->serial};
        point.trigger = true;
        point.firstCollider = flip ? x.bodyCollider : x.triggerCollider;
        point.secondCollider = flip ? x.triggerCollider : x.bodyCollider;
        // A crossing has a single point for both sides. Its normal and impulse are left unset,
        // since trigger callbacks receive only the other collider.
        point.onFirst = point.onSecond = x.point;
    }
    crossings_.clear();
    // Manifolds come in a fixed order, which breaks ties, so every run sorts alike (without the
    // buffer a stable sort would allocate).
    for (size_t i = 0; i < points_.size(); ++i) points_[i].order = i;
    // MatchPairs needs equal keys side by side and keys ascending. Within a pair the lowest order
    // comes first, and that point supplies the colliders that stand for the pair.
    std::sort(points_.begin(), points_.end(), [](const PairPoint& a, const PairPoint& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
}

// Pairs that no longer touch end first, then those that touch begin or go on, each in key order.
void WorldImpl::MatchPairs() {
    events_.clear();
    touchEvents_.clear();
    nextPairs_.clear();
    // Walks two lists sorted by key in step. With old pairs {1,2}, {3,4}, {5,6} and touches {3,4},
    // {7,8}, the result is Exit {1,2}, Exit {5,6}, Stay {3,4}, Enter {7,8}.
    size_t old = 0;
    for (size_t begin = 0; begin < points_.size();) {
        const PairPoint& head = points_[begin];
        size_t end = begin + 1;
        while (end < points_.size() && points_[end].key == head.key) ++end;
        for (; old < pairs_.size() && pairs_[old].key < head.key; ++old) {
            // A pair whose Enter was never delivered ends silently, so no component hears an Exit
            // without an Enter before it.
            if (pairs_[old].entered) events_.push_back(ExitOf(pairs_[old]));
        }
        const bool known = old < pairs_.size() && pairs_[old].key == head.key;
        // A pair that changed between trigger and solid uses different callbacks now, so it starts
        // afresh with an Enter.
        const bool goesOn = known && pairs_[old].trigger == head.trigger;
        // Copying the old state carries its entered flag over; the sides and colliders are then
        // refreshed from this step's first point.
        PairState pair = goesOn ? pairs_[old] : PairState{};
        if (known) ++old;
        if (!goesOn) pair.key = head.key;
        pair.first = head.first;
        pair.second = head.second;
        pair.firstCollider = head.firstCollider;
        pair.secondCollider = head.secondCollider;
        pair.trigger = head.trigger;
        nextPairs_.push_back(pair);

        PairEvent& event = touchEvents_.emplace_back();
        static_cast<PairSides&>(event) = pair;
        event.kind = goesOn ? PairEvent::Kind::Stay : PairEvent::Kind::Enter;
        // An index, because nextPairs_ may still reallocate as it grows. After the swap below it
        // refers to pairs_, so nothing may be erased from pairs_ until these events are delivered.
        event.pair = nextPairs_.size() - 1;
        event.pointBegin = begin;
        event.pointEnd = end;
        begin = end;
    }
    for (; old < pairs_.size(); ++old) {
        if (pairs_[old].entered) events_.push_back(ExitOf(pairs_[old]));
    }
    pairs_.swap(nextPairs_);
    // Exits already stand in events_, so appending the touches puts every ending before any
    // beginning.
    events_.insert(events_.end(), touchEvents_.begin(), touchEvents_.end());
}

void WorldImpl::Deliver(std::vector<PairEvent>& events) {
    // ApplyQueued does nothing while a delivery is under way, which keeps the objects and pairs
    // named by the remaining events in place.
    ++delivering_;
    for (PairEvent& e : events) RunEvent(e);
    --delivering_;
}

// An Enter or Stay of a pair one of whose sides has left during the callbacks is void: that side's
// Exit follows instead. An event under way reaches every component still there.
void WorldImpl::RunEvent(PairEvent& event) {
    // An Exit skips this test: it is often sent because one side has left, and the other side
    // still has to hear it.
    if (event.kind != PairEvent::Kind::Exit) {
        if (event.first->leaving || event.second->leaving || !Live(event.firstCollider) || !Live(event.secondCollider))
            return;
        // Set before any callback runs. If the first receiver of the Enter removes one of the
        // objects, EndPairsOf sees the flag and the Exit still follows.
        if (event.kind == PairEvent::Kind::Enter) pairs_[event.pair].entered = true;
    }
    DeliverSide(event, true);
    DeliverSide(event, false);
}

void WorldImpl::DeliverSide(const PairEvent& event, bool firstSide) {
    const Collider* self = firstSide ? event.firstCollider : event.secondCollider;
    const Collider* other = firstSide ? event.secondCollider : event.firstCollider;
    if (self == nullptr || other == nullptr) return;
    if (event.trigger) {
        DeliverTrigger(event, firstSide);
    } else {
        DeliverCollision(event, firstSide);
    }
}

namespace {

// Calls fn on each component the object had when called whose class has one of the hooks and
// that still hears callbacks at its turn.
template <class Fn>
void ForEachHearing(GameObject& object, std::uint8_t hooks, std::vector<Component*>& scratch, Fn&& fn) {
    if (object.destroyed()) return;
    // scratch works as a stack shared by nested calls. If the outer call holds entries 0 to 2, an
    // inner one starts at 3 and cuts back to 3 when done. Entries are reached by index because an
    // inner call may make the vector reallocate.
    const size_t base = scratch.size();
    // The list is copied first, since a callback may add or remove components while it is being
    // walked.
    for (const auto& c : object.components()) {
        if (c->HasHooks(hooks)) scratch.push_back(c.get());
    }
    const size_t end = scratch.size();
    for (size_t i = base; i < end && !object.destroyed(); ++i) {
        // A component destroyed meanwhile stays readable until the frame ends, marked dead.
        if (Hears(*scratch[i])) fn(*scratch[i]);
    }
    scratch.resize(base);
}

}  // namespace

void WorldImpl::DeliverTrigger(const PairEvent& event, bool firstSide) {
    PhysObject* self = firstSide ? event.first : event.second;
    Collider& selfCollider = *(firstSide ? event.firstCollider : event.secondCollider);
    Collider& otherCollider = *(firstSide ? event.secondCollider : event.firstCollider);
    // The trigger's own object hears it, and the body it moves with.
    GameObject* colliderObject = &selfCollider.gameObject();
    GameObject* bodyObject = self->body ? &self->body->component->gameObject() : nullptr;
    // A collider on the body's own object would otherwise be told twice, so the second entry
    // becomes null.
    for (GameObject* go : {colliderObject, bodyObject == colliderObject ? nullptr : bodyObject}) {
        if (go == nullptr) continue;
        ForEachHearing(*go, Component::kTriggerHooks, recipients_, [&](Component& c) {
            switch (event.kind) {
                case PairEvent::Kind::Enter:
                    RunGuarded(c, "OnTriggerEnter", [&] { c.OnTriggerEnter(otherCollider); });
                    break;
                case PairEvent::Kind::Stay:
                    RunGuarded(c, "OnTriggerStay", [&] { c.OnTriggerStay(otherCollider); });
                    break;
                case PairEvent::Kind::Exit:
                    RunGuarded(c, "OnTriggerExit", [&] { c.OnTriggerExit(otherCollider); });
                    break;
            }
        });
    }
}

Vector3 WorldImpl::VelocityOf(const PhysObject& object) const {
    // The velocity from before the step is used because the solver has already changed the current
    // one. An object without a body counts as standing still.
    return object.body ? object.body->preStepVelocity : Vector3(0.0f);
}

// The points of the pair seen from one side, leaving out colliders that have left meanwhile.
void WorldImpl::ReadContacts(const PairEvent& event, bool firstSide, Collision& col) const {
    col.contacts.clear();
    col.impulse = Vector3(0.0f);
    for (size_t i = event.pointBegin; i < event.pointEnd; ++i) {
        const PairPoint& p = points_[i];
        if (!Live(p.firstCollider) || !Live(p.secondCollider)) continue;
        ContactPoint& cp = col.contacts.emplace_back();
        // Each side gets the point on the far surface and a normal pointing towards itself, as
        // ContactPoint promises.
        cp.point = firstSide ? p.onSecond : p.onFirst;
        cp.normal = firstSide ? p.normal : -p.normal;
        cp.separation = p.separation;
        cp.thisCollider = firstSide ? p.firstCollider : p.secondCollider;
        cp.otherCollider = firstSide ? p.secondCollider : p.firstCollider;
        // Two points with normal (0, 1, 0) and impulses 2 and 3 sum to (0, 5, 0) for the first
        // side and (0, -5, 0) for the second. Friction is not part of the sum.
        col.impulse += cp.normal * p.impulse;
    }
}

void WorldImpl::DeliverCollision(const PairEvent& event, bool firstSide) {
    PhysObject* self = firstSide ? event.first : event.second;
    PhysObject* other = firstSide ? event.second : event.first;
    Collider* selfCollider = firstSide ? event.firstCollider : event.secondCollider;
    Collider* otherCollider = firstSide ? event.secondCollider : event.firstCollider;
    // Unlike a trigger event, a collision is heard on one object only: the body's, or the
    // collider's own when there is no body.
    GameObject& recipient = self->body ? self->body->component->gameObject() : selfCollider->gameObject();

    Collision& col = collision_;
    col.collider = otherCollider;
    col.rigidbody = other->body ? other->body->component : nullptr;
    col.gameObject = other->body ? &other->body->component->gameObject() : &otherCollider->gameObject();
    col.transform = &col.gameObject->transform();
    // Running at (5, 0, 0) into a static wall gives the runner (-5, 0, 0).
    col.relativeVelocity = VelocityOf(*other) - VelocityOf(*self);
    const bool exit = event.kind == PairEvent::Kind::Exit;
    // Starts out different from removals_, so the first receiver always gets the contacts read.
    // Later receivers share them until a removal changes the count.
    uint64_t removalsSeen = removals_ - 1;
    ForEachHearing(recipient, Component::kCollisionHooks, recipients_, [&](Component& c) {
        // Read again when a callback removed a collider since.
        if (exit) {
            // An Exit has no points of its own, and the shared collision_ may still hold those of
            // an earlier event.
            col.contacts.clear();
            col.impulse = Vector3(0.0f);
        } else if (removalsSeen != removals_) {
            ReadContacts(event, firstSide, col);
            removalsSeen = removals_;
        }
        const Collision& seen = col;
        switch (event.kind) {
            case PairEvent::Kind::Enter: RunGuarded(c, "OnCollisionEnter", [&] { c.OnCollisionEnter(seen); }); break;
            case PairEvent::Kind::Stay: RunGuarded(c, "OnCollisionStay", [&] { c.OnCollisionStay(seen); }); break;
            case PairEvent::Kind::Exit: RunGuarded(c, "OnCollisionExit", [&] { c.OnCollisionExit(seen); }); break;
        }
    });
}

// Ends the pairs that involve the object or the collider; a null argument matches nothing. The
// Exits are only queued here, and ApplyQueued delivers them.
void WorldImpl::EndPairsOf(const PhysObject* object, const Collider* collider) {
    auto involves = [&](const PairSides& p) {
        return (object && (p.first == object || p.second == object)) ||
               (collider && (p.firstCollider == collider || p.secondCollider == collider));
    };
    // erase_if keeps the remaining pairs in order, which MatchPairs depends on at the next step.
    std::erase_if(pairs_, [&](const PairState& p) {
        if (!involves(p)) return false;
        if (p.entered) exits_.push_back(ExitOf(p));
        return true;
    });
}

void WorldImpl::ApplyQueued() {
    if (Delivering()) return;
    // Detaching something can queue Exits, and their callbacks can queue further changes, so this
    // repeats until both lists are empty.
    while (!queued_.empty() || !exits_.empty()) {
        std::vector<Change> changes;
        // Taken out of the member first, so a change queued meanwhile goes into the next round and
        // does not disturb this loop.
        changes.swap(queued_);
        for (const Change& change : changes) {
            switch (change.kind) {
                case Change::Kind::RemoveBody: DetachBody(change.body); break;
                case Change::Kind::RemoveCollider: DetachCollider(change.collider); break;
                case Change::Kind::ColliderRole:
                    // One batch may both remove a collider and change its role; once it is
                    // leaving, the new role no longer matters. The same goes for a body's mode
                    // below.
                    if (!change.collider->own.leaving) ChangeColliderRole(*change.collider);
                    break;
                case Change::Kind::BodyMode:
                    if (!change.body->obj.leaving) ApplyBodyModeNow(*change.body, true);
                    break;
            }
        }
        std::vector<PairEvent> exits;
        exits.swap(exits_);
        Deliver(exits);
    }
    // Exit events point at objects that have already been detached, so these lists are emptied
    // only after the last Exit has been delivered.
    departedBodies_.clear();
    departedColliders_.clear();
}

}  // namespace engine::physics_detail
