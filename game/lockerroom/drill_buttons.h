#pragma once
// The locker room's drill buttons. A press waits a moment, prepares the match record for the drill
// and loads the drill's field through the scene loader.
#include "engine/core/routine.h"
#include "game/interaction/interactable.h"
#include "game/modes/drills.h"

class DrillButton : public Clickable {
public:
    // The press sounds and the button springs back before the view begins to fade.
    static constexpr float START_DELAY = 0.5f;

    Drill drill() const { return drill_; }
    void OnClick() override;

protected:
    explicit DrillButton(Drill drill) : drill_(drill) {}
    engine::Routine StartPracticeMode();

private:
    Drill drill_;
};

class PracticeMode : public DrillButton {
public:
    // The tutorial's stage that sends the player to free practice.
    static constexpr int TUTORIAL_STAGE = 7;

    PracticeMode() : DrillButton(Drill::Practice) {}
    void OnClick() override;
};

class QBChallengeMode : public DrillButton {
public:
    QBChallengeMode() : DrillButton(Drill::QBChallenge) {}
};

class QBFGMode : public DrillButton {
public:
    QBFGMode() : DrillButton(Drill::FieldGoalChallenge) {}
};

class ReceiverChallengeMode : public DrillButton {
public:
    ReceiverChallengeMode() : DrillButton(Drill::ReceiverChallenge) {}
};

class PlayTestMode : public DrillButton {
public:
    PlayTestMode() : DrillButton(Drill::PlayTest) {}
};

// The running scene's button for the drill, or none.
DrillButton* FindDrillButton(Drill drill);
