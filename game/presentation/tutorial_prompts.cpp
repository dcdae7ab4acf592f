/*
 * Each TutorialStage compares its number with the shared tutorial record every frame, so stages
 * need no links to one another. Changing the record, by a timer running out or by the skip button,
 * makes one stage hide its objects and another show its own. The notebook only turns its own pages
 * and leaves that record alone.
 */
#include "game/presentation/tutorial_prompts.h"

#include "engine/core/time.h"
#include "game/core/tutorial.h"
#include "game/presentation/mustache.h"

void TutorialStage::ShowObjects(bool shown) {
    for (auto& object : objects)
        if (object) object->SetActive(shown);
}

void TutorialStage::Update() {
    if (Tutorial().stage() == stage) {
        if (!played) {
            played = active = true;
            ShowObjects(true);
            Mustache::Speak(soundClip);
            timer = duration;
            return;
        }
        timer -= engine::Time::deltaTime;
        if (timer > 0) return;
        timer = duration;
        if (repeats) {
            Mustache::Speak(soundClip);
        } else {
            // The objects stay up until a later Update finds the record at another stage.
            Tutorial().NextStage();
        }
    } else if (active) {
        // Clearing played lets the stage present itself afresh after a restart.
        played = active = false;
        timer = 0;
        ShowObjects(false);
    }
}

void TutorialRestart::OnClick() {
    if (Tutorial().complete()) {
        Tutorial().SetStage(0);
    } else {
        Tutorial().SetStage(TutorialRecord::COMPLETE_STAGE);
        Mustache::StopSpeaking();
    }
}

void TutorialRestart::Update() {
    if (label) label->text = Tutorial().complete() ? "RESTART TUTORIAL" : "SKIP TUTORIAL";
}

void NotebookTips::ShowPage(int page, bool shown) {
    if (!tipsContainer || page < 0 || page >= tipsContainer->childCount()) return;
    tipsContainer->GetChild(page)->gameObject().SetActive(shown);
}

void NotebookTips::Start() {
    ShowPage(currentTip, true);
}

void NotebookTips::OnClick() {
    if (!tipsContainer || tipsContainer->childCount() == 0) return;
    ShowPage(currentTip, false);
    // With three pages, tip 2 is followed by tip 0.
    currentTip = (currentTip + 1) % tipsContainer->childCount();
    ShowPage(currentTip, true);
}
