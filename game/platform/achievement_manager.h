#pragma once
// Achievements on the store, mirrored in the save game's Achievements list. A component of this
// kind pulls the store's progress when it starts; everything else is called from game logic.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/routine.h"

class AchievementManager : public engine::Component {
public:
    // Completing all of these earns "MVP".
    static constexpr std::array<std::string_view, 23> MVPAchievements{
        "Touchdown",    "GotTheW",      "Champion",    "RunnerUp",
        "ThirdPlace",   "BiggestBonus", "BiggerBonus", "BigBonus",
        "BuzzerBeater", "Boom",         "Boom40",      "Boom80",
        "Inferno",      "HotStreak",    "MadeVarsity", "IneligibleReceiver",
        "ZAP",          "Complete",     "NoPressure",  "TwoRings",
        "FullRoster",   "Odds",         "QBSneak"};

    // Pulls the store's progress as soon as the store is ready, however late its initialisation
    // answers; never when it has failed or there is no store.
    void Start() override;

    // Sends the unlock unless practice or exhibition mode is on (practiceOverride counts anyway) or
    // the save game already has it.
    static void Unlock(std::string_view achievement, bool practiceOverride = false);
    // Counts one towards a counting achievement; never in practice or exhibition mode.
    static void IncrementAchievement(std::string_view achievement);
    static bool IsUnlocked(std::string_view achievement);
    static void CheckMVP();
    // Copies the store's unlocked achievements into the save game.
    static void GetCompletedAchievements();

private:
    engine::Routine PullWhenReady();
};
