#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/subprocess.h"

namespace {

// Puts `sim` ahead of the given words, so {"match", "--seed", "9"} runs as `sim match --seed 9`.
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
        // Leaving out the first letter lets one search find both "Error" and "error".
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
    // Each key is searched for with its quotes, colon and following space, so a change in the
    // JSON's spacing fails here as well as a missing key.
    for (const char* key :
         {"\"plays\": [", "\"before\": {", "\"after\": {", "\"outcome\": ", "\"targeted\": ", "\"caughtBy\": ",
          "\"releaseSpeed\": ", "\"releaseAngle\": ", "\"result\": {", "\"passing\": {", "\"completionStreak\": "}) {
        EXPECT_NE(json.out.find(key), std::string::npos) << key;
    }
}

// The play-by-play names a pass's receiver as the coach's line under it does: by his jersey number.
TEST(SimCliTest, APassAndItsCoachLineNameTheSameReceiver) {
    const auto result = Sim({"match", "--seed", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::regex pass(R"(pass to #(\d+) )"), coach(R"(coach: .* of #(\d+))");
    std::istringstream lines(result.out);
    std::string line, passed;
    int checked = 0;
    while (std::getline(lines, line)) {
        std::smatch found;
        if (std::regex_search(line, found, pass)) passed = found[1];
        if (std::regex_search(line, found, coach) && !passed.empty()) {
            EXPECT_EQ(found[1].str(), passed) << line;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << result.out;
}

// Sets an environment variable for as long as it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        const char* before = std::getenv(name);
        if (before) saved_ = before;
        had_ = before != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_) {
            setenv(name_, saved_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

// Not even a broken plays.xml in the player's folder is read, kept aside or rewritten.
TEST(SimCliTest, ASimNeverTouchesThePlayersCareer) {
    // The player's data folder, as the game finds it without --data-dir.
    testing_support::TempFolder career;
    const std::filesystem::path plays = career.Write("plays.xml", "<playbook><plays><Play>");
    testing_support::ProgramResult result;
    {
        const ScopedEnv data("GRIDIRON_DATA_DIR", career.path().string());
        result = testing_support::RunProgram(GRIDIRON_EXE, {"sim", "match", "--seed", "2", "--quiet"});
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(career.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"plays.xml"}) << "a sim plays in a scratch folder of its own";
    EXPECT_EQ(engine::io::ReadFile(plays), "<playbook><plays><Play>");
}

// Every error line counts, the playbook's too.
TEST(SimCliTest, AnErrorLineFromThePlaybookFailsTheSim) {
    testing_support::TempFolder folder;
    folder.Write("plays.xml", "<playbook><plays><Play>");
    const auto result = Sim({"match", "--seed", "2", "--quiet", "--data-dir", folder.path().string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("plays.xml"), std::string::npos) << result.err;
}

// A sim that was killed leaves its scratch folder; the next one removes it, but never the folder of
// a sim still running (it holds its lock) or of one just being set up.
TEST(SimCliTest, TheScratchFoldersOfKilledSimsAreRemovedAtTheNextStart) {
    testing_support::TempFolder temp;
    const auto make = [&](const char* name, bool old) {
        std::filesystem::create_directories(temp / name);
        temp.Write(std::string(name) + "/ZEB.xml", "left");
        if (old) std::filesystem::last_write_time(temp / name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        return temp / name;
    };
    make("gridiron-sim-dead01", true);
    const std::filesystem::path running = make("gridiron-sim-alive1", true);
    make("gridiron-sim-new001", false);
    make("gridiron-simulator", true);
    const int held = open(running.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    testing_support::ProgramResult result;
    {
        const ScopedEnv tmp("TMPDIR", temp.path().string());
        result = Sim({"match", "--seed", "2", "--quiet"});
    }
    close(held);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(std::filesystem::exists(temp / "gridiron-sim-dead01"));
    for (const char* kept : {"gridiron-sim-alive1", "gridiron-sim-new001", "gridiron-simulator"})
        EXPECT_TRUE(std::filesystem::exists(temp / kept / "ZEB.xml")) << kept;
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp.path())) ++entries;
    EXPECT_EQ(entries, 3u) << "and its own scratch folder is gone";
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

// Matches in one named data folder follow each other: asked for workers, it says it plays in one.
TEST(SimCliTest, BalanceInANamedDataFolderSaysItPlaysInOneProcess) {
    testing_support::TempFolder folder;
    const auto result =
        Sim({"balance", "--data-dir", folder.path().string(), "--matches", "2", "--jobs", "3", "--no-progress"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("(1 worker,"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("with --data-dir the matches follow each other in that folder, so they play in one "
                              "process, not 3"),
              std::string::npos)
        << result.err;
}

// The soak plays its runs one after another on one career and reports what it watched for.
TEST(SimCliTest, SoakPlaysItsRunsAndReportsWhatItWatched) {
    const auto result = Sim({"soak", "--matches", "3", "--seed", "5"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("soak: 3 matches, 0 seasons, 0 unfinished, 0 error lines, 0 positions not a number"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("MiB after the last"), std::string::npos) << result.out;
    EXPECT_EQ(Sim({"soak", "--matches", "0"}).exitCode, 2);
}

// Every sim plays with the bot its --bot names, in any case, says which in its report, and refuses
// one it does not know with the names it knows.
TEST(SimCliTest, EverySimTakesTheBotByName) {
    const std::vector<std::vector<std::string>> commands = {
        {"match"}, {"balance"}, {"season"}, {"drill", "qb"}, {"exhibition"}, {"series"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0]);
        auto help = command;
        help.push_back("--help");
        EXPECT_NE(Sim(help).out.find("novice, good or expert"), std::string::npos);
        auto wrong = command;
        wrong.insert(wrong.end(), {"--bot", "wizard"});
        const auto refused = Sim(wrong);
        EXPECT_NE(refused.exitCode, 0);
        EXPECT_NE(refused.err.find("no bot wizard; the bots are novice, good and expert"), std::string::npos)
            << refused.err;
    }
    // The quarterback challenge counts the rings the bot hits: the expert hits many more.
    const auto novice = Sim({"drill", "qb", "--seed", "4", "--bot", "Novice", "--json"});
    const auto expert = Sim({"drill", "qb", "--seed", "4", "--bot", "expert", "--json"});
    ASSERT_EQ(novice.exitCode, 0) << novice.err;
    ASSERT_EQ(expert.exitCode, 0) << expert.err;
    EXPECT_NE(novice.out.find("\"bot\": \"novice\""), std::string::npos) << novice.out;
    const auto rings = [](const std::string& json) {
        const auto at = json.find("\"ringsHit\": ");
        return at == std::string::npos ? -1 : std::stoi(json.substr(at + 12));
    };
    EXPECT_GT(rings(expert.out), rings(novice.out) + 5) << novice.out << expert.out;
}
