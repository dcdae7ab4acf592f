// The command line as a person meets it: wrong values in words, a display that is not there, a data
// folder that cannot be used.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/subprocess.h"

namespace {

// Takes the arguments as a list and keeps standard error apart from standard output, which the
// tests below rely on to check each of them alone.
testing_support::ProgramResult Gridiron(const std::vector<std::string>& arguments) {
    return testing_support::RunProgram(GRIDIRON_EXE, arguments);
}

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa". The tests use it with a newline to count lines.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// An X display number with no server behind it on this machine.
std::string UnreachableDisplay() {
    // Looks for the socket file that a local X server keeps for its display number, and takes the
    // first number from 917 up that has none.
    for (int n = 917;; ++n) {
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
    }
}

// Sets environment variables for the scope of a test, and puts the old values back.
class Environment {
public:
    // A null value removes the variable. The old value is copied into a string before the change,
    // because the pointer from getenv may not outlive it; an empty optional records that the
    // variable was not set at all, which differs from being set to an empty string.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~Environment() {
        // Goes backwards so that a name set twice ends with its oldest value, the one from before
        // the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(CommandLineTest, ADisplayThatCannotBeReachedFallsBackToHeadlessWithOneLine) {
    testing_support::TempDir data;
    const std::string display = UnreachableDisplay();
    Environment env;
    env.Set("DISPLAY", display.c_str());
    // With a Wayland display or a chosen SDL driver left in place, the run might open a window
    // without ever trying the X display set above.
    env.Set("WAYLAND_DISPLAY", nullptr);
    env.Set("SDL_VIDEODRIVER", nullptr);
    const auto run = Gridiron({"--frames", "30", "--seed", "3", "--data-dir", data.path().string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("frames=30 time=", 0), 0u) << "the headless summary:\n" << run.out;
    // One newline means that the whole message is a single line, without further errors from the
    // library below it.
    EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
    EXPECT_NE(run.err.find("cannot reach the display \"" + display + "\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("running headless"), std::string::npos) << run.err;
}

TEST(CommandLineTest, WrongValuesAreToldInWords) {
    struct Case {
        std::vector<std::string> arguments;
        std::string said;
    };
    // Covers a number below the range, a word in place of a number, an unknown name, and 8, the
    // first number past the last team, 7.
    const Case cases[] = {
        {{"--frames", "-5"}, "--frames: a whole number from 0 to 600000000 (got -5)"},
        {{"--frames", "many"}, "--frames: a whole number from 0 to 600000000 (got many)"},
        {{"sim", "match", "--team", "Bears"}, "no team Bears; the teams are 0 Rockets, 1 Unicorns, 2 Shirts"},
        {{"sim", "match", "--team", "8"}, "no team 8;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto run = Gridiron(c.arguments);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // The limit keeps the answer to the mistake itself; a full help text printed along with it
        // would go over.
        EXPECT_LT(run.err.size(), 300u) << run.err;
    }
}

TEST(CommandLineTest, HelpSaysWhatFramesDoAndNamesTheTeams) {
    const auto root = Gridiron({"--help"});
    EXPECT_NE(root.out.find("in the window when there is a display, else headless"), std::string::npos) << root.out;
    const auto sim = Gridiron({"sim", "match", "--help"});
    EXPECT_NE(sim.out.find("0 Rockets, 1 Unicorns, 2 Shirts, 3 Skins, 4 Androids, 5 Princesses, 6 Zephyrs, 7 Gizmos"),
              std::string::npos)
        << sim.out;
}

TEST(CommandLineTest, ATeamGoesByItsNameInAnyCase) {
    for (const char* team : {"zephyrs", "Zephyrs", "6"}) {
        const auto run = Gridiron({"sim", "match", "--team", team, "--seed", "2", "--json"});
        ASSERT_EQ(run.exitCode, 0) << team << ": " << run.err;
        // Name in small letters, name as written and number must all lead to the same team, and
        // the report gives its proper spelling whichever was typed.
        EXPECT_EQ(run.out.rfind("{\"team\": \"Zephyrs\"", 0), 0u) << team << ": " << run.out.substr(0, 80);
    }
    const auto season = Gridiron({"sim", "season", "--team", "SKINS", "--seed", "3"});
    ASSERT_EQ(season.exitCode, 0) << season.err;
    EXPECT_EQ(season.out.rfind("Skins season", 0), 0u) << season.out.substr(0, 80);
}

TEST(CommandLineTest, AnUnusableDataFolderIsReportedOnceWithItsReason) {
    testing_support::TempDir scratch;
    const std::filesystem::path file = scratch.path() / "a-file";
    std::ofstream(file) << "not a folder";
    struct Case {
        std::vector<std::string> command;
        std::filesystem::path folder;
        std::string reason;
    };
    // A plain file stands where the folder should be, or, for plays, above it, so the folder can
    // be neither opened nor created. Different commands are tried because each must stop with the
    // same single message.
    const Case cases[] = {
        {{"sim", "match", "--quiet"}, file, "Not a directory"},
        {{"stats"}, file, "Not a directory"},
        {{"plays"}, file / "below", "Not a directory"},
        {{"profile"}, file, "Not a directory"},
        {{"--headless"}, file, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.front());
        std::vector<std::string> arguments = c.command;
        arguments.insert(arguments.end(), {"--data-dir", c.folder.string()});
        const auto run = Gridiron(arguments);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
        EXPECT_NE(run.err.find("the data folder cannot be used"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // Nothing may reach standard output, so a script that reads it does not take half a report
        // for a result.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    // Permissions bind only a user other than root.
    if (::geteuid() != 0) {
        // Mode 0500 lets the owner list and enter the folder but not create files in it. Root is
        // not held by such modes, so the run would succeed there and the check would fail.
        const std::filesystem::path locked = scratch.path() / "locked";
        std::filesystem::create_directory(locked);
        ::chmod(locked.c_str(), 0500);
        const auto run = Gridiron({"stats", "--data-dir", locked.string()});
        ::chmod(locked.c_str(), 0700);
        // The checks come after the mode is put back, so a failure here does not leave a locked
        // folder behind for the clean-up.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
    }
}
