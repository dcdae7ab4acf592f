/*
 * While enabled, listens for the catch scheme signal and runs the actions listed for the scheme
 * that the save game then holds.
 */
#include "game/interaction/catch_scheme_change.h"

#include "game/core/game_manager.h"
#include "game/interaction/hand.h"

void OnCatchSchemeChange::OnEnable() {
    HandStatics().catchSchemeChanged.Add(this, "ChangeScheme",
                                         [this] { ChangeScheme(GameManager().saveGame.catchScheme); });
}

// Owner and name must match those given to Add, because the stored callback captures this
// component.
void OnCatchSchemeChange::OnDisable() { HandStatics().catchSchemeChanged.Remove(this, "ChangeScheme"); }

void OnCatchSchemeChange::ChangeScheme(CatchScheme scheme) {
    const Actions* actions = nullptr;
    switch (scheme) {
        case CatchScheme::CatchZone: actions = &onCatchZone; break;
        case CatchScheme::Leading: actions = &onLeading; break;
        case CatchScheme::Facing: actions = &onFacing; break;
    }
    // A value outside the enum runs nothing.
    if (!actions) return;
    for (const auto& action : *actions)
        if (action) action();
}
