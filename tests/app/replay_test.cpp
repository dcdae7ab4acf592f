/*
 * Records matches to a file and has the program replay them, which must reach the same score and
 * state hash or tell where it parts from the recording. One suite records a single bot match up
 * front; its tests read that file, change parsed or raw copies in memory and write them under
 * other names, so the shared file must stay as it is. Replays run as child processes and are
 * judged by exit code and printed text. The last test makes its own recording inside the test
 * process, from a window fed with queued mouse and key events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/run_record.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/runtime/desktop_runtime.h"
#include "engine/xr/xr_recording.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_display.h"

namespace {

using engine::xr::Recording;
using testing_support::ProgramResult;
using testing_support::RunProgram;

ProgramResult Gridiron(std::vector<std::string> arguments) { return RunProgram(GRIDIRON_EXE, arguments); }

// An unreadable file gives an empty string, which the parser refuses, so Parse reports it as a
// failure.
std::string Bytes(const std::filesystem::path& path) { return engine::io::ReadFile(path).value_or(""); }

// A file that does not parse marks the test as failed and yields an empty recording, since a
// function returning a value cannot use ASSERT.
Recording Parse(const std::filesystem::path& path) {
    std::string error;
    std::optional<Recording> recording = engine::xr::ParseRecording(Bytes(path), &error);
    EXPECT_TRUE(recording) << error;
    return recording.value_or(Recording{});
}

class ReplayTest : public ::testing::Test {
protected:
    // One bot match recorded; most cases start from its file.
    static void SetUpTestSuite() {
        // Created before anything else, because Match() dereferences it.
        folder_ = new testing_support::TempFolder;
        const ProgramResult sim = Gridiron({"sim", "match", "--seed", "5", "--json", "--record", Match().string()});
        ASSERT_EQ(sim.exitCode, 0) << sim.err;
        simOut_ = new std::string(sim.out);
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds when the setup stopped before
        // simOut_ was set.
        delete folder_;
        delete simOut_;
    }
    static std::filesystem::path Match() { return *folder_ / "match.rec"; }
    // Pointers, so that the folder and the text are made in the suite's setup and destroyed in its
    // teardown, not at program start and exit.
    static testing_support::TempFolder* folder_;
    static std::string* simOut_;
};

testing_support::TempFolder* ReplayTest::folder_ = nullptr;
std::string* ReplayTest::simOut_ = nullptr;

TEST_F(ReplayTest, ABotMatchReplaysToTheSameScoreAndHash) {
    // "recorded N frames to FILE (B bytes)" then the match's JSON. The replay's score is the one the
    // field ends with: the match's and the bonus round's points.
    ASSERT_NE(simOut_->find("recorded "), std::string::npos) << *simOut_;
    // Reads the integer behind the first such name at or after from, or gives -1 if there is none.
    // The 4 steps over two quotes, a colon and a space: for score that is 9 characters from the
    // match.
    const auto field = [](const std::string& text, const std::string& name, std::size_t from) {
        const std::size_t at = text.find("\"" + name + "\": ", from);
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + name.size() + 4));
    };
    // Play snapshots have a score as well, so the search must start at the result object to find
    // the match's own.
    const std::size_t result = simOut_->find("\"result\"");
    const std::size_t bonus = simOut_->find("\"bonusRound\"");
    ASSERT_NE(result, std::string::npos);
    ASSERT_NE(bonus, std::string::npos);
    // Seed 5 has to be a match the bot wins. A lost one has a null bonusRound without points, and
    // the -1 from field would spoil the sum.
    const std::string score = std::to_string(field(*simOut_, "score", result) + field(*simOut_, "points", bonus)) + "-" +
                              std::to_string(field(*simOut_, "opponentScore", result));
    const Recording recording = Parse(Match());
    ASSERT_GT(recording.frames.size(), 1000u);
    ASSERT_GT(recording.checks.size(), 10u) << "a check every 72 frames and one at the end";
    // The last check stands at the number of frames, so it covers the state after the final one.
    EXPECT_EQ(recording.checks.back().frame, int(recording.frames.size()));
    EXPECT_EQ(recording.build, engine::xr::BuildName());

    const ProgramResult replay = Gridiron({"--replay", Match().string(), "--headless"});
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    EXPECT_NE(replay.out.find("as recorded"), std::string::npos) << replay.out;
    EXPECT_NE(replay.out.find("score " + score), std::string::npos)
        << replay.out << " vs " << *simOut_;
}

TEST_F(ReplayTest, AnAlteredInputPartsFromTheRecordingAtTheFirstCheckAfterIt) {
    Recording recording = Parse(Match());
    // The hand jumps a yard aside for a second from this frame on.
    const int altered = 1000;
    for (int i = altered; i < altered + 72; ++i) recording.frames[i].right.position.x += 1;
    // Encoding again gives a well-formed file whose checks still hold the old hashes. The replay
    // therefore starts, and fails only when it compares states.
    const auto path = folder_->Write("altered.rec", engine::xr::EncodeRecording(recording));
    const ProgramResult replay = Gridiron({"--replay", path.string(), "--headless"});
    EXPECT_EQ(replay.exitCode, 1);
    const std::string marker = "parts from the recording between frames ";
    const auto at = replay.out.find(marker);
    ASSERT_NE(at, std::string::npos) << replay.out;
    std::istringstream words(replay.out.substr(at + marker.size()));
    int same = -1, parted = -1;
    std::string andWord;
    // Takes the two frame numbers out of "A and B"; the word between them is read just to step
    // over it.
    words >> same >> andWord >> parted;
    // The last frame still the same comes before the altered one, the first check after it tells.
    EXPECT_LE(same, altered) << replay.out;
    // With a check every 72 frames there is one at 936 and one at 1008. The change at 1000 leaves
    // the first intact, so the program must name 936 and 1008.
    EXPECT_GT(same, altered - recording.checkInterval) << replay.out;
    EXPECT_EQ(parted, same + recording.checkInterval) << replay.out;
}

TEST_F(ReplayTest, AFileThatCannotBePlayedIsRefusedWithOneLine) {
    const std::string good = Bytes(Match());
    // This copy and the three after it are changed as parsed values and encoded again, so the file
    // itself is whole and the value alone is the reason to refuse it. The cut and flipped cases
    // damage the bytes instead.
    Recording otherBuild = Parse(Match());
    otherBuild.build = "0.0.1+000000000000";
    Recording notANumber = Parse(Match());
    notANumber.frames[300].right.position.y = std::nanf("");
    Recording backwards = Parse(Match());
    backwards.frames[10].deltaTime = -1;
    Recording noStep = Parse(Match());
    noStep.frames[20].fixedStep = 0;
    std::string flipped = good;
    // Flipping one bit changes the byte whatever it was and keeps the length, so the reason must
    // be corrupt and not truncated.
    flipped[flipped.size() / 2] ^= 0x10;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"cut.rec", good.substr(0, good.size() / 2), "truncated"},
        {"cut-end.rec", good.substr(0, good.size() - 1), "truncated"},
        {"header.rec", good.substr(0, 20), "truncated"},
        {"flipped.rec", flipped, "corrupt"},
        {"text.rec", "<SaveGame/>\n", "not a Gridiron recording"},
        {"other.rec", engine::xr::EncodeRecording(otherBuild), "recorded by build 0.0.1+000000000000"},
        {"nan.rec", engine::xr::EncodeRecording(notANumber), "not finite in frame 300"},
        {"backwards.rec", engine::xr::EncodeRecording(backwards), "frame 10's time"},
        {"step.rec", engine::xr::EncodeRecording(noStep), "frame 20's physics step 0 s"},
    };
    for (const Case& c : cases) {
        const auto path = folder_->Write(c.name, c.bytes);
        const ProgramResult replay = Gridiron({"--replay", path.string(), "--headless"});
        EXPECT_EQ(replay.exitCode, 1) << c.name;
        // Nothing on standard output: the file is turned down before the replay reports any
        // result.
        EXPECT_EQ(replay.out, "") << c.name;
        EXPECT_EQ(replay.err.find("gridiron: cannot replay " + path.string() + ": "), 0u) << c.name << replay.err;
        EXPECT_NE(replay.err.find(c.reason), std::string::npos) << c.name << ": " << replay.err;
        // The first line break is also the last character, so the message is a single line.
        EXPECT_EQ(replay.err.find('\n'), replay.err.size() - 1) << c.name << ": one line\n" << replay.err;
    }
    // Every shorter cut of a small recording is refused by the parser itself.
    const ProgramResult shortRun = Gridiron({"--frames", "40", "--headless", "--data-dir", (*folder_ / "data").string(),
                                             "--record", (*folder_ / "short.rec").string()});
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
    const std::string small = Bytes(*folder_ / "short.rec");
    // Starts with no bytes at all and stops one short of the whole file, which is valid. Each
    // length is parsed from the beginning, so the work grows with the square of the size; hence
    // the run of only 40 frames.
    for (std::size_t n = 0; n < small.size(); ++n) {
        std::string error;
        EXPECT_FALSE(engine::xr::ParseRecording(std::string_view(small).substr(0, n), &error)) << n;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(ReplayTest, ARecordingsFilesGoOnlyIntoTheReplaysOwnFolder) {
    Recording recording = Parse(Match());
    // Two kinds of unwanted entry: a path that climbs out of the folder, and a plain name the game
    // does not keep.
    recording.files.emplace_back("../escaped.txt", "written outside");
    recording.files.emplace_back("other.txt", "not a file the game keeps");
    const auto path = folder_->Write("files.rec", engine::xr::EncodeRecording(recording));
    testing_support::TempFolder temp;
    const char* old = std::getenv("TMPDIR");
    // Copied, because the setenv below may invalidate the pointer that getenv returned.
    const std::string previous = old ? old : "";
    ::setenv("TMPDIR", temp.path().c_str(), 1);
    const ProgramResult replay = Gridiron({"--replay", path.string(), "--headless"});
    // Puts the variable back as it was; one that was not set is removed, not left empty.
    if (old)
        ::setenv("TMPDIR", previous.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // The extra entries do not make the replay fail; it runs to its end as recorded.
    EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
    // A scratch folder made directly under TMPDIR has temp as its parent, so this is where the
    // climbing path would have ended up.
    EXPECT_FALSE(std::filesystem::exists(temp / "escaped.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the scratch folder is gone too";
}

// A match played in a window with the mouse and keys (scripted, as the window would report
// them) replays headless to the same score and state hash.
TEST(WindowReplayTest, AWindowMatchReplaysHeadlessToTheSameScoreAndHash) {
    testing_support::TempFolder folder;
    ::setenv("GRIDIRON_DATA_DIR", (folder / "data").c_str(), 1);
    // Keeps the match played in this process inside the temporary folder, away from a real career.
    engine::io::SetDataFolderOverride(folder / "data");
    ResetGlobalsForTesting();
    std::string why;
    const std::string display = testing_support::TestDisplay(why);
    if (display.empty()) GTEST_SKIP() << why;
    testing_support::DisplayScope scope(display);

    const auto file = folder / "window.rec";
    int score = -1, opponent = -1;
    uint64_t finalHash = 0;
    {
        // The generator gets the same seed that is handed to the recording, so that a replay can
        // begin from the same random state.
        engine::Random::InitState(11);
        app::RunRecording recording(file, 11);
        engine::DesktopSettings settings;
        settings.window = {.width = 320, .height = 180, .hidden = true, .vsync = false};
        settings.frameCap = 0;
        settings.sound = false;
        std::string error;
        // The recording wraps the clock the runtime will use. It is declared first and so is
        // destroyed after the runtime.
        auto runtime = engine::DesktopRuntime::Open(
            content::StoreCatalog(), settings, recording.WrapClock(std::make_unique<engine::HeadlessClock>()), error);
        if (!runtime) GTEST_SKIP() << error;
        content::RegisterScenes(runtime->engine().scenes());
        // Started before BeginRun, so that the recording takes in the run from its start.
        recording.Start(runtime->engine(), runtime->xr(), app::SceneStart(""));
        ASSERT_TRUE(app::BeginRun(runtime->engine(), "match"));
        using Kind = engine::xr::DesktopEvent::Kind;
        for (int frame = 0; frame < 900; ++frame) {
            // Walk forward a while, pull the trigger now and then, swing the mouse up and down.
            if (frame == 100) runtime->xr().Queue({.kind = Kind::KeyDown, .key = "W"});
            if (frame == 160) runtime->xr().Queue({.kind = Kind::KeyUp, .key = "W"});
            // The remainders are 50 and 90, so in each 150 frames the button is held for 40. The
            // last press is at 800 and its release at 840, inside the 900 frames.
            if (frame % 150 == 200 % 150) runtime->xr().Queue({.kind = Kind::MouseButtonDown, .button = 1});
            if (frame % 150 == 240 % 150) runtime->xr().Queue({.kind = Kind::MouseButtonUp, .button = 1});
            // The sideways steps run from -3 to 3 and cancel out every 7 frames, so the aim does
            // not drift. Up and down, 30 frames of -6 make -180 and the next 30 bring it back.
            runtime->xr().Queue(
                {.kind = Kind::MouseMotion, .dx = float(frame % 7 - 3), .dy = frame % 60 < 30 ? -6.0f : 6.0f});
            runtime->Frame();
        }
        // The file is read back just below, so the recording has to be finished first.
        ASSERT_TRUE(recording.Finish());
        // Score and hash are copied out here, because the reset after this block clears the game's
        // state.
        score = GameManager().score();
        opponent = GameManager().opponentScore;
        finalHash = Parse(file).checks.back().hash;
    }
    ResetGlobalsForTesting();
    ::unsetenv("GRIDIRON_DATA_DIR");
    engine::io::SetDataFolderOverride({});

    // Sixteen hex digits for 64 bits and the closing zero. The padding keeps leading zeros, so the
    // text always has the same width.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016jx", std::uintmax_t(finalHash));
    const std::string same = "900 frames as recorded, state hash " + std::string(hash) + ", score " +
                             std::to_string(score) + "-" + std::to_string(opponent);
    // Headless, and in a window again.
    for (const bool headless : {true, false}) {
        std::vector<std::string> args = {"--replay", file.string()};
        if (headless) args.push_back("--headless");
        // The display scope from the top of the test still stands, which gives the run without
        // --headless a display for its window.
        const ProgramResult replay = Gridiron(args);
        EXPECT_EQ(replay.exitCode, 0) << replay.out << replay.err;
        EXPECT_NE(replay.out.find(same), std::string::npos) << replay.out;
    }
}

}  // namespace
