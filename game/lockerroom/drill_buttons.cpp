/*
 * Turns a press on a drill button into a delayed load of that drill's field, the free-practice
 * button first moving the tutorial on, and finds buttons by their drill.
 */
#include "game/lockerroom/drill_buttons.h"

#include "engine/core/engine.h"
#include "game/core/scene_requests.h"
#include "game/core/tutorial.h"

void DrillButton::OnClick() { StartRoutine(StartPracticeMode()); }

engine::Routine DrillButton::StartPracticeMode() {
    co_await engine::WaitForSeconds{START_DELAY};
    PrepareDrill(drill_);
    ActivateScene(DrillSetupOf(drill_).scene);
}

void PracticeMode::OnClick() {
    Tutorial().AdvanceFrom(TUTORIAL_STAGE);
    DrillButton::OnClick();
}

DrillButton* FindDrillButton(Drill drill) {
    for (const auto& object : engine::Engine::Get().objects()) {
        // Hidden buttons do not count: a drill whose button is inactive yields null.
        if (object->destroyed() || !object->activeInHierarchy()) continue;
        if (auto* button = object->GetComponent<DrillButton>(); button && button->drill() == drill) return button;
    }
    return nullptr;
}
