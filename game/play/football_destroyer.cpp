/*
 * Destroys an object that collides with it if its tag is Football or Projectile, and leaves others
 * alone.
 */
#include "game/play/football_destroyer.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"

void FootballDestroyer::OnCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* other = collision.gameObject;
    if (!other) return;
    if (other->CompareTag("Football") || other->CompareTag("Projectile")) engine::Destroy(other);
}
