/*
 * Runs the game as a separate headless process and judges it by its exit code, the summary on
 * standard output, the messages on standard error and the files it leaves. Each test makes its own
 * temporary data folder, so a career saved by one run cannot change another's result. The shared
 * helper fixes the frame count and the seed; tests that need a longer run or a certain scene pass
 * their own arguments.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/subprocess.h"

namespace {

testing_support::ProgramResult RunHeadless(const std::string& dataDir) {
    return testing_support::RunProgram(GRIDIRON_EXE,
                                       {"--headless", "--frames", "500", "--seed", "7", "--data-dir", dataDir});
}

}  // namespace

TEST(HeadlessRunTest, SameSeedPrintsTheSameSummary) {
    // Two folders, because a run leaves its store and career file behind and a second run in the
    // same place would not start from nothing.
    testing_support::TempDir a, b;
    const auto first = RunHeadless(a.path().string());
    const auto second = RunHeadless(b.path().string());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // The space after the number keeps a longer one, such as 5000, from matching.
    EXPECT_NE(first.out.find("frames=500 "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("scene=Title"), std::string::npos) << first.out;
}

TEST(HeadlessRunTest, MissingShippedResourceStopsWithItsName) {
    testing_support::TempDir data, emptyResources;
    ::setenv("GRIDIRON_RESOURCE_DIR", emptyResources.path().c_str(), 1);
    // The child process takes the variable from this one, so it is set around this run alone. Left
    // set, it would point later runs at the empty folder too.
    const auto run = RunHeadless(data.path().string());
    ::unsetenv("GRIDIRON_RESOURCE_DIR");
    EXPECT_EQ(run.exitCode, 1);
    const size_t named = run.err.find("defaultPlays");
    EXPECT_NE(named, std::string::npos) << run.err;
    // The search resumes one past the first mention. Had there been none, npos + 1 wraps to 0 and
    // this check passes, leaving the one above to report it.
    EXPECT_EQ(run.err.find("defaultPlays", named + 1), std::string::npos) << "said once:\n" << run.err;
    EXPECT_TRUE(run.out.empty());
}

TEST(HeadlessRunTest, TitleSignsInToTheLocalStoreAndStartsTheCareerFile) {
    testing_support::TempDir data;
    const auto run = RunHeadless(data.path().string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "store.db"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "ZEB.xml"));
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    // A second process opens the same folder, so the files must be usable after the first has
    // exited.
    const auto profile = testing_support::RunProgram(GRIDIRON_EXE, {"profile", "--data-dir", data.path().string()});
    EXPECT_EQ(profile.exitCode, 0) << profile.err;
}

TEST(HeadlessRunTest, TheTitleLeadsOnToTheLockerRoomAndTheSignInLivesOn) {
    testing_support::TempDir data;
    // Twice the helper's frames: after 500 the summary still names Title.
    const auto run = testing_support::RunProgram(
        GRIDIRON_EXE, {"--headless", "--frames", "1000", "--data-dir", data.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("scene=LockerRoom"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST(HeadlessRunTest, SceneNamesGoInAnyCaseAndAnUnknownOneListsTheScenes) {
    testing_support::TempDir data;
    const std::string dir = data.path().string();
    const auto lower = testing_support::RunProgram(
        GRIDIRON_EXE, {"--headless", "--frames", "2", "--scene", "fieldchampbowlpros", "--data-dir", dir});
    ASSERT_EQ(lower.exitCode, 0) << lower.err;
    EXPECT_NE(lower.out.find("scene=FieldChampBowlPros"), std::string::npos) << lower.out;

    const auto unknown = testing_support::RunProgram(
        GRIDIRON_EXE, {"--headless", "--frames", "2", "--scene", "Nowhere", "--data-dir", dir});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.out.empty()) << unknown.out;
    // The quoted name must come back as typed; the others are a sample of the scenes on offer.
    for (const char* listed : {"'Nowhere'", "Title", "LockerRoom", "LoadScreenExhibition", "FieldPracticeQBChallenge",
                               "FieldExhibitionGameAmerican"})
        EXPECT_NE(unknown.err.find(listed), std::string::npos) << listed << " in " << unknown.err;
}
