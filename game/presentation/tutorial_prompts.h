#pragma once
// What presents the tutorial in the scenes: each stage's prompt objects and coach line, the button
// that skips or restarts it, and the notebook of tips.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/render/text_label.h"
#include "game/interaction/interactable.h"

// Presents one stage while the tutorial is at it. A timed stage ends when its prompt has played for
// `duration`; a repeating one speaks its line again and waits for the player's action.
class TutorialStage : public engine::Component {
public:
    int stage = 0;
    bool repeats = false;
    float duration = 10.0f;
    engine::AudioClipPtr soundClip;
    std::vector<engine::Ref<engine::GameObject>> objects;
    float timer = 0.0f;
    bool played = false;
    bool active = false;

    void Update() override;

private:
    void ShowObjects(bool shown);
};

// Skips the tutorial, or starts a finished one again.
class TutorialRestart : public Clickable {
public:
    // Optional: says what a click would do now.
    engine::Ref<engine::TextLabel> label;

    void OnClick() override;
    void Update() override;
};

// A notebook whose pages (the children of `tipsContainer`) turn one by one, round again after the last.
class NotebookTips : public Clickable {
public:
    engine::Ref<engine::Transform> tipsContainer;
    int currentTip = 0;

    void Start() override;
    void OnClick() override;

private:
    void ShowPage(int page, bool shown);
};
