/*
 * Checks the plays command from outside: the fixture writes a save or playbook into a temporary
 * folder, runs the program on it and compares the printed text with what the game's own classes
 * give for the shipped default plays. Diagrams are compared with PlayDiagram's result and JSON
 * with the stored points, so the tests hold no drawings of their own. They also check which files
 * a run may create or must leave alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "engine/io/xml.h"
#include "game/plays/play_diagram.h"
#include "game/plays/plays.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class PlaysCommandTest : public ::testing::Test {
protected:
    // The subcommand must come first, so it is inserted ahead of the test's own arguments, while
    // the data folder goes at the end.
    testing_support::ProgramResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "plays");
        arguments.push_back("--data-dir");
        arguments.push_back(data.path().string());
        return testing_support::RunProgram(GRIDIRON_EXE, arguments);
    }
    void SelectInSaveFile(int play, bool mirrored) {
        data.Write("ZEB.xml", "<SaveGame><selectedPlay>" + std::to_string(play) + "</selectedPlay><playFlipped>" +
                                  (mirrored ? "true" : "false") + "</playFlipped></SaveGame>");
    }
    // A failed load is recorded with ADD_FAILURE because the ASSERT macros can't be used in a
    // function that returns a value. The caller then gets an empty Plays, which is why tests check
    // Count() before indexing.
    static Plays Defaults() {
        std::string error;
        std::optional<Plays> plays = Plays::LoadResource("defaultPlays", &error);
        if (!plays) ADD_FAILURE() << error;
        return plays.value_or(Plays());
    }

    testing_support::TempFolder data;
};

// The text between the heading line of play n and the next blank line.
std::string Section(const std::string& out, int n, std::string* heading) {
    // The leading newline ties the match to the start of a line, and the colon keeps play 1 from
    // matching play 10. If nothing matches, the heading is left untouched.
    const size_t at = out.find("\nPlay " + std::to_string(n) + ":");
    if (at == std::string::npos) return "";
    // For "\nPlay 1: x\nab\n\n" the match is at 0 and the body starts at 11, so the heading takes
    // 11 - 0 - 2 = 9 characters, "Play 1: x", without its newline.
    const size_t bodyStart = out.find('\n', at + 1) + 1;
    *heading = out.substr(at + 1, bodyStart - at - 2);
    const size_t end = out.find("\n\n", bodyStart);
    // The body keeps the newline that ends its last line, so it can equal a whole diagram; in the
    // example above it is "ab\n". The last section may have no blank line after it and then runs
    // to the end of the text.
    return out.substr(bodyStart, end == std::string::npos ? std::string::npos : end + 1 - bodyStart);
}

TEST_F(PlaysCommandTest, NamesEachPlaysThumbstickAndDrawsTheSelectedPlayAsItRuns) {
    SelectInSaveFile(3, true);
    const std::optional<std::string> saveFile = engine::io::ReadFile(data / "ZEB.xml");
    const auto shown = Run({});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const Plays defaults = Defaults();
    ASSERT_GE(defaults.Count(), 8);
    const char* controls[8] = {"right thumbstick left", "right thumbstick up",  "right thumbstick right",
                               "right thumbstick down", "left thumbstick left", "left thumbstick up",
                               "left thumbstick right", "left thumbstick down"};
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE("play " + std::to_string(n));
        std::string heading;
        const std::string diagram = Section(shown.out, n, &heading);
        EXPECT_EQ(heading, "Play " + std::to_string(n) + ": " + controls[n] + (n == 3 ? "  (selected, mirrored)" : ""));
        // Only the selected play is drawn mirrored; the mirror setting must not reach the other
        // seven.
        EXPECT_EQ(diagram, PlayDiagram(defaults[n], n == 3));
    }
    // Printing writes nothing: the save file is as it was and no playbook file appears.
    EXPECT_EQ(engine::io::ReadFile(data / "ZEB.xml"), saveFile);
    EXPECT_FALSE(fs::exists(data / "plays.xml"));
}

TEST_F(PlaysCommandTest, JsonGivesTheStoredPointsWhateverTheMirror) {
    const Plays defaults = Defaults();
    ASSERT_GE(defaults.Count(), 8);
    const FieldPoint start = defaults[3][7].start;
    // A point at x = 0 could look the same mirrored or not, and the check below would prove
    // nothing.
    ASSERT_NE(start.storedX(), 0.0f);
    const std::string stored = "\"player\": 7, \"type\": \"" + std::string(AssignmentTypeName(defaults[3][7].type)) +
                               "\", \"start\": {\"x\": " + engine::io::FloatText(start.storedX()) +
                               ", \"y\": " + engine::io::FloatText(start.y) + "}";
    std::string outputs[2];
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "unmirrored");
        SelectInSaveFile(3, mirrored);
        const auto shown = Run({"--json"});
        ASSERT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_NE(shown.out.find("\"selectedPlay\": 3,"), std::string::npos) << shown.out;
        EXPECT_NE(shown.out.find(std::string("\"mirrored\": ") + (mirrored ? "true" : "false")), std::string::npos);
        const size_t play3 = shown.out.find("\"number\": 3,");
        ASSERT_NE(play3, std::string::npos);
        EXPECT_NE(shown.out.find("\"hand\": \"right\",\n      \"direction\": \"down\"", play3), std::string::npos);
        // Starting at play 3's entry keeps an earlier play with the same text from satisfying the
        // search.
        EXPECT_NE(shown.out.find(stored, play3), std::string::npos) << stored;
        outputs[mirrored ? 1 : 0] = shown.out;
    }
    // Apart from the flag the two are the same document.
    const std::string flag = "\"mirrored\": true";
    // Turning the flag back to false in the mirrored output must give the unmirrored output
    // exactly, so a change to any other character fails.
    std::string unflagged = outputs[1];
    unflagged.replace(unflagged.find(flag), flag.size(), "\"mirrored\": false");
    EXPECT_EQ(unflagged, outputs[0]);
}

TEST_F(PlaysCommandTest, AMissingShippedResourceFailsNamingIt) {
    testing_support::TempFolder empty;
    ::setenv("GRIDIRON_RESOURCE_DIR", empty.path().c_str(), 1);
    const auto shown = Run({});
    ::unsetenv("GRIDIRON_RESOURCE_DIR");
    EXPECT_EQ(shown.exitCode, 1);
    const size_t named = shown.err.find("\"defaultPlays\"");
    EXPECT_NE(named, std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.find("\"defaultPlays\"", named + 1), std::string::npos) << "said once:\n" << shown.err;
    EXPECT_TRUE(shown.out.empty()) << shown.out;
}

// A coordinate far off the field once made the drawing loop for half a minute.
TEST_F(PlaysCommandTest, APlayWithACoordinateOffTheFieldShowsItsDefault) {
    // Only one route point is out of range, in play 1, so the error must name that play and the
    // value 5e+08. The edited playbook is set aside and play 1 is drawn from the defaults,
    // unmirrored because no save selects a mirror.
    Plays edited = Defaults();
    edited[1][8].route.push_back(FieldPoint::Stored(5e8f, 3));
    data.Write("plays.xml", edited.ToXml());
    const auto shown = Run({});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.err.find("play 1"), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find("5e+08"), std::string::npos) << shown.err;
    std::string heading;
    EXPECT_EQ(Section(shown.out, 1, &heading), PlayDiagram(Defaults()[1], false));
    EXPECT_TRUE(fs::exists(data / "plays-unreadable-1.xml"));
}

}  // namespace
