/*
 * Turns a statistic into its name and its display text. StatName looks the name up in a table by
 * enumeration value, while StatText reads the game manager's save game and current series afresh
 * on each call, so nothing here can go stale. Counts print as whole numbers, yards with one
 * decimal and ratings with two. Fractional figures, percentages included, all pass through
 * FixedText and so round the same way.
 */
#include "game/platform/stat.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "game/core/game_manager.h"

namespace {

// Indexed by the enumeration's value, so the order must match Stat exactly: CompletionPercentage
// is 3 and its name is the fourth entry. A new statistic needs the same position in both lists and
// a higher STAT_COUNT; a name left out would leave a null pointer at the end of the table, which
// StatName would hand out.
constexpr std::array<const char*, STAT_COUNT> kNames{"TotalTouchdowns",
                                                     "TotalPassTouchdowns",
                                                     "TotalCompletions",
                                                     "CompletionPercentage",
                                                     "TotalAttempts",
                                                     "TotalConversions",
                                                     "TotalHotstreaks",
                                                     "HighestCompletionStreak",
                                                     "TotalPassingYards",
                                                     "TotalYards",
                                                     "TotalInterceptions",
                                                     "HighestRatingAfterRound1",
                                                     "HighestRatingAfterRound2",
                                                     "HighestRatingAfterRound3",
                                                     "HighestRatingAfterRound4",
                                                     "HighestRatingAfterRound5",
                                                     "HighestRatingAfterRound6",
                                                     "HighestRatingAsChampion",
                                                     "TotalPasserRating",
                                                     "TotalWins",
                                                     "QBTotalRushYards",
                                                     "QBTotalRushTDs",
                                                     "SeriesPassTDs",
                                                     "SeriesCompletions",
                                                     "SeriesCompletionPercentage",
                                                     "SeriesAttempts",
                                                     "SeriesInterceptions",
                                                     "SeriesPassYards",
                                                     "SeriesRushYards",
                                                     "SeriesRushTDs",
                                                     "SeriesTotalYards",
                                                     "SeriesTotalTDs",
                                                     "SeriesPasserRating",
                                                     "Championships"};

std::string F1(float value) { return FixedText(value, 1); }
std::string F2(float value) { return FixedText(value, 2); }
std::string Int(int value) { return std::to_string(value); }

}  // namespace

const char* StatName(Stat stat) {
    const int index = static_cast<int>(stat);
    // Both ends are tested because a Stat cast from a number can hold any 32-bit value; one
    // outside the table gives an empty name.
    return index >= 0 && index < STAT_COUNT ? kNames[static_cast<std::size_t>(index)] : "";
}

// Scales the value up, rounds it to a whole number and scales it back, so that printing has no
// half left to decide: with one decimal 12.25 becomes 122.5, then 123, then 12.3. Adding 0.0 turns
// a negative zero into a plain one: -0.04 becomes -0.4, rounds to -0 and shows as "0.0".
std::string FixedText(float value, int decimals) {
    // Halves round away from zero (12.25 shows 12.3), as fixed-point figures are read; printf alone
    // would round an exact half to even. A float times a small power of ten is exact in a double.
    const double scale = std::pow(10.0, decimals);
    // A small negative value rounds to zero, which shows without its sign ("0.0", not "-0.0").
    const double rounded = std::round(static_cast<double>(value) * scale) / scale + 0.0;
    // The largest float has 39 digits before the point, so with a sign, the point and the one or
    // two decimals used here the text fits; snprintf would cut anything longer.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

std::string PercentageText(int completed, int attempts) {
    // Has to come before the division, which would give NaN for 0 of 0.
    if (attempts <= 0) return "0";
    // The casts keep this from being an integer division, which would make 7 of 9 come out as 0;
    // as floats they give 77.78 and the text "77.8%".
    return FixedText(static_cast<float>(completed) / static_cast<float>(attempts) * 100, 1) + "%";
}

std::string StatText(Stat stat) {
    const GameManagerRecord& gm = GameManager();
    const SaveGame& s = gm.saveGame;
    const SeriesStats& series = gm.seriesStats;
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // statistic added without its text here.
    switch (stat) {
        case Stat::TotalTouchdowns: return Int(s.tds);
        case Stat::TotalPassTouchdowns: return Int(s.passTds);
        case Stat::TotalCompletions: return Int(s.passesCompleted);
        case Stat::CompletionPercentage: return PercentageText(s.passesCompleted, s.passAttempts);
        case Stat::TotalAttempts: return Int(s.passAttempts);
        case Stat::TotalConversions: return Int(s.conversions);
        case Stat::TotalHotstreaks: return Int(s.hotstreaks);
        case Stat::HighestCompletionStreak: return Int(s.highestCompletionStreak);
        case Stat::TotalPassingYards: return F1(s.passingYards);
        // The yards are added first and rounded once, so the total can differ from the sum of the
        // two figures on show: 10.04 and 5.04 show as 10.0 and 5.0, but their total as 15.1.
        case Stat::TotalYards: return F1(s.qbRushYards + s.passingYards);
        case Stat::TotalInterceptions: return Int(s.interceptions);
        case Stat::HighestRatingAfterRound1: return F2(s.highestRatingAfter1);
        case Stat::HighestRatingAfterRound2: return F2(s.highestRatingAfter2);
        case Stat::HighestRatingAfterRound3: return F2(s.highestRatingAfter3);
        case Stat::HighestRatingAfterRound4: return F2(s.highestRatingAfter4);
        case Stat::HighestRatingAfterRound5: return F2(s.highestRatingAfter5);
        case Stat::HighestRatingAfterRound6: return F2(s.highestRatingAfter6);
        case Stat::HighestRatingAsChampion: return F2(s.highestRatingChamp);
        // This rating and the series one are asked for through a call, unlike the highest ratings
        // above, which are fields of the save game.
        case Stat::TotalPasserRating: return F2(gm.TotalPasserRating());
        case Stat::TotalWins: return Int(s.totalWins);
        case Stat::QBTotalRushYards: return F1(s.qbRushYards);
        case Stat::QBTotalRushTDs: return Int(s.qbRushTds);
        case Stat::SeriesPassTDs: return Int(series.passTds);
        case Stat::SeriesCompletions: return Int(series.passesCompleted);
        case Stat::SeriesCompletionPercentage: return PercentageText(series.passesCompleted, series.passAttempts);
        case Stat::SeriesAttempts: return Int(series.passAttempts);
        case Stat::SeriesInterceptions: return Int(series.interceptions);
        case Stat::SeriesPassYards: return F1(series.passingYards);
        case Stat::SeriesRushYards: return F1(series.rushYards);
        case Stat::SeriesRushTDs: return Int(series.rushTDs);
        case Stat::SeriesTotalYards: return F1(series.rushYards + series.passingYards);
        // The series total is summed here from its two parts, whereas the career total in
        // TotalTouchdowns is read from a counter of its own.
        case Stat::SeriesTotalTDs: return Int(series.rushTDs + series.passTds);
        case Stat::SeriesPasserRating: return F2(series.SeriesPasserRating());
        case Stat::Championships: return Int(s.championships);
    }
    return "0";
}
