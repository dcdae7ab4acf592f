#pragma once
// The locker room's stations for play design and customisation: the whiteboard with its tokens,
// pen and eraser; the team and settings knobs; and the field's route marks.
#include "engine/core/game_object.h"

namespace content {

// Prefab names of the marks the board and the field draw routes with.
inline constexpr const char* BOARD_MARK = "Whiteboard Mark";
inline constexpr const char* BOARD_JOINT = "Whiteboard Joint";
inline constexpr const char* FIELD_ROUTE_LINE = "Route Line";
inline constexpr const char* FIELD_ROUTE_JOINT = "Route Joint";
void RegisterRouteMarks();

// The board on `place` (upright, facing -z), the pen and eraser on trays below it, the selected
// play's controller diagram beside it.
void BuildWhiteboard(engine::Transform* place);
// The team colour, team, voice and league-type knobs.
void BuildAppearanceKnobs(engine::Transform* place);
// The team on show: the chosen league type's player in the team's colours, the team's banner and
// cap, and its logos beside the team knob (`logos`).
void BuildTeamShowcase(engine::Transform* room, engine::Transform* logos);
// A knob per setting and the reset button.
void BuildSettingsKnobs(engine::Transform* place);

}  // namespace content
