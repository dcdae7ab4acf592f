#pragma once
// The bonus round's targets and the stadium's fireworks and pop-up panels, as every field holds
// them.
#include <string>

#include "engine/core/game_object.h"
#include "engine/math/math.h"

namespace content {

// A ball's body on `ball`: its kinematic rigid body (until thrown), its capsule and the leather
// model with the laces, which it returns.
engine::GameObject& AddFootballBody(engine::GameObject& ball, const std::string& leatherName,
                                    const engine::Color& leather);

// The templates the bonus round and the fireworks make copies of: the bonus ball
// ("BonusFootball"), the bonus receiver ("BonusPlayer"), the "+1", "+2", "+5" and "+7" pop-ups,
// the panels and the fireworks.
void RegisterBonusPrefabs();

// Under the bonus round's container (shown when bonus time begins): three rings, the gold ring,
// the testing launcher and the player's team's logo beside the far posts; on a practice field also
// the ring statistics board.
void BuildBonusTargets(engine::Transform& round, bool practice);

// The match's players leave the field as bonus time begins, so nothing stands between the passer
// and his targets; with `keepKickingUnit` (the field-goal challenge) the offense stays and holds its
// formation, as the kicks are thrown over it.
void ClearFieldForBonusTime(bool keepKickingUnit);

// The launchers around the stadium, the award ceremony's show, the unlock panel and the
// round-bonus panel in front of the player.
void BuildFireworksAndPopUps();

}  // namespace content
