#pragma once
// The small components around the loaders: the title's trigger, the bonus round's skip button,
// the pause displays, objects that outlive their scene and the new game a scene starts.
#include "engine/core/component.h"
#include "game/interaction/interactable.h"

// Pulling the index trigger on the title starts the change, once the title's load is ready.
class TitleSkip : public engine::Component {
public:
    static constexpr float triggerDownOculus = 0.85f;
    static constexpr float triggerUpOculus = 0.7f;

    bool rightHand = true;

    void Update() override;

private:
    bool pressed_ = false;
};

// Ends the bonus round at once: the clock runs out and the next opponent follows without its pause.
class SkipButton : public Clickable {
public:
    void OnClick() override;
};

// For scene animation events and controls: asks the current loader for its change.
class LoadSceneEvent : public engine::Component {
public:
    void LoadNextScene();
};

// Shows the controls while "Pause" is held.
class PauseMenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> ControlDisplay;

    void Start() override;
    void Update() override;
};

// The field's pause: the controls and the play camera while "Pause" is held.
class PauseMenuField : public engine::Component {
public:
    engine::Ref<engine::GameObject> ControlDisplay;
    engine::Ref<engine::GameObject> PlayCam;

    void Start() override;
    void Update() override;
};

// Its object survives scene changes.
class Persistent : public engine::Component {
public:
    void Awake() override;
};

// The scene begins a new game.
class NewGame : public engine::Component {
public:
    void Start() override;
};
