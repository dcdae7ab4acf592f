#pragma once
// Exhibition games and the twenty-minute series. In the locker room ExhibitionMode is the button
// that starts a single game or a series (as the switch beside it says); on an exhibition field,
// on the object tagged "Exhibition", the same class referees the game: the delay-of-game penalty,
// the end of the game and, in a series, the next opponent.
#include <string>

#include "engine/core/routine.h"
#include "game/interaction/interactable.h"

class ExhibitionMode : public Clickable {
public:
    // Before the view begins to fade: the press sounds and the button springs back.
    static constexpr float START_DELAY = 0.5f;
    static constexpr float SERIES_GAME_LENGTH = 1200;
    static constexpr float PLAY_CLOCK = 25;
    static constexpr float DELAY_BANNER_TIME = 1;
    static constexpr float RESULT_TIME = 5;
    static constexpr float DELAY_YARDS = 5;
    // Inside this yard line a delay costs half the distance to the goal instead.
    static constexpr float HALF_DISTANCE_LINE = 10;
    // The series' games: one against each other team of the conference.
    static constexpr int SERIES_GAMES = 7;

    engine::Ref<engine::GameObject> winOverlay;
    engine::Ref<engine::GameObject> loseOverlay;
    engine::Ref<engine::GameObject> tieOverlay;
    engine::Ref<engine::GameObject> delayOverlay;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnClick() override;

    // The clock has run out in an exhibition game (the ball starts it).
    engine::Routine EndExhibition();
    // The yards a delay of game costs from yard line z (negative: backwards).
    static float DelayOfGameYards(float z);

private:
    engine::Routine StartExhibitionMode();
    engine::Routine StartZEBS();
    engine::Routine DelayOfGame();
    engine::Routine NextOpponent();
    // What both kinds of game set up before their scene loads.
    static void PrepareGame(float length);

    std::string sceneName;
    bool ending_ = false;
};

// The locker room's switch between a single game and the series: a knob the hand slides.
class ExhibitionModeSlider : public Interactable {
public:
    static constexpr float SINGLE_POSITION = -0.028f;
    static constexpr float SERIES_POSITION = 0.21f;

    void Start() override;
    void Update() override;
    void OnDeactivate() override;

private:
    float meanPosition = 0.091f;
    engine::Vector3 startPos{0, 0, 0};
};
