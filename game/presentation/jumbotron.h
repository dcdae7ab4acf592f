#pragma once
// The stadium's big screen. It also runs the match and play clocks (no JumboTron in a scene, no
// running clock), ends the bonus round and moves the career on to the next opponent.
#include <array>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "game/core/football_behaviour.h"

struct JumboTronRecord {
    // Set by the skip button: the bonus round's end goes on without its pause.
    bool skip = false;
};
JumboTronRecord& JumboTronGlobals();

// A live-camera screen by the match state: shown from the snap to the game's end, gone for good in
// bonus time, hidden otherwise.
void ShowLiveCamera(engine::Ref<engine::GameObject>& screen);

class JumboTron : public engine::Component {
public:
    static constexpr float NEXT_OPPONENT_PAUSE = 5.0f;

    engine::Ref<engine::GameObject> jumboCamScreen;
    engine::Ref<engine::GameObject> jumboCam;
    engine::Ref<engine::GameObject> breakEffect;
    engine::Ref<engine::GameObject> awardOverlay;
    // What the award overlay stands over (the score panel), hidden while it shows: cards are drawn
    // farthest first by the depth of their middle, so once the view tilts a text far from the
    // overlay's middle counts as the nearer one and shows through it.
    engine::Ref<engine::GameObject> underAwardOverlay;
    // Set on a drill's field: the end of its bonus clock leads here, and the career's round stays
    // as it is. Empty on a league field, where it leads on to the next opponent.
    std::string drillEndScene;

    void Update() override;

private:
    engine::Routine NextOpponent();
};

// One animated panel per play outcome on the big screen.
class JumboEvents : public FootballBehaviour {
public:
    static constexpr float PANEL_TIME = 3.333f;

    engine::Ref<engine::GameObject> defaultAnim, touchdownAnim, safetyAnim, interceptionAnim, turnOverAnim,
        fourthDownAnim, sackAnim, incompleteAnim, hotStreakAnim, firstDownAnim, completionAnim, youLoseAnim, youWinAnim,
        bonusAnim;
    float timer = 0;

    void Update() override;
    void OnTouchdown() override;
    void OnSafety() override { PlayAnim(safetyAnim); }
    void OnInterception() override { PlayAnim(interceptionAnim); }
    void OnTurnover() override { PlayAnim(turnOverAnim); }
    void OnFourthDown() override { PlayAnim(fourthDownAnim); }
    void OnSack() override { PlayAnim(sackAnim); }
    void OnIncomplete() override { PlayAnim(incompleteAnim); }
    void OnHotStreak() override { PlayAnim(hotStreakAnim); }
    void OnFirstDown() override { PlayAnim(firstDownAnim); }
    void OnCompletion() override { PlayAnim(completionAnim); }
    void OnLoss() override { PlayAnim(youLoseAnim); }

    // Shows `panel` alone for PANEL_TIME.
    void PlayAnim(const engine::Ref<engine::GameObject>& panel);

private:
    std::array<engine::Ref<engine::GameObject>*, 14> Panels();
};

struct FollowCameraRecord {
    bool jumboCamEnabled = true;
    // Whether the spectator sees the TV camera rather than the player's own view.
    bool tvCameraEnabled = true;
};
FollowCameraRecord& FollowCameras();

// A camera that keeps on the line from its start point to its target, zoomDist from the target.
class JumboCam : public engine::Component {
public:
    engine::Ref<engine::Transform> trackTarget;
    engine::Vector3 startPos{0, 0, 0};
    float zoomDist = 12;
    float speed = 25;

    void Start() override;
    void Update() override;
    static void Toggle();

protected:
    void Follow();
};

// The spectator's camera: follows like the big screen's and swaps with the player's own view when
// "SpectatorCamera" goes down.
class TvCamera : public JumboCam {
public:
    engine::Ref<engine::GameObject> qbCam;
    // Whether the spectator sees this camera when it starts. Beside a headset the spectator has a
    // screen of his own; in a window the one picture is the player's, so the field opens on his eyes.
    bool startEnabled = true;

    void Start() override;
    void Update() override;
};
