/*
 * Pins down the store's leaderboard names and the achievements' targets, reading both lists from
 * the one catalogue that StoreCatalog() returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/store_catalog.h"

TEST(StoreCatalogTest, DefinesTheEightLeagueBoardsWithTheirExactSpellings) {
    const auto& boards = content::StoreCatalog().boards;
    // Order, number and letter case all count in this comparison. The names mix LeaderBoard with
    // Leaderboard, and evening them out would make them different boards.
    const std::vector<std::string> expected{"zebgridleague",          "ZEBRobotLeaderBoard",   "ZEBBruiserLeaderBoard",
                                            "ZEBAmazonLeaderBoard",   "ZEBProLeaderBoard",     "ZEBBonusLeaderboard",
                                            "ZEBNationalLeaderboard", "ZEBAmericanLeaderboard"};
    EXPECT_EQ(boards, expected);
}

TEST(StoreCatalogTest, CountingAchievementsHaveTargetsAndTheRestUnlockDirectly) {
    const auto& achievements = content::StoreCatalog().achievements;
    EXPECT_EQ(achievements.size(), 26u);
    for (const char* counting : {"Touchdown", "HotStreak", "NoPressure", "Complete"}) {
        auto it =
            std::find_if(achievements.begin(), achievements.end(), [&](const auto& a) { return a.name == counting; });
        // Checked before the iterator is used, as end() must not be dereferenced.
        ASSERT_NE(it, achievements.end()) << counting;
        EXPECT_GT(it->target, 0) << counting;
    }
    auto mvp = std::find_if(achievements.begin(), achievements.end(), [](const auto& a) { return a.name == "MVP"; });
    ASSERT_NE(mvp, achievements.end());
    // A target of 0 marks an achievement that unlocks at once instead of counting up.
    EXPECT_EQ(mvp->target, 0);
}
