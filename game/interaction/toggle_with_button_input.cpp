/*
 * Hides the current child and shows the next at each press; the other children keep the visibility
 * they had.
 */
#include "game/interaction/toggle_with_button_input.h"

#include "engine/core/input.h"

void ToggleWithButtonInput::Start() { ShowChild(currentState, true); }

void ToggleWithButtonInput::Update() {
    if (!Container || !engine::Input::GetButtonDown(BUTTON)) return;
    const int count = Container->childCount();
    if (count == 0) return;
    ShowChild(currentState, false);
    // With 3 children the index runs 0, 1, 2, 0; a negative or too large one restarts at 0.
    currentState = currentState + 1 >= count || currentState < 0 ? 0 : currentState + 1;
    ShowChild(currentState, true);
}

void ToggleWithButtonInput::ShowChild(int index, bool shown) {
    if (!Container || index < 0 || index >= Container->childCount()) return;
    Container->GetChild(index)->gameObject().SetActive(shown);
}
