/*
 * Checks the stats command from outside, by running the real program on a temporary data folder.
 * Each test leaves the folder empty or writes a ZEB.xml into it, runs the command through a shell
 * pipe, and looks for expected pieces in the printed text or in the files left behind. The cases
 * cover default values, the wording meant for people, the JSON field names, and saves that are
 * damaged wholly or in part.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.h"

namespace {

struct CommandRun {
    int exitCode;
    std::string out;
};

// Runs the program and collects its standard output; standard error is thrown away, so a failing
// test can show only the former. The arguments pass through a shell unquoted, so a path with a
// space in it would be split. An exit code of -1 means that the pipe could not be opened or that
// the program did not exit normally, for example because a signal ended it.
CommandRun Gridiron(const std::string& arguments) {
    const std::string command = std::string(GRIDIRON_EXE) + " " + arguments + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string out;
    std::array<char, 4096> buffer;
    // Reads until fread returns 0. Closing the pipe with output still unread could end the program
    // early and spoil its exit code.
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Gives the whole file byte for byte, or an empty string when it cannot be opened, so a missing
// file shows up as a failed comparison.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(StatsCommandTest, AnEmptyFolderGetsADefaultSaveAndDefaultStatistics) {
    testing_support::TempDir folder;
    // Both a folder that is there but empty and one that does not exist yet.
    for (const std::filesystem::path& data : {folder.path(), folder.path() / "fresh"}) {
        SCOPED_TRACE(data.string());
        const CommandRun run = Gridiron("stats --json --data-dir " + data.string());
        ASSERT_EQ(run.exitCode, 0);
        const std::string save = Slurp(data / "ZEB.xml");
        // A search backwards from position 0 can match only at the very start, so this is a prefix
        // test: the new save must open with the UTF-8 byte order mark and then the XML
        // declaration.
        EXPECT_EQ(save.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
        EXPECT_NE(save.find("<tutorialStage>-1</tutorialStage>"), std::string::npos);
        for (const char* shown :
             {R"("TotalTouchdowns": "0")", R"("CompletionPercentage": "0")", R"("TotalPassingYards": "0.0")",
              R"("TotalPasserRating": "0.00")", R"("SeriesPasserRating": "0.00")", R"("Championships": "0")",
              R"("highScore": 0)", R"("achievements": [])", R"("name": "Shirts")", R"("name": "Bruiser")",
              R"("throwPower": 2.2)", R"("musicVolume": 0.71)", R"("catchScheme": "CatchZone")"}) {
            EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
        }
    }
}

TEST(StatsCommandTest, ShowsWhatTheSaveHolds) {
    testing_support::TempDir folder;
    std::ofstream(folder.path() / "ZEB.xml")
        << "<?xml version=\"1.0\"?><SaveGame><highScore>4321</highScore><passAttempts>9</passAttempts>"
           "<passesCompleted>7</passesCompleted><tutorialStage>17</tutorialStage>"
           "<Achievements><string>Boom</string></Achievements><team>6</team><leagueType>4</leagueType></SaveGame>";
    const CommandRun run = Gridiron("stats --data-dir " + folder.path().string());
    ASSERT_EQ(run.exitCode, 0);
    // The percentage comes from the save's counts: 7 of 9 is 77.77..., shown as 77.8%. The column
    // spacing is part of the expected text, so a change of layout fails here too.
    for (const char* shown :
         {"  Completion percentage           77.8%\n", "High score: 4321\n", "Achievements: Boom\n", "Team: Zephyrs\n",
          "League: Pro\n", "Tutorial: complete\n", "Unlocked teams: Shirts, Skins, Zephyrs, Unicorns\n"}) {
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << "\n" << run.out;
    }
    EXPECT_EQ(run.out.find("CompletionPercentage"), std::string::npos) << "field names are for --json";
}

TEST(StatsCommandTest, ReadsWellForAPerson) {
    struct Case {
        const char* elements;
        std::vector<std::string> shown;
    };
    // Each entry gives the elements of a save and the pieces that its report must contain. Pieces
    // that run over several lines also fix the order of the rows, which tells the career block
    // from the series block where both hold the same percentage.
    const Case cases[] = {
        {"<tutorialStage>-1</tutorialStage>", {"Tutorial: not started\n"}},
        // The match record starts an unfinished tutorial again, so a run never shows a stage between.
        {"<tutorialStage>4</tutorialStage>", {"Tutorial: not started\n"}},
        {"<tutorialStage>17</tutorialStage><teams>2</teams>",
         {"Unlocked teams: Shirts, Skins, Zephyrs, Unicorns, Princesses, Androids\n"}},
        {"<tutorialStage>17</tutorialStage><qbRushYards>-0.04</qbRushYards>",
         {"  Quarterback rushing yards       0.0\n"}},
        {"<tutorialStage>17</tutorialStage><heightAdjustment>-0</heightAdjustment><throwTiming>-0.0</throwTiming>",
         {"  Height adjustment               0\n"}},
        // A hand-edited list sends the terminal no control characters.
        {"<tutorialStage>17</tutorialStage><Achievements><string>Boom\x1b[2J</string><string>a\nb</string>"
         "</Achievements>",
         {"Achievements: Boom?[2J, a?b\n"}},
        // No attempts yet: still a percentage, career and series.
        {"<tutorialStage>17</tutorialStage>", {"  Completion percentage           0%\n  Pass attempts                   0\n  Fourth-down",
          "  Completion percentage           0%\n  Pass attempts                   0\n  Interceptions"}},
        {"<tutorialStage>17</tutorialStage>",
         {"Series (this game session only; a new session starts it again)\n",
          "  Passer rating                   0.00\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        testing_support::TempDir folder;
        std::ofstream(folder.path() / "ZEB.xml") << "<?xml version=\"1.0\"?><SaveGame>" << c.elements << "</SaveGame>";
        const CommandRun run = Gridiron("stats --data-dir " + folder.path().string());
        ASSERT_EQ(run.exitCode, 0);
        for (const std::string& shown : c.shown) EXPECT_NE(run.out.find(shown), std::string::npos) << shown << run.out;
        // Checked for every case: a small negative such as -0.04 rounds to zero at one decimal,
        // and must then lose its sign. The next check does the same for whole numbers.
        EXPECT_EQ(run.out.find("-0.0"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find(" -0\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
    }
}

TEST(StatsCommandTest, ACorruptSaveIsKeptAsideAndDefaultsAreShown) {
    testing_support::TempDir folder;
    std::ofstream(folder.path() / "ZEB.xml") << "garbage";
    const CommandRun run = Gridiron("stats --json --data-dir " + folder.path().string());
    ASSERT_EQ(run.exitCode, 0);
    // The damaged file must survive unchanged under the new name, while the run itself still
    // succeeds with default values.
    EXPECT_EQ(Slurp(folder.path() / "ZEB-unreadable-1.xml"), "garbage");
    EXPECT_NE(run.out.find(R"("highScore": 0)"), std::string::npos);
}

// A value that cannot be used costs only itself, and the next run still finds the career.
TEST(StatsCommandTest, ABadValueCostsOnlyItselfFromOneRunToTheNext) {
    testing_support::TempDir folder;
    // Two values here are unusable: 2,5 has a decimal comma, and 9 completions cannot come from 3
    // attempts. The power falls back to 2.2 and the percentage to 0.0%, while the touchdowns and
    // the high score beside them are kept.
    const std::string bytes =
        "<?xml version=\"1.0\"?><SaveGame><throwPower>2,5</throwPower><tds>42</tds><highScore>1500</highScore>"
        "<tutorialStage>17</tutorialStage><passesCompleted>9</passesCompleted><passAttempts>3</passAttempts>"
        "</SaveGame>";
    std::ofstream(folder.path() / "ZEB.xml") << bytes;
    // The second pass reads what the first left in the folder, so it shows that the good values
    // were not lost in between.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const CommandRun shown = Gridiron("stats --json --data-dir " + folder.path().string());
        ASSERT_EQ(shown.exitCode, 0);
        for (const char* expected : {R"("TotalTouchdowns": "42")", R"("highScore": 1500)",
                                     R"("CompletionPercentage": "0.0%")", R"("throwPower": 2.2)"}) {
            EXPECT_NE(shown.out.find(expected), std::string::npos) << expected << "\n" << shown.out;
        }
    }
    // One copy after two runs: the first set the original bytes aside, and the second found
    // nothing more to set aside.
    EXPECT_EQ(Slurp(folder.path() / "ZEB-unreadable-1.xml"), bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ZEB-unreadable-2.xml"));
}
