#pragma once
// The locker room's drill buttons: one push button per drill on a small console, each saying what
// it starts.
#include "engine/core/component.h"
#include "game/modes/drills.h"

namespace content {

// The console's width and height (yards), for the room that places it.
inline constexpr float DRILL_CONSOLE_WIDTH = 1.5f;
inline constexpr float DRILL_CONSOLE_HEIGHT = 0.5f;

// Builds the console under `parent`: its face towards the player (local -z), centred on the parent,
// the five buttons in a row across it, and the arcade build's free-play sign, which this build
// switches off. Returns the console's root ("Drill Buttons").
engine::GameObject& BuildDrillButtons(engine::Transform* parent);

// The name of the drill's button object ("Practice Button", ...).
const char* DrillButtonName(Drill drill);

}  // namespace content
