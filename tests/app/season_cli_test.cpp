// `gridiron sim season` as a person at a terminal meets it: the season it prints, and the career,
// the achievements and the board it leaves in the data folder for `stats` and `leaderboard`.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"
#include "tests/support/engine_fixture.h"

namespace {

testing_support::ProgramResult Gridiron(const std::vector<std::string>& arguments) {
    return testing_support::RunProgram(GRIDIRON_EXE, arguments);
}

std::set<std::string> Matches(const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

std::set<std::string> AchievementsLine(const std::string& stats) {
    std::smatch line;
    std::set<std::string> names;
    // A career without any reads "Achievements: none".
    if (!std::regex_search(stats, line, std::regex("Achievements: ([^\\n]*)")) || line[1] == "none") return names;
    std::stringstream list(line[1]);
    for (std::string name; std::getline(list, name, ',');) names.insert(name.substr(name.find_first_not_of(' ')));
    return names;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The season the bot played is the one the career, the achievements and the board remember: each
// won round's achievements, the season's total as the high score on the league's board.
TEST(SeasonCliTest, TheSeasonPlayedIsTheOneStatsAndTheLeaderboardShow) {
    testing_support::TempDir data;
    const std::string dir = data.path().string();
    // Seed 2 wins four rounds, so the round achievements are there to be listed and mirrored.
    const auto season = Gridiron({"sim", "season", "--seed", "2", "--data-dir", dir, "--team", "2", "--league", "2"});
    ASSERT_EQ(season.exitCode, 0) << season.err << season.out;
    EXPECT_EQ(season.err.find("rror"), std::string::npos) << season.err;

    // One line per round up to the first loss, then the place.
    std::smatch place;
    ASSERT_TRUE(std::regex_search(season.out, place,
                                  std::regex("Place reached: (\\d) of 8 \\((\\d) wins, [^)]*\\), total score (\\d+)")))
        << season.out;
    const int wins = std::stoi(place[2]);
    ASSERT_GE(wins, 1) << "a season without a win checks no round achievement; pick a seed that wins\n" << season.out;
    const std::string total = place[3];
    std::vector<std::string> results;
    const std::regex roundLine("Round (\\d): +\\w+ +at (Field\\w+) +\\d+-\\d+ +(win|loss)");
    for (auto it = std::sregex_iterator(season.out.begin(), season.out.end(), roundLine);
         it != std::sregex_iterator(); ++it)
        results.push_back((*it)[3]);
    ASSERT_FALSE(results.empty()) << season.out;
    EXPECT_EQ(std::count(results.begin(), results.end(), "win"), wins);
    EXPECT_EQ(results.back(), wins < 7 ? "loss" : "win");
    EXPECT_EQ(std::stoi(place[1]), 8 - wins);

    const auto stats = Gridiron({"stats", "--data-dir", dir});
    ASSERT_EQ(stats.exitCode, 0) << stats.err;
    const std::set<std::string> earned = AchievementsLine(stats.out);
    // The round achievements of the wins: one for each win after the third round, and so on.
    const char* byRound[] = {"FullRoster", "ThirdPlace", "RunnerUp", "Champion"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(earned.count(byRound[i]), wins > 3 + i ? 1u : 0u) << byRound[i];
    EXPECT_EQ(earned.count("GotTheW"), wins > 0 ? 1u : 0u);
    EXPECT_NE(stats.out.find("High score: " + total), std::string::npos) << stats.out;

    // The save game mirrors what the store unlocked.
    EXPECT_EQ(Matches(ReadFile(data.path() / "ZEB.xml"), std::regex("<string>([A-Za-z0-9]+)</string>")), earned);

    const auto board = Gridiron({"leaderboard", "--data-dir", dir, "--board", "bruiser"});
    ASSERT_EQ(board.exitCode, 0) << board.err;
    EXPECT_TRUE(std::regex_search(board.out, std::regex(">\\s+#1\\s+\\S+\\s+" + total))) << board.out;
}

TEST(SeasonCliTest, TheJsonRecordHasEveryRoundWithItsPlays) {
    const auto json = Gridiron({"sim", "season", "--seed", "26", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    for (const char* key : {"\"rounds\": [", "\"stadium\": \"Field", "\"match\": {", "\"plays\": [", "\"before\": {",
                            "\"result\": {", "\"scenes\": [\"Title\", \"LockerRoom\"", "\"place\": ", "\"ceremony\": "}) {
        EXPECT_NE(json.out.find(key), std::string::npos) << key;
    }
    EXPECT_EQ(json.out, Gridiron({"sim", "season", "--seed", "26", "--json"}).out) << "the same seed, the same season";
}

// Without a window the game is the bot's season, as `sim season` plays it with the same seed.
TEST(SeasonCliTest, AHeadlessRunPlaysTheBotsSeason) {
    testing_support::TempDir headless, sim;
    const auto run = Gridiron({"--headless", "--seed", "26", "--data-dir", headless.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Gridiron({"sim", "season", "--seed", "26", "--data-dir", sim.path().string()}).out);
    EXPECT_NE(run.out.find("Round 0: "), std::string::npos) << "rounds counted as `sim match --round` counts them\n"
                                                          << run.out;
    EXPECT_NE(run.out.find("Place reached: "), std::string::npos) << run.out;
}

// A recorded season plays back, from the title through the helmet and every round, as recorded.
TEST(SeasonCliTest, ARecordedSeasonReplaysAsRecorded) {
    testing_support::TempDir folder;
    const std::string file = (folder.path() / "season.rec").string();
    const auto season = Gridiron({"sim", "season", "--seed", "4", "--record", file});
    ASSERT_EQ(season.exitCode, 0) << season.err;
    EXPECT_NE(season.out.find("recorded "), std::string::npos) << season.out;
    const auto replay = Gridiron({"--headless", "--replay", file});
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_NE(replay.out.find("as recorded"), std::string::npos) << replay.out;

    // The recording keeps the career's files, not a team or league given for the run.
    EXPECT_NE(Gridiron({"sim", "season", "--team", "3", "--record", file}).exitCode, 0);
}
