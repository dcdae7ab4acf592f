/*
 * Pins the text that StatText, PercentageText and FixedText produce, and the names StatName gives.
 * The formatting tests fill the save game and series stats reached through GameManager, then read
 * each figure back as a string. They rely on the fixture starting every test with blank figures.
 * The last two tests need no game state and run without the fixture.
 */
#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "game/platform/stat.h"
#include "tests/game/game_fixture.h"

using StatTest = GameTest;

TEST_F(StatTest, ShowsCareerAndSeriesFiguresInTheirFormats) {
    SaveGame& s = GameManager().saveGame;
    s.passesCompleted = 7;
    s.passAttempts = 9;
    s.passingYards = 123.46f;
    s.qbRushYards = 10.25f;
    s.highestRatingAfter3 = 97.456f;
    s.championships = 2;
    SeriesStats& series = GameManager().seriesStats;
    series.rushYards = 4;
    series.rushTDs = 1;
    // One 30-yard touchdown pass counts as an attempt, a completion, yards and a score. Hence 4 +
    // 30 = 34.0 yards, 1 + 1 = 2 touchdowns and the maximum passer rating of 158.33.
    series.PassAttemptMade(30, PassAttemptResult::Touchdown);

    struct Case {
        Stat stat;
        const char* shown;
    };
    const Case cases[] = {
        {Stat::CompletionPercentage, "77.8%"},
        {Stat::TotalCompletions, "7"},
        {Stat::TotalPassingYards, "123.5"},
        {Stat::TotalYards, "133.7"},
        {Stat::HighestRatingAfterRound3, "97.46"},
        {Stat::HighestRatingAfterRound1, "0.00"},
        {Stat::Championships, "2"},
        {Stat::SeriesCompletionPercentage, "100.0%"},
        {Stat::SeriesTotalYards, "34.0"},
        {Stat::SeriesTotalTDs, "2"},
        {Stat::SeriesPasserRating, "158.33"},
        {static_cast<Stat>(34), "0"},
        {static_cast<Stat>(-1), "0"},
    };
    // The name is looked up only when a check fails.
    for (const Case& c : cases) EXPECT_EQ(StatText(c.stat), c.shown) << StatName(c.stat);
}

TEST_F(StatTest, PercentagesWithoutAttemptsShowZero) {
    // With no attempts the percentage drops its decimal and sign, while a rating keeps two
    // decimals.
    EXPECT_EQ(StatText(Stat::CompletionPercentage), "0");
    EXPECT_EQ(StatText(Stat::SeriesCompletionPercentage), "0");
    EXPECT_EQ(StatText(Stat::TotalPasserRating), "0.00");
    EXPECT_EQ(PercentageText(1, 3), "33.3%");
}

TEST(StatNameTest, NamesInEnumerationOrder) {
    EXPECT_STREQ(StatName(Stat::TotalTouchdowns), "TotalTouchdowns");
    EXPECT_STREQ(StatName(Stat::QBTotalRushTDs), "QBTotalRushTDs");
    EXPECT_STREQ(StatName(Stat::Championships), "Championships");
    EXPECT_EQ(static_cast<int>(Stat::Championships), STAT_COUNT - 1);
}

TEST(FixedTextTest, HalvesRoundAwayFromZero) {
    struct Case {
        float value;
        int decimals;
        const char* shown;
    };
    // 12.25, 0.25 and 0.125 are exact in binary, so they are true halves; rounding to even would
    // give 12.2, 0.2 and 0.12. A negative that rounds to zero must lose its minus sign.
    const Case cases[] = {{-0.04f, 1, "0.0"},  {-0.004f, 2, "0.00"},     {12.25f, 1, "12.3"},   {0.25f, 1, "0.3"},
                          {-0.25f, 1, "-0.3"}, {0.125f, 2, "0.13"},      {39.375f, 2, "39.38"}, {12.24f, 1, "12.2"},
                          {7, 1, "7.0"},       {158.33334f, 2, "158.33"}};
    for (const Case& c : cases) EXPECT_EQ(FixedText(c.value, c.decimals), c.shown) << c.value;
}
