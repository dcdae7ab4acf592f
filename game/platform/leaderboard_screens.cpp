#include "game/platform/leaderboard_screens.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/text_case.h"
#include "engine/render/renderer.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_manager.h"

namespace {

bool InLockerRoom() {
    return engine::Engine::Exists() && engine::EqualsIgnoringCase(engine::Engine::Get().scenes().activeSceneName(), "lockerroom");
}

void SetText(engine::Ref<engine::TextLabel>& label, std::string text) {
    if (label) label->text = std::move(text);
}

}  // namespace

void LeaderboardScreenSlideshow::Start() {
    StartRoutine(Slideshow());
    // Every screen asks again when its scene starts, so the views are this scene's.
    Leaderboard().GetLeaderboardResults();
}

engine::Routine LeaderboardScreenSlideshow::Slideshow() {
    for (;;) {
        ++currentScreenIndex;
        co_await engine::WaitForSeconds{switchInterval};
    }
}

void LeaderboardScreenSlideshow::Update() {
    LeaderboardRecord& board = Leaderboard();
    if (offlineScreen) {
        const bool shown = offlineScreen->activeSelf();
        if (shown && board.IsInitialized()) offlineScreen->SetActive(false);
        if (!shown && !board.IsInitialized()) offlineScreen->SetActive(true);
    }
    // Non-negative even if the index ever wrapped.
    switch (((currentScreenIndex % 3) + 3) % 3) {
        case 0: board.displayed = LeaderboardView::Global; break;
        case 1: board.displayed = LeaderboardView::Local; break;
        default: board.displayed = LeaderboardView::Friends; break;
    }
}

void LeaderboardUIElement::Start() { SetColorScheme(); }

void LeaderboardUIElement::SetColorScheme() {
    const GameManagerRecord& game = GameManager();
    if (!Conference().homeGame() && game.state != PlayState::Award && !InLockerRoom()) {
        primary = Conference().opponent().color;
        secondary = Conference().opponent().color2;
    } else {
        primary = game.primaryColor();
        secondary = game.secondaryColor();
    }
}

void LeaderboardUIElement::Update() {
    if (InLockerRoom()) SetColorScheme();
    engine::Color row = primary;
    if (!isHeader) {
        const auto& view = Leaderboard().displayedLeaderboard();
        if (index >= 0 && index < int(view.size())) {
            const LeaderboardEntry& entry = view[std::size_t(index)];
            if (entry.user.id == PlatformIdentity().myID) row = secondary;
            SetText(rankText, "#" + std::to_string(entry.rank));
            SetText(gamerTagText, entry.user.name);
            SetText(scoreText, std::to_string(entry.score));
        } else {
            SetText(rankText, "");
            SetText(gamerTagText, "");
            SetText(scoreText, "");
        }
    }
    if (auto* image = GetComponent<engine::Image>()) {
        image->color = row;
    } else if (auto* mesh = GetComponent<engine::MeshRenderer>(); mesh && mesh->sharedMaterial()) {
        // A row drawn as a board: its own copy of the material takes the colour.
        if (mesh->sharedMaterial()->color() != row) mesh->material()->SetColor(row);
    }
}

void StatDisplayer::Start() {
    textArea = engine::Ref<engine::TextLabel>(GetComponent<engine::TextLabel>());
    if (textArea) textArea->text = StatText(displayedStat);
}

void StatDisplayer::Update() {
    if (activeUpdates && textArea) textArea->text = StatText(displayedStat);
}
