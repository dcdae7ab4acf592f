#pragma once
// Objects a hand operates: the ball and other grabbable objects, sliders and buttons. A hand
// activates one with itself as the actor and deactivates it when it lets go; while touched but
// not held, the object glows.
#include <utility>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/render/material.h"

class Hand;

class Interactable : public engine::Component {
public:
    // The glow of a highlighted object's materials.
    static constexpr engine::Color HIGHLIGHT_EMISSION{0.6f, 0.6f, 0.6f, 1.0f};

    // The hand's transform that operates the object; none while idle.
    engine::Ref<engine::Transform> actor;
    engine::Ref<engine::AudioSource> pickupSound;
    // Shown in place of the hand model while that hand holds the object; both optional.
    engine::Ref<engine::GameObject> leftHandHold;
    engine::Ref<engine::GameObject> rightHandHold;
    // The transform whose renderers glow while highlighted.
    engine::Ref<engine::Transform> highlight;
    int highlightCount = 0;
    // Each glowing renderer's transform with the shared materials it had before.
    std::vector<std::pair<engine::Ref<engine::Transform>, std::vector<engine::MaterialPtr>>> BaseMaterials;

    bool activated() const { return static_cast<bool>(actor); }
    // The hand that operates the object, or none.
    Hand* actorHand() const;
    // The hold object of the actor's side, or none.
    engine::GameObject* activeHold() const;

    void Awake() override;

    virtual void OnActivate() {}
    // Takes the object over for `actor` (from any hand that had it). Refused while the ball is in
    // the air with catching on and the player not yet in receiver mode.
    virtual void Activate(engine::Transform& newActor, bool process = true);
    virtual void OnDeactivate() {}
    // Lets go; OnDeactivate only when process is set.
    virtual void Deactivate(bool process = true);

    // Reference-counted glow: the first on lights it, the last off puts it out.
    void Highlight(bool toggle);
    // Lights or restores the renderers of target and everything under it.
    void Highlight(engine::Transform& target, bool toggle);
};

// An Interactable that fires OnClick once per trigger press and is free again at once.
class Clickable : public Interactable {
public:
    void OnActivate() override;
    void OnDeactivate() override {}
    virtual void OnClick() {}
};

// Lets go of the object when a hand holds it: hides the hand holds and drops the actor, without the
// release a hand's letting go would start.
void ReleaseIfHeld(engine::GameObject& object);
