#pragma once
// The helmets: the one on its stand in the locker room that starts a season when put on, and the
// one the player wears on the field.
#include "engine/core/engine.h"

namespace content {

// The helmet on its stand at `stand` (world), in the player's team colours. The head (tagged
// "Head", with the player's camera under it) gets the collider the helmet's trigger feels for and
// the helmet's inside, shown once it is worn.
engine::GameObject& BuildLockerRoomHelmet(engine::GameObject& head, const engine::Vector3& stand);

// The helmet worn on `head` from the start of a field scene; taken off, it leads to the locker room.
engine::GameObject& BuildFieldHelmet(engine::GameObject& head);

}  // namespace content
