#pragma once
// Private to engine/physics: closed-form contact generation for capsule pairs (with capsules,
// spheres and boxes), registered on a world's dispatcher in place of Bullet's general solver.

#include <memory>

class btCollisionDispatcher;

namespace engine::physics_detail {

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
