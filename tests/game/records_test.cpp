#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/core/core_hooks.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/core/resetable.h"
#include "game/modes/conference.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_manager.h"
#include "game/plays/playbook.h"
#include "game/presentation/pop_up_system.h"
#include "tests/game/game_fixture.h"

using RecordsTest = GameTest;

// Every record, hooks included, goes back to its first-touch state; the core's hooks go back to
// their wiring, so a case that swapped one cannot leave the next without it.
TEST_F(RecordsTest, AResetReturnsEveryRecordAndHookToItsFirstTouchState) {
    GameManager().totalScore = 44;
    Conference().round = 5;
    Conference().teams[0].name = "Renamed";
    Leaderboard().currentUserHighScore = 900;
    PlatformIdentity().myID = 12;
    PlatformIdentity().serviceUnusable = true;
    Playbook().index = 6;
    PopUpSystem::QueueMessage(1, "Unlocked!", " ");
    PlayerStatsHooks().ballOnFire = [] { return true; };
    ResetableHooks().releaseIfHeld = [](engine::GameObject&) {};
    CoreHooks().teamUnlocked = nullptr;
    CoreHooks().seasonRound = [] { return 3; };

    ResetGlobalsForTesting();

    EXPECT_EQ(GameManager().totalScore, 0);
    EXPECT_EQ(Conference().round, 0);
    EXPECT_EQ(Conference().teams[0].name, "Rockets");
    EXPECT_EQ(Leaderboard().currentUserHighScore, 0);
    EXPECT_EQ(PlatformIdentity().myID, 0u);
    EXPECT_FALSE(PlatformIdentity().serviceUnusable);
    EXPECT_EQ(Playbook().index, 0);
    EXPECT_TRUE(PopUpSystemStatics().messageQueue.empty());
    EXPECT_EQ(PlayerStatsHooks().ballOnFire, nullptr);
    EXPECT_EQ(ResetableHooks().releaseIfHeld, nullptr);
    ASSERT_NE(CoreHooks().teamUnlocked, nullptr);
    Conference().round = 2;
    EXPECT_EQ(SeasonRound(), 2) << "the round reads the league again";
}

// The match core reaches the league, the pop-ups and the playbook only through its hooks.
TEST_F(RecordsTest, TheCoreTellsTheSubsystemsAboveItThroughItsWiring) {
    WriteSave("<?xml version=\"1.0\"?><SaveGame><selectedPlay>5</selectedPlay><teams>0</teams></SaveGame>");
    EXPECT_EQ(GameManager().saveGame.selectedPlay, 5);
    EXPECT_EQ(Playbook().index, 5);
    Conference().round = 1;
    GameManager().UnlockTeam();
    ASSERT_EQ(PopUpSystemStatics().messageQueue.size(), 1u);
    EXPECT_EQ(GameManager().saveGame.teams, 2);
}

// The match core is the bottom of game/: what it needs from above goes through its hooks, so an
// include of another game folder in it would make the folders depend on each other in a circle.
TEST(GameLayers, TheMatchCoreIncludesNothingAboveIt) {
    namespace fs = std::filesystem;
    const fs::path core = fs::path(__FILE__).parent_path().parent_path().parent_path() / "game" / "core";
    ASSERT_TRUE(fs::is_directory(core)) << core;
    // The folder named by an `#include "game/FOLDER/..."` line, or nothing.
    const auto includedFolder = [](const std::string& line) -> std::string {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') return "";
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
        at = line.find_first_not_of(" \t", at + 7);
        if (at == std::string::npos || line.compare(at, 6, "\"game/") != 0) return "";
        const std::size_t end = line.find('/', at + 6);
        return end == std::string::npos ? "" : line.substr(at + 6, end - at - 6);
    };
    std::vector<std::string> offences;
    for (const fs::directory_entry& entry : fs::directory_iterator(core)) {
        std::ifstream in(entry.path());
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            const std::string folder = includedFolder(line);
            if (!folder.empty() && folder != "core") {
                offences.push_back(entry.path().filename().string() + ":" + std::to_string(number) + ": " + line);
            }
        }
    }
    EXPECT_TRUE(offences.empty()) << ::testing::PrintToString(offences);
}
