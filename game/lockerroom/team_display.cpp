/*
 * Keeps what the locker room shows of the chosen team and league type equal to the save game, in
 * two ways. The logo sprite and the team materials are polled: each Update reads saveGame.team and
 * acts only on a difference. The league body and the repaint are pushed: their components
 * subscribe to notifications while enabled and redo their work when one arrives.
 */
#include "game/lockerroom/team_display.h"

#include "engine/core/engine.h"
#include "engine/core/text_case.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/core/team_look_events.h"
#include "game/lockerroom/knob.h"

SpriteResourceRecord& SpriteResources() { return Record<SpriteResourceRecord>(); }

SpriteRequest::SpriteRequest(std::string name) : name_(std::move(name)), madeInFrame_(engine::Time::frameCount) {}

// Strictly later than the request's frame: one made in frame 100 is pending through 100 and done
// from 101, so the caller has to ask again in a later Update.
bool SpriteRequest::isDone() const { return engine::Time::frameCount > madeInFrame_; }

engine::SpritePtr SpriteRequest::sprite() const {
    const auto& builders = SpriteResources().builders;
    const auto found = builders.find(name_);
    return found == builders.end() ? nullptr : found->second();
}

void UpdateLogo::Update() {
    if (!request_) {
        const std::string name = std::to_string(GameManager().saveGame.team) + (main ? "" : "a");
        if (name != loadedLogo_) {
            // Recorded when the request is made, not when it is answered, so a name without a
            // builder empties the sprite once and is not requested again every frame.
            loadedLogo_ = name;
            request_ = std::make_unique<SpriteRequest>(std::string(LOGOS) + "/" + name);
        }
        return;
    }
    if (!request_->isDone()) return;
    if (auto* renderer = GetComponent<engine::SpriteRenderer>()) renderer->sprite = request_->sprite();
    request_.reset();
}

namespace {

void ShowTeamMaterial(engine::GameObject& object, const std::vector<engine::MaterialPtr>& materials) {
    const int team = GameManager().saveGame.team;
    // A team without a material leaves the renderer as it is.
    if (team < 0 || team >= static_cast<int>(materials.size())) return;
    auto* renderer = object.GetComponent<engine::Renderer>();
    if (renderer && renderer->sharedMaterial() != materials[static_cast<size_t>(team)])
        renderer->SetSharedMaterial(materials[static_cast<size_t>(team)]);
}

}  // namespace

void UpdateLogoMaterial::Update() { ShowTeamMaterial(gameObject(), materials); }

void UpdateHatLogo::Update() { ShowTeamMaterial(gameObject(), mats); }

bool PlayerTypeFlipper::InLockerRoom() const {
    return engine::EqualsIgnoringCase(engine::Engine::Get().scenes().activeSceneName(), "lockerroom");
}

void PlayerTypeFlipper::Start() { Flip(); }

void PlayerTypeFlipper::OnEnable() {
    Notification& change = KnobStatics().OnPlayerTypeChange;
    if (InLockerRoom() && !change.Contains(this, "Flip")) change.Add(this, "Flip", [this] { Flip(); });
}

void PlayerTypeFlipper::OnDisable() { KnobStatics().OnPlayerTypeChange.Remove(this, "Flip"); }

void PlayerTypeFlipper::Flip() {
    // All bodies go off first, so a type outside the list, or one with an empty slot, shows none.
    for (const auto& body : bodies) {
        if (body) body->SetActive(false);
    }
    const int type = GameManager().saveGame.leagueType;
    if (type >= 0 && type < static_cast<int>(bodies.size()) && bodies[static_cast<size_t>(type)])
        bodies[static_cast<size_t>(type)]->SetActive(true);
}

void TeamRepaint::OnEnable() {
    TeamLookEventsRecord& look = TeamLookEvents();
    // Both subscriptions are added and removed together, so finding one stands for both.
    if (look.OnColorChange.Contains(this, "Repaint")) return;
    look.OnColorChange.Add(this, "Repaint", [this] { Repaint(); });
    look.OnLogoChange.Add(this, "Repaint", [this] { Repaint(); });
}

void TeamRepaint::OnDisable() {
    TeamLookEvents().OnColorChange.Remove(this, "Repaint");
    TeamLookEvents().OnLogoChange.Remove(this, "Repaint");
}

void TeamRepaint::Repaint() {
    if (repaint) repaint();
}
