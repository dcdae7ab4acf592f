/*
 * Keeps the save game's list of achievements in step with the store. Requests go out only when
 * ReadyStore returns a store, and the list changes in the answers' callbacks, so a name enters it
 * after the store has confirmed it and a failed answer leaves it as it was. A newly confirmed
 * unlock leads on to CheckMVP, which can send one more unlock.
 */
#include "game/platform/achievement_manager.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/platform/platform_manager.h"
#include "game/platform/platform_service.h"

namespace {

// Answers may repeat what is known already (two unlocks sent before either answered).
void Remember(const std::string& achievement) {
    if (AchievementManager::IsUnlocked(achievement)) return;
    GameManager().saveGame.Achievements.push_back(achievement);
}

}  // namespace

void AchievementManager::Start() {
    if (ReadyStore()) {
        GetCompletedAchievements();
        return;
    }
    // With no store, or after a failed sign-in, the wait is over at its first check and the pull
    // sends nothing.
    StartRoutine(PullWhenReady());
}

engine::Routine AchievementManager::PullWhenReady() {
    // Sign-in failing, or the store going away, ends the wait too.
    co_await engine::WaitUntil{[] {
        const engine::store::Store* store = engine::store::Service();
        return !store || PlatformIdentity().serviceUnusable || store->IsInitialized();
    }};
    // The wait also ends on failure, so GetCompletedAchievements has to ask ReadyStore again
    // before it sends anything.
    GetCompletedAchievements();
}

bool AchievementManager::IsUnlocked(std::string_view achievement) {
    const std::vector<std::string>& unlocked = GameManager().saveGame.Achievements;
    return std::find(unlocked.begin(), unlocked.end(), achievement) != unlocked.end();
}

void AchievementManager::Unlock(std::string_view achievement, bool practiceOverride) {
    engine::store::Store* store = ReadyStore();
    if (!store) return;
    if (GameManager().recordsNothing() && !practiceOverride) return;
    if (IsUnlocked(achievement)) return;
    // The answer may come after the caller's text is gone, so the callback keeps its own string
    // instead of the view.
    std::string name(achievement);
    store->UnlockAchievement(name).OnComplete([name](const engine::store::Message<engine::store::NoPayload>& message) {
        if (message.isError) {
            LogStoreError("Could not unlock achievement. (", message);
            return;
        }
        Remember(name);
        // Once "MVP" itself is confirmed this runs again; Unlock then finds it in the list and
        // sends nothing, which ends the chain.
        CheckMVP();
    });
}

void AchievementManager::IncrementAchievement(std::string_view achievement) {
    engine::store::Store* store = ReadyStore();
    if (!store || GameManager().recordsNothing()) return;
    std::string name(achievement);
    store->AddAchievementCount(name, 1).OnComplete(
        [name](const engine::store::Message<engine::store::AchievementUpdate>& message) {
            if (message.isError) {
                LogStoreError("Could not increment achievement. (", message);
                return;
            }
            // Counts that do not finish the achievement change nothing in the save game.
            if (message.payload.justUnlocked && !IsUnlocked(name)) {
                Remember(name);
                CheckMVP();
            }
        });
}

void AchievementManager::CheckMVP() {
    for (std::string_view name : MVPAchievements) {
        if (!IsUnlocked(name)) return;
    }
    Unlock("MVP", false);
}

void AchievementManager::GetCompletedAchievements() {
    engine::store::Store* store = ReadyStore();
    if (!store) return;
    store->GetAllAchievementProgress().OnComplete(
        [](const engine::store::Message<std::vector<engine::store::AchievementProgress>>& message) {
            if (message.isError) {
                LogStoreError("Could not get achievement progress. (", message);
                return;
            }
            for (const engine::store::AchievementProgress& progress : message.payload) {
                if (progress.unlocked) Remember(progress.name);
            }
        });
}
