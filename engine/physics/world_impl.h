#pragma once
// Private to engine/physics: the Bullet side of the physics world. Only engine/physics .cpp files
// include this header; everything above the engine sees engine types only.
//
// The world is laid out by phase, one file each:
//   world_members.cpp   components joining and leaving; shapes and Bullet objects built from them
//   world_poses.cpp     Transforms pushed into bodies before a step and pulled back after it
//   world_step.cpp      the step itself: materials, the solver, sweeping fast bodies
//   world_queries.cpp   rays and shape queries
//   world_contacts.cpp  contacts collected after a step and delivered to components
// Changes that callbacks make to what is in the world are queued while callbacks run and applied
// once they are done, so delivery never sees a record go away under it.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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

// Touching within this distance counts as a contact, as in mainstream engines' contact offset.
inline constexpr float kContactOffset = 0.01f;

inline int ValidLayer(int layer) { return (layer >= 0 && layer < kLayerCount) ? layer : 0; }
inline bool IsSingleLayer(uint32_t layers) { return (layers & (layers - 1)) == 0; }
// The layers that collide with the given one, one bit each.
uint32_t LayersMeeting(int layer);
// Whether any layer of one set collides with any layer of the other.
inline bool LayersMeet(uint32_t a, uint32_t b) {
    for (int i = 0; a != 0; ++i, a >>= 1) {
        if ((a & 1u) && (b & LayersMeeting(i))) return true;
    }
    return false;
}

inline Vector3 LossyScale(const Transform& t) { return glm::abs(t.lossyScale()); }
// The collider's frame (its scaled centre, its object's rotation) relative to the body's object.
btTransform ColliderLocalToBody(Collider& collider, Rigidbody& body);
// Half the thickness of a shape at its thinnest.
float InnerRadius(const btCollisionShape& shape);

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
    bool leaving = false;  // its removal waits for the callbacks under way to finish
    // A trigger riding on a body is filed in the broadphase with wider bounds (DynamicsWorld::
    // updateAabbs); these are its own bounds as of the step's start.
    btVector3 tightLo{0, 0, 0}, tightHi{0, 0, 0};
    bool filedWide = false;  // its broadphase bounds are wider than its own
    bool filedLoosely() const { return isTrigger && body != nullptr && collider != nullptr; }
};

inline PhysObject* ObjectOf(const btCollisionObject* object) {
    return object ? static_cast<PhysObject*>(object->getUserPointer()) : nullptr;
}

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
    Vector3 scaleSeen{1.0f};           // the object's scale the shape was built for
    std::uint64_t scaleStampSeen = 0;  // the transform's scale stamp when its scale was last compared
    std::uint64_t poseStampSeen = 0;   // ... when a static collider's pose was last compared
    btTransform localToBody = btTransform::getIdentity();
    // Set for triggers and static colliders.
    std::unique_ptr<btCollisionObject> ownObject;
    PhysObject own;
    Vector3 staticPos{0.0f};
    Quaternion staticRot{1.0f, 0.0f, 0.0f, 0.0f};
    // On a direct child of its body's object: the child's local pose localToBody was last found for.
    Vector3 seenLocalPos{0.0f};
    Quaternion seenLocalRot{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 seenLocalScale{0.0f};
    Vector3 seenCenter{0.0f};

    bool onOwnerObject() const;
    // False when the collider surely sits on its body as it did (a child whose local pose is as
    // last seen); true when it may have moved and localToBody must be found again.
    bool MayHaveMovedOn(const BodyRecord& body);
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
    bool offsetTurns = false;  // whether the offset rotates as well as shifts (it mostly only shifts)
    void SetOffset(const btTransform& to) {
        offset = to;
        offsetInverse = to.inverse();
        offsetTurns = to.getBasis() != btMatrix3x3::getIdentity();
    }
    btTransform ObjectPose() const {
        const btTransform& body = rb->getWorldTransform();
        return offsetTurns ? body * offsetInverse : btTransform(body.getBasis(), body(offsetInverse.getOrigin()));
    }
    // Bullet's pose of the body for an object pose.
    btTransform BodyPose(const btTransform& object) const {
        return offsetTurns ? object * offset : btTransform(object.getBasis(), object(offset.getOrigin()));
    }
    bool shapeDirty = true;
    bool modeDirty = false;    // a change of kind (kinematic, collision detection) waits to be applied
    bool boundsStale = false;  // placed since its bounds were last brought up to date
    Vector3 lastPos{0.0f};
    Quaternion lastRot{1.0f, 0.0f, 0.0f, 0.0f};
    std::uint64_t poseStampSeen = 0;  // the transform's pose stamp when it last held lastPos/lastRot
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

class WorldImpl;

// Bullet's pair handling, except that a pair of a loosely filed trigger is looked at only while
// its own bounds meet the other's; apart, it ends as if the broadphase had dropped it.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// The broadphase holds a fixed number of objects; past it an object stays out of the world.
bool BroadphaseFull(const btBroadphaseInterface& broadphase);
int BroadphaseCapacity();

// Bullet's world with the step's hooks: materials are combined per contact point just before the
// solver runs, and there are no speculative contacts (fast bodies are swept instead).
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config, WorldImpl& owner)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), owner_(owner) {}
    void solveConstraints(btContactSolverInfo& info) override;
    void createPredictiveContacts(btScalar) override;
    void predictUnconstraintMotion(btScalar dt) override;
    void integrateTransforms(btScalar dt) override;
    void updateAabbs() override;

private:
    void FollowLoosely(btCollisionObject& object);
    bool FollowUpright(btCollisionObject& object);
    WorldImpl& owner_;
};

using PairKey = std::pair<uint64_t, uint64_t>;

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
    PairKey key;
    bool entered = false;
};

// One contact point of a step, seen from the pair's first side.
struct PairPoint {
    PairKey key;
    size_t order = 0;  // as collected
    PhysObject* first = nullptr;
    PhysObject* second = nullptr;
    bool trigger = false;
    Vector3 onFirst{0.0f};
    Vector3 onSecond{0.0f};
    Vector3 normal{0.0f};  // towards first
    float separation = 0;
    float impulse = 0;
    Collider* firstCollider = nullptr;
    Collider* secondCollider = nullptr;
};

// One callback for both sides of a pair. Enter and Stay carry the step's points of the pair.
struct PairEvent : PairSides {
    enum class Kind { Enter, Stay, Exit };
    Kind kind = Kind::Stay;
    size_t pair = 0;  // Enter and Stay: the pair's index in the pairs of the step
    size_t pointBegin = 0;
    size_t pointEnd = 0;
};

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
    static constexpr int CONTACT_SOLVER_ITERATIONS = 6;
    static constexpr int JOINT_SOLVER_ITERATIONS = 10;

    WorldImpl();
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // Components joining and leaving. A body or collider leaving while callbacks run stays in the
    // world, marked as leaving, until they are done.
    BodyRecord* AddBody(Rigidbody& body);
    void RemoveBody(BodyRecord* record);
    ColliderRecord* AddCollider(Collider& collider);
    void RemoveCollider(ColliderRecord* record);
    JointRecord* AddJoint(FixedJoint& joint);
    void RemoveJoint(JointRecord* record);

    void ColliderShapeChanged(ColliderRecord& record);
    // Trigger flag changed: the collider moves between a compound and its own object.
    void ColliderRoleChanged(ColliderRecord& record);
    // Mass, kinematic, gravity, collision detection or constraints changed. A change of kind
    // (readd) made while callbacks run waits until they are done.
    void ApplyBodyMode(BodyRecord& record, bool readd = true);
    void JointChanged(JointRecord& record) {
        record.dirty = true;
        structureDirty_ = true;
    }
    void TeleportBody(BodyRecord& record, const Vector3& pos, const Quaternion& rot);
    void LayerMatrixChanged() { readdAll_ = true; }

    // Bodies placed since the last step: a query must find them where they now are, while the
    // step brings its awake bodies' bounds up to date itself (beforeStep: only the others).
    void RefreshStaleBounds(bool beforeStep);
    void PrepareQuery();
    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      uint32_t layerMask);
    std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                         float maxDistance, uint32_t layerMask);
    int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results, uint32_t layerMask);
    // Whether queries see the object at all (triggers as asked, bodies that detect collisions).
    static bool Queryable(const PhysObject& object);
    // The world pose of the shape of one of the object's colliders (a child index for a body).
    btTransform ShapePose(const PhysObject& object, int childIndex) const;
    const btCollisionShape* ShapeOf(const PhysObject& object, int childIndex) const;

    // One step: each phase in turn.
    void Step(float dt);
    long long stepCount() const { return stepCount_; }
    // The pose to draw an interpolating body at this frame.
    void RenderPose(const BodyRecord& record, Vector3& position, Quaternion& rotation) const;

    // Used by the Bullet callbacks.
    bool ShouldCollide(const PhysObject& a, const PhysObject& b) const;
    // Per collider, inside objects whose colliders lie on several layers.
    static bool CollidersMeet(const Collider* a, const Collider* b);
    // Whether the collider is in the world and not leaving it.
    static bool InWorld(const Collider* c) { return c != nullptr && c->record_ != nullptr; }
    Collider* ColliderAt(const PhysObject& object, int childIndex) const;
    void CombineMaterials();
    // Whether a body sweeping in its mode is stopped by (or, for a trigger, crosses) the object.
    bool SweepMeets(const BodyRecord& body, const PhysObject& other) const;
    std::vector<Crossing>& crossings() { return crossings_; }

    // Detaches every component: the world is going away.
    void DetachAll();

private:
    // Phases of a step.
    void FollowGravity();
    void ApplyStructure();  // components added, removed, re-parented, re-shaped since the last step
    void PushPoses(float dt);
    void Simulate(float dt);
    void SweepFastBodies();
    void PullPoses();
    void DispatchContacts();

    // Membership and shapes (world_members.cpp).
    void NoticeSceneChanges();
    void ResolveOwners();
    void RebuildShapes();
    void PlaceObjects();
    void ConnectJoints();
    void BuildColliderShape(ColliderRecord& record);
    void BuildBodyShape(BodyRecord& record);
    void SetUpOwnObject(ColliderRecord& record);
    void AddToWorld(PhysObject& object);
    void RemoveFromWorld(PhysObject& object);
    void ApplyGravity(BodyRecord& record);
    void ApplyBodyModeNow(BodyRecord& record, bool readd);
    void DetachBody(BodyRecord* record);
    void DetachCollider(ColliderRecord* record);
    void ChangeColliderRole(ColliderRecord& record);
    void BreakJointsOf(BodyRecord* record);
    bool StructureDirty() const { return structureDirty_ || ownersDirty_ || readdAll_; }

    // Poses (world_poses.cpp).
    void PushBodyPose(BodyRecord& record, float dt);
    static void ApplyDrag(BodyRecord& record, float dt);
    void FollowChildColliders(BodyRecord& record);
    void PushColliderPose(ColliderRecord& record);
    void SortWriteOrder();
    struct Box {
        btVector3 lo, hi;
    };
    // Wakes the sleeping bodies whose bounds meet any of the boxes.
    void WakeBodiesIn(std::span<const Box> boxes);
    void WakeBodiesIn(const btVector3& lo, const btVector3& hi);

    // The step (world_step.cpp).
    void SweepBody(BodyRecord& record);

    // Contacts (world_contacts.cpp).
    void CollectPoints();
    void MatchPairs();
    void Deliver(std::vector<PairEvent>& events);
    void RunEvent(PairEvent& event);
    void DeliverSide(const PairEvent& event, bool firstSide);
    void DeliverTrigger(const PairEvent& event, bool firstSide);
    void DeliverCollision(const PairEvent& event, bool firstSide);
    void ReadContacts(const PairEvent& event, bool firstSide, Collision& collision) const;
    // Ends every pair that involves the object or the collider; each that was entered gets its Exit.
    void EndPairsOf(const PhysObject* object, const Collider* collider);
    // Applies what callbacks asked for while they ran, then delivers the Exits that follows from
    // it, until nothing more is asked for.
    void ApplyQueued();
    bool Delivering() const { return delivering_ > 0; }
    Vector3 VelocityOf(const PhysObject& object) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    CapsuleContacts capsuleContacts_;  // outlives the dispatcher that uses it
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<std::unique_ptr<JointRecord>> joints_;
    std::vector<BodyRecord*> writeOrder_;  // parents before their children
    std::vector<BodyRecord*> staleBounds_;
    bool writeOrderDirty_ = true;
    uint64_t nextSerial_ = 1;
    bool ownersDirty_ = true;
    bool structureDirty_ = true;
    bool readdAll_ = false;
    bool toldFull_ = false;  // the full broadphase is told once
    Vector3 gravitySeen_{0.0f};
    long long stepCount_ = 0;
    float lastStepTime_ = 0;  // scaled time the last step ran at, and its length
    float lastStepDt_ = 0;

    // Contacts: reused from step to step, so a step allocates nothing once they have grown.
    std::vector<Crossing> crossings_;   // of the step under way
    std::vector<PairPoint> points_;     // of the step, sorted by pair
    std::vector<PairState> pairs_;      // sorted by key
    std::vector<PairState> nextPairs_;  // built while matching
    std::vector<PairEvent> events_;     // of the step's dispatch
    std::vector<PairEvent> exits_;      // of pairs ended by changes, waiting to be delivered
    std::vector<Component*> recipients_;
    Collision collision_;

    // Changes asked for while callbacks ran, in the order asked.
    struct Change {
        enum class Kind { RemoveBody, RemoveCollider, ColliderRole, BodyMode };
        Kind kind;
        BodyRecord* body = nullptr;
        ColliderRecord* collider = nullptr;
    };
    std::vector<Change> queued_;
    // Records that have left, kept until the Exits that name them have been delivered.
    std::vector<std::unique_ptr<BodyRecord>> departedBodies_;
    std::vector<std::unique_ptr<ColliderRecord>> departedColliders_;
    std::vector<PairEvent> touchEvents_;  // scratch of MatchPairs
    int delivering_ = 0;
    uint64_t removals_ = 0;  // counts colliders that left: contact lists are read again
};

}  // namespace engine::physics_detail
