#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/subprocess.h"

namespace {

testing_support::ProgramResult Sim(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "sim");
    return testing_support::RunProgram(GRIDIRON_EXE, arguments);
}

}  // namespace

// A whole league match in every round ends (a win leads on, a loss to the ceremony or the locker
// room) without one error line, and prints its final score and passing line.
TEST(SimCliTest, AMatchInEveryRoundRunsToItsEndWithoutAnError) {
    for (int round = 0; round <= 6; ++round) {
        const auto result = Sim({"match", "--round", std::to_string(round), "--seed", "3"});
        EXPECT_EQ(result.exitCode, 0) << "round " << round << ": " << result.err;
        EXPECT_EQ(result.err.find("rror"), std::string::npos) << "round " << round << ": " << result.err;
        EXPECT_NE(result.out.find("Final: "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Passing: "), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("(unfinished)"), std::string::npos) << "round " << round << ":\n" << result.out;
    }
}

TEST(SimCliTest, TheSameSeedPrintsTheSamePlayByPlayAndJson) {
    const auto first = Sim({"match", "--seed", "9"});
    const auto second = Sim({"match", "--seed", "9"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    const auto json = Sim({"match", "--seed", "9", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, Sim({"match", "--seed", "9", "--json"}).out);
    for (const char* key :
         {"\"plays\": [", "\"before\": {", "\"after\": {", "\"outcome\": ", "\"targeted\": ", "\"caughtBy\": ",
          "\"releaseSpeed\": ", "\"releaseAngle\": ", "\"result\": {", "\"passing\": {", "\"completionStreak\": "}) {
        EXPECT_NE(json.out.find(key), std::string::npos) << key;
    }
}

TEST(SimCliTest, ASimNeverTouchesThePlayersCareer) {
    // The player's data folder, as the game finds it without --data-dir.
    testing_support::TempDir career;
    const char* before = std::getenv("GRIDIRON_DATA_DIR");
    const std::string saved = before ? before : "";
    setenv("GRIDIRON_DATA_DIR", career.path().c_str(), 1);
    const auto result = testing_support::RunProgram(GRIDIRON_EXE, {"sim", "match", "--seed", "2", "--quiet"});
    if (before) {
        setenv("GRIDIRON_DATA_DIR", saved.c_str(), 1);
    } else {
        unsetenv("GRIDIRON_DATA_DIR");
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(career.path())) << "a sim plays in a scratch folder of its own";
}

TEST(SimCliTest, BalanceReportsItsFiguresAndRefusesBadArguments) {
    const auto result = Sim({"balance", "--matches", "2", "--round", "0", "--no-progress"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* figure :
         {"completion rate ", "yards per attempt ", "interceptions ", "sacks ", "plays ", "points ", "win rate ",
          "× real time on one core", "× real time combined"}) {
        EXPECT_NE(result.out.find(figure), std::string::npos) << figure << "\n" << result.out;
    }
    EXPECT_EQ(Sim({"balance", "--matches", "0"}).exitCode, 2);
    EXPECT_EQ(Sim({"match", "--round", "7"}).exitCode, 2);
}

// Worker processes play the same seeds as one process would and add them up in the same order.
TEST(SimCliTest, BalanceGivesTheSameFiguresOnAnyNumberOfWorkers) {
    const auto figures = [](const std::string& jobs) {
        const auto result = Sim({"balance", "--matches", "5", "--round", "1", "--seed", "7", "--jobs", jobs, "--no-progress"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // All but the speed lines, which are the wall clock's.
        std::string kept;
        std::size_t from = 0;
        for (std::size_t end; (end = result.out.find('\n', from)) != std::string::npos; from = end + 1) {
            const std::string line = result.out.substr(from, end - from);
            if (line.find("real time") == std::string::npos) kept += line + "\n";
        }
        return kept;
    };
    const std::string one = figures("1");
    EXPECT_NE(one.find("win rate"), std::string::npos) << one;
    EXPECT_EQ(one, figures("3"));
    EXPECT_EQ(Sim({"balance", "--matches", "2", "--jobs", "-1"}).exitCode, 2);
}
