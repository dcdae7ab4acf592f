#pragma once
// What the match core needs from the subsystems above it, which it may not include: the season's
// round, achievements, the leaderboard, the unlock pop-up and the play selection. Every field is
// wired to its subsystem in game/core_wiring.cpp, and a record reset returns to that wiring; a test
// may swap a field for the length of a case. An unset field is skipped (the round then reads 0).
#include <cstdint>
#include <string_view>

struct SaveGame;

struct CoreHooksRecord {
    // The round of the season being played (0 to 7).
    int (*seasonRound)() = nullptr;
    // Sends an achievement unlock (practiceOverride counts it in practice and exhibition modes).
    void (*unlockAchievement)(std::string_view achievement, bool practiceOverride) = nullptr;
    // Offers a new career best to the current league's board.
    void (*postHighScore)(std::int32_t score) = nullptr;
    // The career now has unlockedTeams teams beyond the first four: tells the player.
    void (*teamUnlocked)(int unlockedTeams) = nullptr;
    // The save game has just been loaded (or started afresh) at the first use of the match record.
    void (*saveGameLoaded)(const SaveGame& save) = nullptr;
};

// Defined with the wiring, above every subsystem.
CoreHooksRecord& CoreHooks();

// The round, or 0 while nothing is wired.
int SeasonRound();
