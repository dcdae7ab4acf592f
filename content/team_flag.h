#pragma once
#include "engine/math/math.h"

namespace content {

// The player's team flag on a pole behind the far end zone; it waves when a touchdown puts the
// team ahead.
void BuildTeamFlag(const engine::Color& team);

}  // namespace content
