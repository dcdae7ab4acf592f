#pragma once
// Exhibition games and special teams as the scenes hold them: the goal-post triggers, the kick
// banner and the special-teams controls of every field; the referee, the opponent's drive and its
// presentation on a field where an exhibition or series game is played; the locker room's
// exhibition button and its single-game/series switch.
#include "engine/core/component.h"

namespace content {

// Every field: special teams, the scoring trigger and the long-kick trigger in the far goal posts,
// solid posts, and the "good" banner.
void BuildSpecialTeams();

// A field where an exhibition or series game may be played: the referee (tagged "Exhibition") with
// its banners, the opponent's offense with the animator that shows its drives, and the right
// hand's kick controls. Shown only in exhibition games.
void BuildExhibitionGame();

// The locker room's exhibition button, centred on `place`.
void BuildExhibitionButton(engine::Transform* place);
// The switch between a single game and the series, on `place`.
void BuildExhibitionSwitch(engine::Transform* place);

}  // namespace content
