#pragma once
// Private to engine/physics: the Bullet side of the physics world. Only engine/physics .cpp files
// include this header; everything above the engine sees engine types only.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/math.h"
#include "engine/physics/capsule_contacts.h"
#include "engine/physics/collider.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion ToQuat(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

// The layers that collide with the given one, one bit each.
uint32_t LayersMeeting(int layer);
// Whether any layer of one set collides with any layer of the other.
inline bool LayersMeet(uint32_t a, uint32_t b) {
    for (int i = 0; a != 0; ++i, a >>= 1) {
        if ((a & 1u) && (b & LayersMeeting(i))) return true;
    }
    return false;
}

// Touching within this distance counts as a contact, as in mainstream engines' contact offset.
inline constexpr float kContactOffset = 0.01f;

struct BodyRecord;
struct ColliderRecord;

// One Bullet collision object: a body's compound, or a collider standing on its own (static, or a
// trigger, which never joins a body's compound because it must not push).
struct PhysObject {
    uint64_t serial = 0;                  // creation order: keys pairs deterministically
    BodyRecord* body = nullptr;           // the body this object is or moves with
    ColliderRecord* collider = nullptr;   // set for a collider's own object
    btCollisionObject* object = nullptr;  // owned by the record holding this PhysObject
    uint32_t layers = 1;                  // the layers of its colliders, one bit each
    bool inWorld = false;
    bool isTrigger = false;
};

struct ColliderRecord {
    Collider* component = nullptr;
    uint64_t serial = 0;
    int layer = 0;  // its object's layer as last seen
    BodyRecord* owner = nullptr;
    Transform* parentSeen = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    // The shape shrunk by a tenth of its thickness: swept so that what it already touches does not
    // stop it, and so that where it stops it overlaps enough for the next step's contact.
    std::unique_ptr<btConvexShape> core;
    bool shapeDirty = true;
    Vector3 scaleSeen{1.0f};  // the object's scale the shape was built for
    btTransform localToBody = btTransform::getIdentity();
    // Set for triggers and static colliders.
    std::unique_ptr<btCollisionObject> ownObject;
    PhysObject own;
    Vector3 staticPos{0.0f};
    Quaternion staticRot{1.0f, 0.0f, 0.0f, 0.0f};

    bool onOwnerObject() const;
    bool needsOwnObject() const { return component->isTrigger() || owner == nullptr; }
};

struct BodyRecord {
    Rigidbody* component = nullptr;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    PhysObject obj;
    std::vector<ColliderRecord*> solids;  // compound child index → collider
    bool directShape = false;             // the single solid collider's shape is the body's shape
    // Bullet's pose of the body = the object's pose × offset. A lone collider off the object's
    // origin puts the centre of mass at its centre; with a compound the offset is the identity.
    btTransform offset = btTransform::getIdentity();
    btTransform offsetInverse = btTransform::getIdentity();
    btTransform ObjectPose() const { return rb->getWorldTransform() * offsetInverse; }
    bool shapeDirty = true;
    Vector3 lastPos{0.0f};
    Quaternion lastRot{1.0f, 0.0f, 0.0f, 0.0f};
    std::optional<Vector3> movePos;
    std::optional<Quaternion> moveRot;
    Vector3 preStepVelocity{0.0f};
    btTransform stepStart = btTransform::getIdentity();  // Bullet's pose as the step began
    float sweepThreshold = 0;                            // motion in a step above which it is swept
    Transform* parentSeen = nullptr;
    int depth = 0;  // in the object tree: poses are written back parents first
    // The object's pose as the last step began and as it ended, for drawing in between.
    Vector3 fromPos{0.0f};
    Quaternion fromRot{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 toPos{0.0f};
    Quaternion toRot{1.0f, 0.0f, 0.0f, 0.0f};
};

struct JointRecord {
    FixedJoint* component = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    bool dirty = true;
};

class DynamicsWorld;

// The two sides of a pair of objects; first is the one created first.
struct PairSides {
    PhysObject* first = nullptr;
    PhysObject* second = nullptr;
    Collider* firstCollider = nullptr;
    Collider* secondCollider = nullptr;
    bool trigger = false;
};

// A pair of objects in contact (or overlapping, for triggers) as of the last step.
struct PairState : PairSides {
    uint64_t serial = 0;
    bool entered = false;
};

struct PairPoint {
    Vector3 onFirst{0.0f};
    Vector3 onSecond{0.0f};
    Vector3 normal{0.0f};  // towards first
    float separation = 0;
    float impulse = 0;
    Collider* firstCollider = nullptr;
    Collider* secondCollider = nullptr;
};

// The components one side of an event has reached. A few fit without allocating: most objects
// carry only a handful, and every event of every step keeps two of these.
class HeardList {
public:
    // False when the component was already on the list.
    bool Add(Component* c) {
        const int inlined = std::min(count_, kInline);
        for (int i = 0; i < inlined; ++i) {
            if (inline_[i] == c) return false;
        }
        if (std::find(more_.begin(), more_.end(), c) != more_.end()) return false;
        if (count_ < kInline) {
            inline_[count_] = c;
        } else {
            more_.push_back(c);
        }
        ++count_;
        return true;
    }

private:
    static constexpr int kInline = 8;
    std::array<Component*, kInline> inline_{};
    int count_ = 0;
    std::vector<Component*> more_;
};

struct PairEvent : PairSides {
    enum class Kind { Enter, Stay, Exit };
    Kind kind = Kind::Stay;
    uint64_t pairSerial = 0;
    bool done = false;
    int sides = 0;           // how many sides it has gone to (the last may still be under way)
    bool delivered = false;  // every component of both sides has had it
    HeardList heard[2];      // per side, the components it has reached
    std::vector<PairPoint> points;
};

using PairKey = std::pair<uint64_t, uint64_t>;

// A trigger a swept body passed through within a step.
struct Crossing {
    PhysObject* trigger = nullptr;
    PhysObject* body = nullptr;
    Collider* triggerCollider = nullptr;
    Collider* bodyCollider = nullptr;
    Vector3 point{0.0f};
};

class WorldImpl {
public:
    WorldImpl();
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Components joining and leaving.
    BodyRecord* AddBody(Rigidbody& body);
    void RemoveBody(BodyRecord* record);
    ColliderRecord* AddCollider(Collider& collider);
    void RemoveCollider(ColliderRecord* record);
    JointRecord* AddJoint(FixedJoint& joint);
    void RemoveJoint(JointRecord* record);

    void ColliderShapeChanged(ColliderRecord& record);
    // Trigger flag or ownership changed: the collider moves between a compound and its own object.
    void ColliderRoleChanged(ColliderRecord& record);
    // Mass, kinematic, gravity, collision detection or constraints changed.
    void ApplyBodyMode(BodyRecord& record, bool readd = true);
    void JointChanged(JointRecord& record) {
        record.dirty = true;
        structureDirty_ = true;
    }
    void TeleportBody(BodyRecord& record, const Vector3& pos, const Quaternion& rot);
    void LayerMatrixChanged() { readdAll_ = true; }

    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      uint32_t layerMask);
    void Step(float dt);
    long long stepCount() const { return stepCount_; }
    // The pose to draw an interpolating body at this frame.
    void RenderPose(const BodyRecord& record, Vector3& position, Quaternion& rotation) const;

    // Used by the Bullet callbacks.
    bool ShouldCollide(const PhysObject& a, const PhysObject& b) const;
    // Per collider, inside objects whose colliders lie on several layers.
    static bool CollidersMeet(const Collider* a, const Collider* b);
    // Whether a body sweeping in its mode is stopped by (or, for a trigger, crosses) the object.
    bool SweepMeets(const BodyRecord& body, const PhysObject& other) const;
    std::vector<Crossing>& crossings() { return crossings_; }
    Collider* ColliderAt(const PhysObject& object, int childIndex) const;
    void CombineMaterials();

    // Detaches every component: the world is going away.
    void DetachAll();

private:
    void Rebuild();
    void ResolveOwners();
    void BuildColliderShape(ColliderRecord& record);
    void BuildBodyShape(BodyRecord& record);
    void SetUpOwnObject(ColliderRecord& record);
    void AddToWorld(PhysObject& object);
    void RemoveFromWorld(PhysObject& object);
    void ApplyGravity(BodyRecord& record);
    void PushPoses();
    void PullPoses();
    void SortWriteOrder();
    void SweepFastBodies();
    void SweepBody(BodyRecord& record);
    void WakeBodiesAround(const btCollisionShape& shape, const btTransform& pose);
    void WakeBodiesIn(const btVector3& lo, const btVector3& hi);
    void CollectTouches(std::map<PairKey, PairEvent>& touches);
    void Dispatch();
    void RunEvent(size_t index);
    // Gives the event to the components of one side that have not had it yet.
    void DeliverSide(PairEvent& event, bool firstSide);
    // Ends every pair that involves the object or the collider at once; Exit goes to each side
    // whose object is not being destroyed.
    void EndPairsOf(const PhysObject* object, const Collider* collider);
    void BreakJointsOf(BodyRecord* record);
    Vector3 VelocityOf(const PhysObject& object) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    CapsuleContacts capsuleContacts_;  // outlives the dispatcher that uses it
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<BodyRecord*> writeOrder_;  // parents before their children
    bool writeOrderDirty_ = true;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<JointRecord>> joints_;
    uint64_t nextSerial_ = 1;
    uint64_t nextPairSerial_ = 1;
    bool ownersDirty_ = true;
    bool structureDirty_ = true;
    bool readdAll_ = false;
    Vector3 gravitySeen_{0.0f};
    long long stepCount_ = 0;
    float lastStepTime_ = 0;  // scaled time the last step ran at, and its length
    float lastStepDt_ = 0;

    std::vector<Crossing> crossings_;  // of the step under way
    std::map<PairKey, PairState> pairs_;
    std::deque<PairEvent> pending_;  // events of the dispatch under way
    bool dispatching_ = false;
    uint64_t pointsRevision_ = 1;  // changes whenever points of waiting events are struck out
    std::vector<Component*> componentScratch_;
};

}  // namespace engine::physics_detail
