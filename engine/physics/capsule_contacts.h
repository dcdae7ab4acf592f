#pragma once
// Private to engine/physics: closed-form contact generation for capsule pairs (with capsules,
// spheres and boxes), registered on a world's dispatcher in place of Bullet's general solver.

#include <LinearMath/btVector3.h>

#include <memory>

class btCollisionDispatcher;

namespace engine::physics_detail {

// Signed distance from p to the box of half extents h about the origin (negative inside), and the
// outward normal when asked for.
btScalar BoxDistance(const btVector3& p, const btVector3& h, btVector3* normal = nullptr);

class CapsuleContacts {
public:
    CapsuleContacts();
    ~CapsuleContacts();
    // The dispatcher uses this object's factories from then on: keep it alive as long.
    void Register(btCollisionDispatcher& dispatcher);

private:
    struct Funcs;
    std::unique_ptr<Funcs> funcs_;
};

}  // namespace engine::physics_detail
