#include "game/lockerroom/drill_buttons.h"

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
