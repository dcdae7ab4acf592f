// Wires the match core's hooks to the subsystems above it. Nothing includes this file: it is the one
// place that sees every subsystem, so the folders of game/ include each other without a cycle.
#include <cstddef>

#include "game/core/core_hooks.h"
#include "game/core/records.h"
#include "game/core/save_game.h"
#include "game/lockerroom/logo_slider.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"
#include "game/platform/leaderboard.h"
#include "game/plays/playbook.h"
#include "game/presentation/pop_up_system.h"

namespace {

CoreHooksRecord Wired() {
    CoreHooksRecord hooks;
    hooks.seasonRound = [] { return Conference().round; };
    hooks.unlockAchievement = [](std::string_view achievement, bool practiceOverride) {
        AchievementManager::Unlock(achievement, practiceOverride);
    };
    hooks.postHighScore = [](std::int32_t score) { Leaderboard().UpdateScore(score); };
    hooks.teamUnlocked = [](int unlockedTeams) {
        const int icon = LogoSlider::teams.at(static_cast<std::size_t>(unlockedTeams + LogoSlider::FIRST_UNLOCKED - 1));
        PopUpSystem::QueueMessage(icon, "Unlocked!", " ");
    };
    hooks.saveGameLoaded = [](const SaveGame& save) { Playbook().index = save.selectedPlay; };
    return hooks;
}

}  // namespace

CoreHooksRecord& CoreHooks() {
    static CoreHooksRecord record = Wired();
    static const bool joined = JoinResetList([] { record = Wired(); });
    (void)joined;
    return record;
}
