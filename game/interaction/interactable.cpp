/*
 * Tracks which hand operates an object and lights its glow. Taking it over first releases the
 * earlier actor, then records the new one and swaps the hand model for the posed hold; OnActivate
 * comes last, so a subclass finds actor and hold already in place. Letting go clears the actor
 * before OnDeactivate runs. The materials a glow replaces are kept in one shared list until the
 * count is back at zero.
 */
#include "game/interaction/interactable.h"

#include "engine/render/renderer.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/interaction/interaction_links.h"
#include "game/play/qb.h"

namespace {

bool PlayerMayNotTouchFlyingBall() {
    const GameManagerRecord& game = GameManager();
    if (!game.saveGame.playCatch || game.state != PlayState::Thrown) return false;
    return !QBMoveTargetStatics().IsReceiver();
}

void SetHoldShown(const engine::Ref<engine::GameObject>& hold, bool shown) {
    if (hold) hold->SetActive(shown);
}

}  // namespace

// For a held Pickupable this skips OnDeactivate, so dropped stays unset and the next LateUpdate
// does not throw it.
void ReleaseIfHeld(engine::GameObject& object) {
    if (auto* interactable = object.GetComponent<Interactable>()) interactable->Deactivate(false);
}

void Interactable::Awake() { WireHandLinks(); }

Hand* Interactable::actorHand() const { return actor ? actor->gameObject().GetComponent<Hand>() : nullptr; }

engine::GameObject* Interactable::activeHold() const {
    const Hand* hand = actorHand();
    if (!hand) return nullptr;
    return hand->isRight ? rightHandHold.get() : leftHandHold.get();
}

void Interactable::Activate(engine::Transform& newActor, bool process) {
    // Tested before the release below, so a refused grab leaves an earlier hold intact. The test
    // does not look at the object: while it applies, props and buttons refuse as well as the ball.
    if (PlayerMayNotTouchFlyingBall()) return;
    Deactivate(process);
    actor = engine::Ref<engine::Transform>(newActor);
    if (pickupSound) pickupSound->Play();
    if (engine::GameObject* hold = activeHold()) {
        if (Hand* hand = actorHand()) hand->Hide();
        hold->SetActive(true);
    }
    OnActivate();
}

void Interactable::Deactivate(bool process) {
    if (!activated()) return;
    SetHoldShown(leftHandHold, false);
    SetHoldShown(rightHandHold, false);
    // Cleared before OnDeactivate, so a subclass that still needs the hand must save it first, as
    // Pickupable does with releasedBy.
    actor.reset();
    if (process) OnDeactivate();
}

void Interactable::Highlight(bool toggle) {
    if (toggle) {
        if (highlightCount++ == 0 && highlight) Highlight(*highlight, true);
        return;
    }
    // An unmatched off would leave the count below zero, and the next touch would then not glow.
    if (highlightCount == 0) return;
    // Touched by two hands the count runs 1, 2, 1, 0, and the materials return only at 0. The list
    // must then be emptied, because a restore takes the first entry for a transform and a leftover
    // one would bring back outdated materials.
    if (--highlightCount == 0) {
        if (highlight) Highlight(*highlight, false);
        BaseMaterials.clear();
    }
}

void Interactable::Highlight(engine::Transform& target, bool toggle) {
    if (auto* renderer = target.gameObject().GetComponent<engine::MeshRenderer>()) {
        if (toggle) {
            // The glow goes on fresh copies even where the renderer already paints with copies of its
            // own (a team colour): lit in place, those would still glow once put back.
            const std::vector<engine::MaterialPtr>& base = renderer->sharedMaterials();
            BaseMaterials.emplace_back(engine::Ref<engine::Transform>(target), base);
            std::vector<engine::MaterialPtr> glowing;
            glowing.reserve(base.size());
            for (const engine::MaterialPtr& material : base) {
                // An empty slot stays in the list as null, so the other materials keep their
                // positions.
                glowing.push_back(material ? material->Instantiate() : nullptr);
                if (glowing.back()) glowing.back()->SetColor("_EmissionColor", HIGHLIGHT_EMISSION);
            }
            renderer->SetSharedMaterials(std::move(glowing));
        } else {
            for (const auto& [owner, materials] : BaseMaterials) {
                if (owner.get() != &target) continue;
                renderer->SetSharedMaterials(materials);
                break;
            }
        }
    }
    for (int i = 0; i < target.childCount(); ++i) Highlight(*target.GetChild(i), toggle);
}

void Clickable::OnActivate() {
    // The actor is still set here, so OnClick can ask actorHand() which hand pressed.
    OnClick();
    Deactivate(true);
}
