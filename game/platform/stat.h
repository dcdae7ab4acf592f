#pragma once
// The statistics the statistics screens (and the terminal) show, each with its display text.
#include <cstdint>
#include <string>

enum class Stat : std::int32_t {
    TotalTouchdowns = 0,
    TotalPassTouchdowns,
    TotalCompletions,
    CompletionPercentage,
    TotalAttempts,
    TotalConversions,
    TotalHotstreaks,
    HighestCompletionStreak,
    TotalPassingYards,
    TotalYards,
    TotalInterceptions,
    HighestRatingAfterRound1,
    HighestRatingAfterRound2,
    HighestRatingAfterRound3,
    HighestRatingAfterRound4,
    HighestRatingAfterRound5,
    HighestRatingAfterRound6,
    HighestRatingAsChampion,
    TotalPasserRating,
    TotalWins,
    QBTotalRushYards,
    QBTotalRushTDs,
    SeriesPassTDs,
    SeriesCompletions,
    SeriesCompletionPercentage,
    SeriesAttempts,
    SeriesInterceptions,
    SeriesPassYards,
    SeriesRushYards,
    SeriesRushTDs,
    SeriesTotalYards,
    SeriesTotalTDs,
    SeriesPasserRating,
    Championships,
};

inline constexpr int STAT_COUNT = 34;

const char* StatName(Stat stat);
// The text shown for the statistic now: career figures from the save game, series figures from
// the current series. A value outside the enumeration shows "0".
std::string StatText(Stat stat);

// Fixed-point text with the given number of decimals, as the screens show figures ("F1", "F2").
std::string FixedText(float value, int decimals);
// completed / attempts as a percentage with one decimal and "%"; "0" with no attempts.
std::string PercentageText(int completed, int attempts);
