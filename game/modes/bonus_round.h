#pragma once
// Scene switches of the bonus round: what appears when it begins, what goes away, and the clock
// that starts running at once.
#include <vector>

#include "engine/core/component.h"

class Football;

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

// The field-goal challenge's kicking unit stands in its formation through bonus time instead of
// closing on the ball: the match ball's stand-still holds the players while bonus time lasts.
class KickingUnitHolds : public engine::Component {
public:
    engine::Ref<Football> ball;

    void FixedUpdate() override;
};
