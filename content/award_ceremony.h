#pragma once
// The award ceremony on the player's home field: shown only in the Award state, hidden in a match.

namespace content {

// The stage in front of the player: the trophy of the place reached, its headline, the season's
// wins counting up, the trophies of the achievements earned and the career's high score.
void BuildAwardCeremony();

}  // namespace content
