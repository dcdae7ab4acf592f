#pragma once
// Scene switches of the bonus round: what appears when it begins, what goes away, and the clock
// that starts running at once.
#include <vector>

#include "engine/core/component.h"

// Shows its children (the round's targets) once the bonus round has begun.
class ActivateBonusRings : public engine::Component {
public:
    void Update() override;

private:
    bool done_ = false;
};

// Starts the bonus clock as soon as it starts.
class BonusRoundStart : public engine::Component {
public:
    void Start() override;
};

// Shows the entry of the team that plays the bonus round, the player's team or the opponent.
class BonusTeamSelect : public engine::Component {
public:
    bool offense = true;
    std::vector<engine::Ref<engine::GameObject>> teams;

    void Awake() override;
};

// Hides its object during the bonus round.
class BonusTimeToggle : public engine::Component {
public:
    void Update() override;
};
