/*
 * Gives a material the colour, and where there is one the texture, of one of the two teams on the
 * field. Update takes a request when a place is free, and the Dress routine does the work over the
 * next frames. Clearing hasBeenSet is the whole request, so OnEnable and the locker room events go
 * through the same path. All instances share the count of places.
 */
#include "game/presentation/set_material_properties.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/text_case.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/core/team_look_events.h"
#include "game/modes/conference.h"
#include "game/presentation/team_colors.h"

MaterialDressingGlobals& MaterialDressingStatics() { return Record<MaterialDressingGlobals>(); }

bool SetMaterialProperties::ColorDiff(const engine::Color& a, const engine::Color& b) { return ::ColorDiff(a, b); }

void SetMaterialProperties::Update() {
    if (hasBeenSet || MaterialDressingStatics().currentSetCount >= MAX_CONCURRENT) return;
    // Set before the routine runs, so the next Update doesn't start a second one for the same
    // request.
    hasBeenSet = true;
    StartRoutine(Dress());
}

engine::Color SetMaterialProperties::ChosenColor() const {
    const GameManagerRecord& game = GameManager();
    const ConferenceRecord& conference = Conference();
    engine::Color primary = game.primaryColor();
    engine::Color secondary = game.secondaryColor();
    // The remainder keeps the index inside the list: with 32 teams, team 33 reads entry 1. The
    // list must not be empty.
    const auto team = static_cast<std::size_t>(game.saveGame.team) % conference.teams.size();
    bool reverse = conference.teams[team].reverseLogo;
    const bool atHome = conference.homeGame() && swapForHomeGame;
    // At home the material with offense off is the opponent's, away the one with offense on is
    // ours. An award keeps our own colours.
    if (offense == atHome && game.state != PlayState::Award) {
        const Team& opponent = conference.opponent();
        // Opponents too close to our colour wear their second one, unless ignoreColorDiff is set.
        if (ColorDiff(game.primaryColor(), opponent.color) || ignoreColorDiff) {
            primary = opponent.color;
            secondary = opponent.color2;
        } else {
            primary = opponent.color2;
            secondary = opponent.color;
        }
        reverse = opponent.reverseLogo;
    }
    if (reverse && isLogo) {
        std::swap(primary, secondary);
        primary.a = secondary.a = 1;
    }
    return color == ColorCategory::Secondary ? secondary : primary;
}

engine::TexturePtr SetMaterialProperties::ChosenTexture() const {
    if (textures.empty()) return nullptr;
    const bool atHome = Conference().homeGame() && swapForHomeGame;
    const int index = offense || atHome ? GameManager().saveGame.team : Conference().oppIndex();
    if (index < 0 || index >= int(textures.size())) return nullptr;
    return textures[static_cast<std::size_t>(index)];
}

void SetMaterialProperties::OnEnable() {
    hasBeenSet = false;
    // Only the locker room has the knobs; the scene is named before it is built.
    if (!engine::EqualsIgnoringCase(engine::Engine::Get().scenes().activeSceneName(), "lockerroom")) return;
    TeamLookEventsRecord& look = TeamLookEvents();
    if (look.OnColorChange.Contains(this, "ScheduleColorUpdate")) return;
    look.OnColorChange.Add(this, "ScheduleColorUpdate", [this] { ScheduleColorUpdate(); });
    look.OnLogoChange.Add(this, "ScheduleColorUpdate", [this] { ScheduleColorUpdate(); });
}

void SetMaterialProperties::OnDisable() {
    TeamLookEvents().OnColorChange.Remove(this, "ScheduleColorUpdate");
    TeamLookEvents().OnLogoChange.Remove(this, "ScheduleColorUpdate");
    // Once Dress has given its place back, a second decrement would let more than the maximum run.
    if (!counted_) return;
    counted_ = false;
    --MaterialDressingStatics().currentSetCount;
}

engine::Routine SetMaterialProperties::Dress() {
    ++MaterialDressingStatics().currentSetCount;
    counted_ = true;
    // Holding the place across a frame is what makes the limit spread the work.
    co_await engine::NextFrame{};
    if (material) {
        material->SetColor(ChosenColor());
        if (engine::TexturePtr texture = ChosenTexture()) material->SetMainTexture(texture);
    }
    --MaterialDressingStatics().currentSetCount;
    counted_ = false;
    co_await engine::NextFrame{};
}
