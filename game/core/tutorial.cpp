/*
 * Keeps tutorial progress in the save game alone, so reads go to tutorialStage and changes pass
 * through SetStage.
 */
#include "game/core/tutorial.h"

#include "game/core/core_hooks.h"
#include "game/core/game_manager.h"

TutorialRecord& Tutorial() {
    static TutorialRecord record;
    return record;
}

int TutorialRecord::stage() const { return GameManager().saveGame.tutorialStage; }

void TutorialRecord::SetStage(int value) {
    SaveGame& save = GameManager().saveGame;
    save.tutorialStage = value;
    save.Save();
}

void TutorialRecord::NextStage() {
    SetStage(stage() + 1);
    // The stage is read back after the step, so going from 16 to 17 unlocks it.
    if (complete() && CoreHooks().unlockAchievement) CoreHooks().unlockAchievement("MadeVarsity", true);
}

void TutorialRecord::AdvanceFrom(int expectedStage) {
    if (stage() == expectedStage) NextStage();
}
