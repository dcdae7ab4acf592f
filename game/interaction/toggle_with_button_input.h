#pragma once
// Shows one child of a container at a time; the secondary button steps to the next, round again
// after the last.
#include "engine/core/component.h"

class ToggleWithButtonInput : public engine::Component {
public:
    static constexpr const char* BUTTON = "Fire2";

    engine::Ref<engine::Transform> Container;
    int currentState = 0;

    void Start() override;
    void Update() override;

private:
    void ShowChild(int index, bool shown);
};
