#pragma once
// Runs the scene's actions for the catch scheme the player switches to.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "game/core/save_game.h"

class OnCatchSchemeChange : public engine::Component {
public:
    using Actions = std::vector<std::function<void()>>;

    Actions onCatchZone;
    Actions onLeading;
    Actions onFacing;

    void OnEnable() override;
    void OnDisable() override;
    void ChangeScheme(CatchScheme scheme);
};
