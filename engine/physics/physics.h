#pragma once
// Shared physics types and the process-wide physics settings and queries.
//
// The simulation itself is a PhysicsWorld (engine/physics/physics_world.h): one per Engine, created
// by the app or a test fixture before any scene is built. Rigidbody, the colliders and FixedJoint
// find it when they wake up; Physics:: calls below go to it too.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// How AddForce / AddTorque interpret their argument. Acceleration and VelocityChange ignore mass.
enum class ForceMode : int32_t {
    Force,           // continuous, mass·yd/s², applied over the next step
    Acceleration,    // continuous, yd/s², applied over the next step
    Impulse,         // instantaneous, mass·yd/s
    VelocityChange,  // instantaneous, yd/s
};

// Axes a rigid body may not move along or turn about (world axes).
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int32_t>(a) &
                                             static_cast<int32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) != RigidbodyConstraints::None;
}

// How a dynamic body's motion in a step is checked for what it meets on the way. Swept detection
// stops a fast body at the first solid in its path (it then touches it as in an ordinary contact)
// and reports every trigger it crossed within the step, however thin.
enum class CollisionDetectionMode : int32_t {
    Discrete,           // only where the body is at the end of each step: a fast body may pass thin things
    Continuous,         // swept against static colliders, kinematic bodies and triggers
    ContinuousDynamic,  // swept against dynamic bodies too
};

// Whether a body is drawn at its latest step's pose or between its last two steps' poses, so it
// moves smoothly when frames and steps do not line up. The simulated pose is the same either way.
enum class RigidbodyInterpolation : int32_t { None, Interpolate };

// How the values of the two materials of a contact are combined. When the two ask for different
// modes the later one in this list wins.
enum class PhysicMaterialCombine : int32_t { Average, Minimum, Multiply, Maximum };

// Surface properties of a collider. A plain value: give a collider a new one with SetMaterial.
struct PhysicMaterial {
    float dynamicFriction = 0.6f;  // while the surfaces slide
    float staticFriction = 0.6f;   // while they are at rest against each other
    float bounciness = 0.0f;       // 0 no bounce .. 1 no energy lost
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

struct ContactPoint {
    Vector3 point{0.0f};   // on the surface of the other collider
    Vector3 normal{0.0f};  // unit, pointing from the other collider towards this one
    float separation = 0;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter/Stay/Exit receive. Seen from the receiving object: "other" is the far side.
// The pointers are valid during the callback only; keep a Ref to hold on to anything.
class Collision {
public:
    Collider* collider = nullptr;      // the other side's collider that touches
    Rigidbody* rigidbody = nullptr;    // the other side's body, null for a static collider
    GameObject* gameObject = nullptr;  // the other side's body object (or the static collider's)
    Transform* transform = nullptr;
    std::vector<ContactPoint> contacts;  // empty on Exit
    Vector3 relativeVelocity{0.0f};      // other velocity − own velocity, before the step's collision response
    Vector3 impulse{0.0f};               // total impulse the other side applied to this one in the step

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

struct RaycastHit {
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0;
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct Physics {
    // World gravity in yd/s², read at every step.
    static inline Vector3 gravity{0.0f, -9.81f, 0.0f};
    // Whether ray casts report trigger colliders.
    static inline bool queriesHitTriggers = true;

    // The closest collider hit by the ray within maxDistance whose object's layer is in layerMask.
    // A zero direction or a negative distance hits nothing.
    static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                             float maxDistance = std::numeric_limits<float>::infinity(),
                                             uint32_t layerMask = kAllLayers);

    // The first collider a sphere of the radius meets moving from origin along direction within
    // maxDistance, by the collider's own layer. The hit's distance is how far the sphere's centre
    // travelled, its point and normal where it touches. Colliders the sphere overlaps at the
    // origin are not hit. A zero direction, a negative distance or a radius not above zero hits
    // nothing.
    static std::optional<RaycastHit> SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                                                float maxDistance = std::numeric_limits<float>::infinity(),
                                                uint32_t layerMask = kAllLayers);

    // The colliders within radius of centre whose own layer is in layerMask, nearest first (by how
    // far their surface is from centre; those it lies inside count as 0), written into results.
    // Returns how many were written: at most results.size() (and 128), the nearest ones when more
    // overlap.
    // Triggers count as for rays. Allocates nothing.
    static int OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                             uint32_t layerMask = kAllLayers);

    // The matrix to draw the transform with this frame: its own, moved along with the nearest
    // interpolating body on it or above it (see Rigidbody::renderPosition).
    static Matrix4x4 RenderMatrix(const Transform& transform);

    // The 32×32 collision matrix. Changes take effect at the next step; pairs that stop colliding
    // end with an Exit.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Back to gravity (0, −9.81, 0), every layer colliding with every other, triggers hit by rays.
    // A new PhysicsWorld starts from here.
    static void ResetSettings();
};

}  // namespace engine
