/*
 * The slideshow asks for the boards when it starts and then rotates which view the shared
 * leaderboard record displays. Each row reads that view every frame and shows the entry at its own
 * index, so the rows change together without knowing the slideshow. Row colours follow the team
 * whose field it is, and the stat displays stand apart from the boards.
 */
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

// The engine's existence is tested first, so Get() is not called without one; the answer is then
// false.
bool InLockerRoom() {
    return engine::Engine::Exists() && engine::EqualsIgnoringCase(engine::Engine::Get().scenes().activeSceneName(), "lockerroom");
}

void SetText(engine::Ref<engine::TextLabel>& label, std::string text) {
    if (label) label->text = std::move(text);
}

// Rows past the end of the view stay blank every frame: nothing to build for them.
void ClearText(engine::Ref<engine::TextLabel>& label) {
    if (label && !label->text.empty()) label->text.clear();
}

}  // namespace

void LeaderboardScreenSlideshow::Start() {
    StartRoutine(Slideshow());
    // Every screen asks again when its scene starts, so the views are this scene's.
    Leaderboard().GetLeaderboardResults();
}

engine::Routine LeaderboardScreenSlideshow::Slideshow() {
    for (;;) {
        // Advances before waiting, so the first step comes when the routine first runs and not an
        // interval later.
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
    // Only an away match outside the locker room takes the opponent's colours.
    if (!Conference().homeGame() && game.state != PlayState::Award && !InLockerRoom()) {
        primary = Conference().opponent().color;
        secondary = Conference().opponent().color2;
    } else {
        primary = game.primaryColor();
        secondary = game.secondaryColor();
    }
}

void LeaderboardUIElement::Update() {
    // Here the colours are read anew every frame, so a change shows at once; elsewhere the ones
    // from Start stay.
    if (InLockerRoom()) SetColorScheme();
    engine::Color row = primary;
    if (!isHeader) {
        const auto& view = Leaderboard().displayedLeaderboard();
        // The index is a place in the view and not a rank: the first row of the local view may
        // well read "#57".
        if (index >= 0 && index < int(view.size())) {
            const LeaderboardEntry& entry = view[std::size_t(index)];
            // The player's own entry stands out in the secondary colour.
            if (entry.user.id == PlatformIdentity().myID) row = secondary;
            SetText(rankText, "#" + std::to_string(entry.rank));
            SetText(gamerTagText, entry.user.name);
            SetText(scoreText, std::to_string(entry.score));
        } else {
            ClearText(rankText);
            ClearText(gamerTagText);
            ClearText(scoreText);
        }
    }
    if (auto* image = GetComponent<engine::Image>()) {
        image->color = row;
    } else if (auto* mesh = GetComponent<engine::MeshRenderer>()) {
        // A row drawn as a board: its own copy of the material takes the colour. A material seen
        // in that colour keeps it until its revision moves.
        engine::MaterialPtr shared = mesh->sharedMaterial();
        // Leaves early when the material, its revision and the wanted colour all match the last
        // check, so an unchanged row costs no colour comparison. Another material, an edit to this
        // one or a new row colour each lead to a fresh look.
        if (!shared || (shared == checkedMaterial_ && shared->revision() == checkedRevision_ && row == checkedRow_))
            return;
        // A shared material that already has the colour is used as it is, without asking for a
        // copy.
        if (shared->color() != row) {
            shared = mesh->material();
            shared->SetColor(row);
        }
        checkedMaterial_ = std::move(shared);
        // Read after SetColor, so the row's own recolouring is not taken for an outside change
        // next frame.
        checkedRevision_ = checkedMaterial_->revision();
        checkedRow_ = row;
    }
}

// The label is looked up once and kept. Without one, both methods do nothing; without
// activeUpdates, the text set here stays.
void StatDisplayer::Start() {
    textArea = engine::Ref<engine::TextLabel>(GetComponent<engine::TextLabel>());
    if (textArea) textArea->text = StatText(displayedStat);
}

void StatDisplayer::Update() {
    if (activeUpdates && textArea) textArea->text = StatText(displayedStat);
}
