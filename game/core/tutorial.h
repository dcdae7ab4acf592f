#pragma once
// The tutorial's progress is the save game's tutorialStage: -1 before the first stage, 17 when done.

struct TutorialRecord {
    static constexpr int FIRST_STAGE = -1;
    static constexpr int COMPLETE_STAGE = 17;

    int stage() const;
    // Stores the stage and writes the save file at once.
    void SetStage(int value);
    bool complete() const { return stage() == COMPLETE_STAGE; }
    // Advances one stage; finishing grants "MadeVarsity" in every mode.
    void NextStage();
    // Advances only when the tutorial is at the stage that the player's action teaches.
    void AdvanceFrom(int expectedStage);
};

TutorialRecord& Tutorial();
