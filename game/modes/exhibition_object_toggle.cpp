/*
 * Compares the exhibition flag once, in Awake, so a later change of mode does not switch the
 * object.
 */
#include "game/modes/exhibition_object_toggle.h"

#include "engine/core/game_object.h"
#include "game/core/game_manager.h"

void ExhibitionObjectToggle::Awake() {
    const VisibleMode mode = GameManager().exhibitionMode ? VisibleMode::Exhibition : VisibleMode::Standard;
    gameObject().SetActive(showsForMode == mode);
}
