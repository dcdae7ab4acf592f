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
void ClosestOnSegments(const btVector3& p0, const btVector3& p1, const btVector3& q0, const btVector3& q1,
                       btScalar& s, btScalar& t) {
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

// Signed distance from p to the box of half extents h (negative inside) and the outward normal.
btScalar BoxDistance(const btVector3& p, const btVector3& h, btVector3* normal) {
  const btVector3 q(std::fabs(p.x()) - h.x(), std::fabs(p.y()) - h.y(), std::fabs(p.z()) - h.z());
  const btVector3 outside(std::max(q.x(), btScalar(0)), std::max(q.y(), btScalar(0)), std::max(q.z(), btScalar(0)));
  const btScalar outLength = outside.length();
  const int axis = q.maxAxis();
  const btScalar inside = std::min(q[axis], btScalar(0));
  if (normal) {
    if (outLength > 0) {
      *normal = btVector3(btFsels(p.x(), outside.x(), -outside.x()), btFsels(p.y(), outside.y(), -outside.y()),
                          btFsels(p.z(), outside.z(), -outside.z())) / outLength;
    } else {
      *normal = btVector3(0, 0, 0);
      (*normal)[axis] = p[axis] >= 0 ? 1 : -1;
    }
  }
  return outLength + inside;
}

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

  void processCollision(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, const btDispatcherInfo&,
                        btManifoldResult* result) override {
    if (!manifold_) return;
    result->setPersistentManifold(manifold_);
    const btCollisionObjectWrapper& selfWrap = *(swapped_ ? w1 : w0);
    const btCollisionObjectWrapper& otherWrap = *(swapped_ ? w0 : w1);
    const Swept self = SweptOf(selfWrap);
    btVector3 onSelf, onOther, normal;  // normal from the other towards self
    btScalar distance;
    if (otherWrap.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      BoxContact(self, otherWrap, onSelf, onOther, normal, distance);
    } else {
      SweptContact(self, SweptOf(otherWrap), onSelf, onOther, normal, distance);
    }
    if (distance < manifold_->getContactBreakingThreshold()) {
      // The result takes the normal on its second object and the point on it.
      if (swapped_) {
        result->addContactPoint(-normal, onSelf, distance);
      } else {
        result->addContactPoint(normal, onOther, distance);
      }
    }
    if (ownManifold_) result->refreshContactPoints();
  }

  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
    return 1;
  }

  void getAllContactManifolds(btManifoldArray& manifolds) override {
    if (manifold_ && ownManifold_) manifolds.push_back(manifold_);
  }

 private:
  static void SweptContact(const Swept& self, const Swept& other, btVector3& onSelf, btVector3& onOther,
                           btVector3& normal, btScalar& distance) {
    btScalar s, t;
    ClosestOnSegments(self.a, self.b, other.a, other.b, s, t);
    const btVector3 ps = self.a.lerp(self.b, s);
    const btVector3 po = other.a.lerp(other.b, t);
    const btVector3 d = ps - po;
    const btScalar length = d.length();
    normal = length > 1e-6f ? d / length : btVector3(0, 1, 0);
    distance = length - self.radius - other.radius;
    onSelf = ps - normal * self.radius;
    onOther = po + normal * other.radius;
  }

  // The signed distance to a box is convex along the segment: a golden-section search finds
  // the segment's deepest point.
  static void BoxContact(const Swept& self, const btCollisionObjectWrapper& boxWrap, btVector3& onSelf,
                         btVector3& onOther, btVector3& normal, btScalar& distance) {
    const btTransform& t = boxWrap.getWorldTransform();
    const btVector3 half = static_cast<const btBoxShape*>(boxWrap.getCollisionShape())->getHalfExtentsWithMargin();
    const btTransform inv = t.inverse();
    const btVector3 a = inv * self.a, b = inv * self.b;
    auto at = [&](btScalar u) { return BoxDistance(a.lerp(b, u), half, nullptr); };
    btScalar lo = 0, hi = 1;
    if ((b - a).length2() > 1e-12f) {
      constexpr btScalar kGolden = 0.618033988749895f;
      btScalar x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
      btScalar f1 = at(x1), f2 = at(x2);
      for (int i = 0; i < 28; ++i) {
        if (f1 <= f2) {
          hi = x2;
          x2 = x1;
          f2 = f1;
          x1 = hi - kGolden * (hi - lo);
          f1 = at(x1);
        } else {
          lo = x1;
          x1 = x2;
          f1 = f2;
          x2 = lo + kGolden * (hi - lo);
          f2 = at(x2);
        }
      }
    }
    btScalar u = (lo + hi) / 2;
    if (at(0) <= at(u)) u = 0;  // the ends, where flat contacts sit, exactly
    if (at(1) < at(u)) u = 1;
    const btVector3 p = a.lerp(b, u);
    btVector3 n;
    const btScalar sd = BoxDistance(p, half, &n);
    normal = t.getBasis() * n;
    distance = sd - self.radius;
    const btVector3 world = t * p;
    onSelf = world - normal * self.radius;
    onOther = world - normal * sd;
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
