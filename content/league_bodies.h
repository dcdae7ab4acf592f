#pragma once
// Each league type fields its own kind of player: the look's proportions and skin, and marks added
// on the helmet (a dummy's target dots, a robot's antenna and visor, a bonus player's crown...).
#include "content/player_model.h"
#include "game/modes/conference.h"

namespace content {

// The league's proportions, skin and marks over a look made for the position.
PlayerLook LeagueLook(PlayerLook look, LeagueType league);

}  // namespace content
