#pragma once
// The current league's online leaderboard in three views (top, around the player, friends), the
// player's best known score on it, and score posting. Best effort: without the store the views
// stay empty and nothing is sent.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/store.h"

using LeaderboardEntry = engine::store::LeaderboardEntry;

// Which list the leaderboard screens show.
enum class LeaderboardView : std::int32_t { None = 0, Global = 1, Local = 2, Friends = 3 };

struct LeaderboardRecord {
    // Board names are fixed on the store, spelling included.
    static constexpr const char* DUMMY_LB_NAME = "zebgridleague";
    static constexpr const char* ROBOT_LB_NAME = "ZEBRobotLeaderBoard";
    static constexpr const char* BRUISER_LB_NAME = "ZEBBruiserLeaderBoard";
    static constexpr const char* AMAZON_LB_NAME = "ZEBAmazonLeaderBoard";
    static constexpr const char* PRO_LB_NAME = "ZEBProLeaderBoard";
    static constexpr const char* BONUS_LB_NAME = "ZEBBonusLeaderboard";
    static constexpr const char* NATIONAL_LB_NAME = "ZEBNationalLeaderboard";
    static constexpr const char* AMERICAN_LB_NAME = "ZEBAmericanLeaderboard";
    static constexpr std::int32_t QUERY_COUNT = 8;

    // Chosen by the last GetCurrentLeaderboardName; none before the first fetch, empty for no board.
    std::optional<std::string> currentLB;
    bool querying = false;
    bool leaderboardInitialized = false;
    std::vector<LeaderboardEntry> globalLeaderboard;
    std::vector<LeaderboardEntry> localLeaderboard;
    std::vector<LeaderboardEntry> friendLeaderboard;
    LeaderboardView displayed = LeaderboardView::None;
    std::int64_t currentUserHighScore = 0;

    bool IsInitialized() const { return leaderboardInitialized; }
    // The list the screens show now (an empty one for LeaderboardView::None).
    const std::vector<LeaderboardEntry>& displayedLeaderboard() const;

    // The board of a league type; empty past the last league.
    static std::string BoardName(int leagueType);
    void GetCurrentLeaderboardName();
    // Refreshes the three views of the current league's board. Ignored while a fetch is under way.
    void GetLeaderboardResults();
    // Posts a score better than the best known one, to the board of the last fetch.
    void UpdateScore(std::int32_t yourScore);
};

LeaderboardRecord& Leaderboard();

// A board score in the save game's 32 bits: beyond them it stops at the limit instead of wrapping.
std::int32_t SaturatedScore(std::int64_t score);
