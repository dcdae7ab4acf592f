#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/io/files.h"
#include "engine/io/md5.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::io::ReadFile;
using engine::io::ReplaceFileAtomically;

size_t EntriesIn(const fs::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

TEST(ReplaceFileAtomically, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
    testing_support::TempFolder folder;
    const fs::path file = folder / "plays.xml";
    std::string error;
    ASSERT_TRUE(ReplaceFileAtomically(file, "first", &error)) << error;
    EXPECT_EQ(ReadFile(file), "first");
    ASSERT_TRUE(ReplaceFileAtomically(file, std::string("sec\0ond", 7), &error)) << error;
    EXPECT_EQ(ReadFile(file), std::string("sec\0ond", 7));
    ASSERT_TRUE(ReplaceFileAtomically(file, "", &error)) << error;
    EXPECT_EQ(ReadFile(file), "");
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

TEST(ReplaceFileAtomically, KeepsThePermissionsOfTheReplacedFile) {
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ReplaceFileAtomically(file, "new"));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplaceFileAtomically, AWriteThatFailsHalfwayLeavesTheOldFile) {
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", "old contents");
    // A file size limit makes the write itself fail part way, even for a privileged user.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool replaced = ReplaceFileAtomically(file, std::string(4096, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(replaced);
    EXPECT_NE(error.find("ZEB.xml"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), "old contents");
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

TEST(ReplaceFileAtomically, AReadOnlyFolderLeavesTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind a privileged user";
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", "old contents");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(file, "new", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(file), "old contents");
}

TEST(ReplaceFileAtomically, AMissingFolderOrAFolderInTheWayIsAnError) {
    testing_support::TempFolder folder;
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(folder / "absent/plays.xml", "x", &error));
    EXPECT_NE(error.find("absent"), std::string::npos) << error;

    fs::create_directories(folder / "taken/inside");
    EXPECT_FALSE(ReplaceFileAtomically(folder / "taken", "x", &error));
    EXPECT_TRUE(fs::is_directory(folder / "taken/inside"));
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

TEST(ReadFile, MissingFilesAndFoldersAreErrors) {
    testing_support::TempFolder folder;
    std::string error;
    EXPECT_EQ(ReadFile(folder / "none", &error), std::nullopt);
    EXPECT_NE(error.find("none"), std::string::npos);
    EXPECT_EQ(ReadFile(folder.path(), &error), std::nullopt);
}

TEST(Md5, KnownVectors) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    testing_support::TempFolder folder;
    for (const auto& c : cases) {
        EXPECT_EQ(engine::io::Md5Hex(c.input), c.digest) << c.input;
        EXPECT_EQ(engine::io::Md5HexOfFile(folder.Write("file", c.input)), c.digest) << c.input;
    }
    std::string error;
    EXPECT_EQ(engine::io::Md5HexOfFile(folder / "missing", &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

}  // namespace

namespace {

TEST(KeepFileAside, MovesTheFileToTheNextFreeName) {
    testing_support::TempFolder folder;
    folder.Write("plays-unreadable-1.xml", "older");
    const fs::path bad = folder.Write("plays.xml", "<broken");
    std::string error;
    const std::optional<fs::path> aside = engine::io::KeepFileAside(bad, &error);
    ASSERT_TRUE(aside) << error;
    EXPECT_EQ(*aside, folder / "plays-unreadable-2.xml");
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_EQ(ReadFile(*aside), "<broken");
    EXPECT_EQ(ReadFile(folder / "plays-unreadable-1.xml"), "older");

    EXPECT_FALSE(engine::io::KeepFileAside(folder / "absent.xml", &error));
    EXPECT_NE(error.find("absent.xml"), std::string::npos);
}

}  // namespace
