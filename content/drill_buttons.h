#pragma once
// The locker room's drill buttons, each built in the place the room leaves for it, under the sign
// that says what it starts.
#include "engine/core/component.h"
#include "game/modes/drills.h"

namespace content {

// A push button for the drill, centred on `place` with its face towards the player (local -z).
void BuildDrillButton(engine::Transform* place, Drill drill);

// What an arcade build shows beside the buttons; every other build switches it off as it starts.
void BuildArcadeFreePlaySign(engine::Transform* place);

}  // namespace content
