#pragma once
// The award ceremony's displays and the objects that show the round a season reached. Each reads
// the round once when it starts, except the counter, the plaque and the trophy, which follow it.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/core/football_behaviour.h"

// The ceremony's headline for each round reached: a loss in round r shows vt[r], the seventh win
// vt[7].
using VictoryTexts = std::array<std::string, 8>;
VictoryTexts DefaultVictoryTexts();
// The entry at the round, the nearest end for a round outside the season (an exhibition's
// difficulty, say).
const std::string& VictoryTextAt(const VictoryTexts& vt, int round);

// Sets its object's text to the place reached.
class SetVictoryText : public engine::Component {
public:
    VictoryTexts vt = DefaultVictoryTexts();

    void Start() override;
};

// The big screen's ceremony overlay: the player's colours behind the place reached.
class AwardOverlay : public engine::Component {
public:
    VictoryTexts vt = DefaultVictoryTexts();
    engine::Ref<engine::Image> background;
    engine::Ref<engine::TextLabel> text;

    void Start() override;
};

// Shows the trophy of the round reached.
class SetTrophy : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> trophies;

    void Start() override;
};

// Shows the round reached as a picture of its number on its object's image.
class SetRoundNumber : public engine::Component {
public:
    std::vector<engine::SpritePtr> roundNumbers;

    void Start() override;
};

// Shows the one object of the round reached and hides the others.
class ActivateByRound : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> objectsByRound;

    void Awake() override;
};

// Counts the season's wins up on its object's text, one a second after `delay`.
class WinCounter : public engine::Component {
public:
    float delay = 1;
    float timer = 0;

    void Update() override;
};

// With `enable` its target is shown only in the ceremony, without it only outside. The target is
// another object: one that hid its own object would have no frame left to show it again. It acts
// when the ceremony begins or ends, not every frame, so another toggle (bonus time's) may hide the
// same target in between without the two fighting over it each frame.
class AwardToggle : public engine::Component {
public:
    bool enable = true;
    engine::Ref<engine::GameObject> target;

    void Start() override;
    void Update() override;

private:
    void Apply(bool ceremony);
    bool applied_ = false;
    bool ceremony_ = false;
};

// A scene that always holds the ceremony of one round.
class ForceAwardMode : public engine::Component {
public:
    int trophyRound = 7;

    void Awake() override;
};

// A trophy shown once its achievement is unlocked.
class Trophy : public engine::Component {
public:
    engine::Ref<engine::GameObject> trophy;
    std::string achievement;

    void Start() override { Update(); }
    void Update() override;
};

// The career's high score on its object's text.
class HighScorePlaque : public engine::Component {
public:
    void Start() override { Update(); }
    void Update() override;
};

// Cheers ("win" on its animator) on each touchdown that puts the player ahead.
class OnWin : public FootballBehaviour {
public:
    void OnTouchdown() override;
};
