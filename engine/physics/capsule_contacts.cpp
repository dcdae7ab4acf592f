// Closed-form contacts for the shapes a match is made of: capsule players against each other,
// against the ball and against the boxes of the stadium. Bullet would run its general convex
// solver for each of these pairs every step, several times slower.
#include "engine/physics/capsule_contacts.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

btScalar BoxDistance(const btVector3& p, const btVector3& h, btVector3* normal) {
    const btVector3 q(std::fabs(p.x()) - h.x(), std::fabs(p.y()) - h.y(), std::fabs(p.z()) - h.z());
    const btVector3 outside(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)), std::max(q.z(), btScalar(0)));
    const btScalar outLength = outside.length();
    const int axis = q.maxAxis();
    const btScalar inside = std::min(q[axis], btScalar(0));
    if (normal) {
        if (outLength > 0) {
            *normal = btVector3(btFsels(p.x(), outside.x(), -outside.x()), btFsels(p.y(), outside.y(), -outside.y()),
                                btFsels(p.z(), outside.z(), -outside.z())) /
                      outLength;
        } else {
            *normal = btVector3(0, 0, 0);
            (*normal)[axis] = p[axis] >= 0 ? 1 : -1;
        }
    }
    return outLength + inside;
}

namespace {

// A capsule is a segment swept by a radius; a sphere is one whose segment has no length.
struct Swept {
    btVector3 a, b;
    btScalar radius;
};

Swept SweptOf(const btCollisionObjectWrapper& wrap) {
    const btTransform& t = wrap.getWorldTransform();
    const btCollisionShape* shape = wrap.getCollisionShape();
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        return {t.getOrigin(), t.getOrigin(), static_cast<const btSphereShape*>(shape)->getRadius()};
    }
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    const btVector3 axis = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
    return {t.getOrigin() - axis, t.getOrigin() + axis, capsule->getRadius()};
}

// Closest points of segments p0-p1 and q0-q1 (parameters s and t), robust for parallel and
// zero-length segments.
void ClosestOnSegments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1, btScalar& s,
                       btScalar& t) {
    const btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    const btScalar eps = 1e-12f;
    if (a <= eps && e <= eps) {
        s = t = 0;
        return;
    }
    if (a <= eps) {
        s = 0;
        t = btClamped(f / e, btScalar(0), btScalar(1));
        return;
    }
    const btScalar c = d1.dot(r);
    if (e <= eps) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
        return;
    }
    const btScalar b = d1.dot(d2), denom = a * e - b * b;
    // Parallel segments: any s works; the middle of the overlap keeps the contact steady.
    s = denom > eps * a * e ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0.5);
    t = (b * s + f) / e;
    if (t < 0) {
        t = 0;
        s = btClamped(-c / a, btScalar(0), btScalar(1));
    } else if (t > 1) {
        t = 1;
        s = btClamped((b - c) / a, btScalar(0), btScalar(1));
    }
}

// A capsule's segment seen from a box's frame. The signed distance to the box is convex along
// the segment, so its deepest point is found by the slope at the ends or a golden-section search.
class BoxFrame {
public:
    BoxFrame(const btCollisionObjectWrapper& boxWrap, const Swept& swept)
        : world_(boxWrap.getWorldTransform()),
          half_(static_cast<const btBoxShape*>(boxWrap.getCollisionShape())->getHalfExtentsWithMargin()) {
        const btTransform inv = world_.inverse();
        a_ = inv * swept.a;
        b_ = inv * swept.b;
    }

    btScalar DistanceAt(btScalar u) const { return BoxDistance(a_.lerp(b_, u), half_, nullptr); }

    // Where along the segment (0..1) it lies deepest in the box, or closest to it.
    btScalar Deepest() const {
        if ((b_ - a_).length2() <= 1e-12f) return 0;
        constexpr btScalar kNudge = 1e-3f;
        const btScalar f0 = DistanceAt(0), f1 = DistanceAt(1);
        if (DistanceAt(kNudge) >= f0) return f1 < f0 ? 1 : 0;  // rises from the start (a player standing)
        if (DistanceAt(1 - kNudge) >= f1) return 1;
        constexpr btScalar kGolden = 0.618033988749895f;
        btScalar lo = 0, hi = 1;
        btScalar x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
        btScalar g1 = DistanceAt(x1), g2 = DistanceAt(x2);
        for (int i = 0; i < 24; ++i) {
            if (g1 <= g2) {
                hi = x2;
                x2 = x1;
                g2 = g1;
                x1 = hi - kGolden * (hi - lo);
                g1 = DistanceAt(x1);
            } else {
                lo = x1;
                x1 = x2;
                g1 = g2;
                x2 = lo + kGolden * (hi - lo);
                g2 = DistanceAt(x2);
            }
        }
        return (lo + hi) / 2;
    }

    // The contact of the sphere of the given radius around the segment point u.
    void ContactAt(btScalar u, btScalar radius, btVector3& onSelf, btVector3& onOther, btVector3& normal,
                   btScalar& distance) const {
        const btVector3 p = a_.lerp(b_, u);
        btVector3 n;
        const btScalar sd = BoxDistance(p, half_, &n);
        normal = world_.getBasis() * n;
        distance = sd - radius;
        const btVector3 world = world_ * p;
        onSelf = world - normal * radius;
        onOther = world - normal * sd;
    }

private:
    const btTransform& world_;
    btVector3 half_;
    btVector3 a_, b_;
};

// Contact of a swept shape (object A of the result when not swapped) with another shape.
class SweptAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    SweptAlgorithm(btPersistentManifold* manifold, const btCollisionAlgorithmConstructionInfo& ci,
                   const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, bool swapped)
        : btActivatingCollisionAlgorithm(ci, w0, w1), manifold_(manifold), swapped_(swapped) {
        const btCollisionObject* self = (swapped ? w1 : w0)->getCollisionObject();
        const btCollisionObject* other = (swapped ? w0 : w1)->getCollisionObject();
        if (!manifold_ && m_dispatcher->needsCollision(self, other)) {
            manifold_ = m_dispatcher->getNewManifold(self, other);
            ownManifold_ = true;
        }
    }

    ~SweptAlgorithm() override {
        if (ownManifold_ && manifold_) m_dispatcher->releaseManifold(manifold_);
    }

    void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        if (!manifold_) return;
        result->setPersistentManifold(manifold_);
        const btCollisionObjectWrapper& selfWrap = *(swapped_ ? w1 : w0);
        const btCollisionObjectWrapper& otherWrap = *(swapped_ ? w0 : w1);
        const Swept self = SweptOf(selfWrap);
        btVector3 onSelf, onOther, normal;  // normal from the other towards self
        btScalar distance;
        const btScalar reach = manifold_->getContactBreakingThreshold();
        // The result reads the normal and the point as those of the manifold's second object,
        // whichever order the dispatcher handed the pair in.
        const bool selfFirst = manifold_->getBody0() == selfWrap.getCollisionObject();
        auto add = [&] {
            if (distance >= reach) return;
            if (selfFirst) {
                result->addContactPoint(normal, onOther, distance);
            } else {
                result->addContactPoint(-normal, onSelf, distance);
            }
        };
        if (otherWrap.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const BoxFrame box(otherWrap, self);
            const btScalar deepest = box.Deepest();
            // A capsule lying on a face touches along its length: both ends hold it, so it rests flat.
            // They go in first: the manifold merges a point with one close by, and the deepest must be
            // the one that stays.
            for (const btScalar end : {btScalar(0), btScalar(1)}) {
                if (end == deepest || box.DistanceAt(end) - self.radius >= reach) continue;
                box.ContactAt(end, self.radius, onSelf, onOther, normal, distance);
                add();
            }
            box.ContactAt(deepest, self.radius, onSelf, onOther, normal, distance);
            add();
        } else {
            SweptContact(self, SweptOf(otherWrap), onSelf, onOther, normal, distance);
            add();
        }
        if (ownManifold_) result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
    }

private:
    // Which way to push two shapes whose segments meet: across both segments, so that neither is
    // pushed out along its length (through its far end) when a radial push frees it sooner.
    static btVector3 ApartOf(const Swept& self, const Swept& other) {
        const btVector3 ds = self.b - self.a, dOther = other.b - other.a;
        const btVector3 across = ds.cross(dOther);
        if (across.length2() > 1e-12f * (ds.length2() * dOther.length2())) return across.normalized();
        const btVector3 along = ds.length2() >= dOther.length2() ? ds : dOther;
        if (along.length2() <= 1e-12f) return btVector3(0, 1, 0);  // two spheres at one spot
        btVector3 p, q;
        btPlaneSpace1(along.normalized(), p, q);
        return p;
    }

    static void SweptContact(const Swept& self, const Swept& other, btVector3& onSelf, btVector3& onOther,
                             btVector3& normal, btScalar& distance) {
        btScalar s, t;
        ClosestOnSegments(self.a, self.b, other.a, other.b, s, t);
        const btVector3 ps = self.a.lerp(self.b, s);
        const btVector3 po = other.a.lerp(other.b, t);
        const btVector3 d = ps - po;
        const btScalar length = d.length();
        normal = length > 1e-6f ? d / length : ApartOf(self, other);
        distance = length - self.radius - other.radius;
        onSelf = ps - normal * self.radius;
        onOther = po + normal * other.radius;
    }

    btPersistentManifold* manifold_ = nullptr;
    bool ownManifold_ = false;
    bool swapped_;
};

class SweptCreateFunc final : public btCollisionAlgorithmCreateFunc {
public:
    explicit SweptCreateFunc(bool swapped) { m_swapped = swapped; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* w0,
                                                   const btCollisionObjectWrapper* w1) override {
        void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SweptAlgorithm));
        return new (memory) SweptAlgorithm(ci.m_manifold, ci, w0, w1, m_swapped);
    }
};

}  // namespace

struct CapsuleContacts::Funcs {
    SweptCreateFunc straight{false};
    SweptCreateFunc swapped{true};
};

CapsuleContacts::CapsuleContacts() : funcs_(std::make_unique<Funcs>()) {}
CapsuleContacts::~CapsuleContacts() = default;

void CapsuleContacts::Register(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &funcs_->straight);
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &funcs_->straight);
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &funcs_->swapped);
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &funcs_->straight);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &funcs_->swapped);
}

}  // namespace engine::physics_detail
