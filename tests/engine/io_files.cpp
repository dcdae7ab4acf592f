/*
 * Exercises the file helpers against a real file system: whole-file reads, atomic replacement,
 * clearing of temporaries left by dead writers, moving a file aside, and MD5 digests. The tests
 * work in scratch folders, and many check the number of entries left as well as the bytes, because
 * a stray temporary shows up only in that count. Some tests change state that belongs to the whole
 * process, namely the durable-writes switch, the file size limit and a signal's handling, and put
 * it back afterwards. Others fork, so that dropped privileges or a SIGKILL hit a child and not the
 * test runner.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// Counts direct entries only, so a subfolder is one entry whatever it holds. Names that begin with
// a dot are counted too, which matters because the temporaries have such names.
size_t EntriesIn(const fs::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
    return count;
}

// Without waiting for the disk (a scratch folder's runs) a replace is just as whole.
TEST(ReplaceFileAtomically, CreatesAndReplacesWithoutLeavingTemporaryFiles) {
    // The switch outlasts the test that sets it, so a false left behind would carry over into
    // later tests in the same process.
    struct DurableAgain {
        ~DurableAgain() { engine::io::SetDurableWrites(true); }
    } restore;  // also when an assertion ends the test early
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "durable" : "not durable");
        engine::io::SetDurableWrites(durable);
        // A new folder for each mode makes the first replace create the file in both passes.
        testing_support::TempFolder folder;
        const fs::path file = folder / "plays.xml";
        std::string error;
        ASSERT_TRUE(ReplaceFileAtomically(file, "first", &error)) << error;
        EXPECT_EQ(ReadFile(file), "first");
        // The explicit length of 7 (three letters, a NUL, three letters) keeps the whole text;
        // built from the bare literal, the string would stop at the NUL and hold just "sec".
        ASSERT_TRUE(ReplaceFileAtomically(file, std::string("sec\0ond", 7), &error)) << error;
        EXPECT_EQ(ReadFile(file), std::string("sec\0ond", 7));
        ASSERT_TRUE(ReplaceFileAtomically(file, "", &error)) << error;
        // An empty file reads as an empty string, which is not the same as the nullopt of a failed
        // read.
        EXPECT_EQ(ReadFile(file), "");
        EXPECT_EQ(EntriesIn(folder.path()), 1u);
    }
}

TEST(ReplaceFileAtomically, KeepsThePermissionsOfTheReplacedFile) {
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", "old");
    // Mode 0640 differs from the 0600 that mkstemp gives a new file, so a replacement that kept a
    // temporary's own mode would lose the group's read bit and fail below.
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
    // A write past the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored the write fails with EFBIG instead, and the error path can run.
    const auto savedSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Of the 4096 bytes at most 64 fit. Only the soft limit is lowered, so an ordinary user may
    // raise it again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool replaced = ReplaceFileAtomically(file, std::string(4096, 'x'), &error);
    // Limit and signal go back before any check, since the limit would also hit other files this
    // process writes, such as a test report.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedSignal);

    EXPECT_FALSE(replaced);
    EXPECT_NE(error.find("ZEB.xml"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(file), "old contents");
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
}

// Folder permissions do not bind a privileged user, so as root the replace runs in a child that has
// dropped to an unprivileged user, where they do.
TEST(ReplaceFileAtomically, AReadOnlyFolderLeavesTheOldFile) {
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", "old contents");
    const fs::path area = file.parent_path();
    // Readable and searchable by all (the child may be another user), writable by none.
    fs::permissions(area, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code, as assertion results in its copy of memory never
    // reach the parent. _exit also skips destructors and exit handlers, so the child does not
    // clean up the folder the parent still needs.
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group has to go first: once the user is no longer root, setgid to another group is
        // refused.
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        if (geteuid() == 0) _exit(3);
        std::string error;
        const bool replaced = ReplaceFileAtomically(file, "new", &error);
        _exit(replaced ? 1 : error.empty() ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before WEXITSTATUS means
    // anything.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: replaced anyway, 2: failed without a reason";
    EXPECT_EQ(ReadFile(file), "old contents");
    EXPECT_EQ(EntriesIn(area), 1u);
    // Deleting an entry needs write permission on its folder, so it is given back before the
    // scratch folder goes out of scope.
    fs::permissions(area, fs::perms::owner_all);
}

TEST(ReplaceFileAtomically, AMissingFolderOrAFolderInTheWayIsAnError) {
    testing_support::TempFolder folder;
    std::string error;
    EXPECT_FALSE(ReplaceFileAtomically(folder / "absent/plays.xml", "x", &error));
    EXPECT_NE(error.find("absent"), std::string::npos) << error;

    // A plain file where a folder should be stops everyone, root included.
    folder.Write("plain", "a file");
    EXPECT_FALSE(ReplaceFileAtomically(folder / "plain/ZEB.xml", "x", &error));
    EXPECT_NE(error.find("plain"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(folder / "plain"), "a file");

    // Here the target itself is a folder, and one that is not empty, so it must survive with its
    // contents.
    fs::create_directories(folder / "taken/inside");
    EXPECT_FALSE(ReplaceFileAtomically(folder / "taken", "x", &error));
    EXPECT_TRUE(fs::is_directory(folder / "taken/inside"));
    // The two are "plain" and "taken": the failed calls neither created "absent" nor left a
    // temporary.
    EXPECT_EQ(EntriesIn(folder.path()), 2u);
}

TEST(ReplaceFileAtomically, ASymbolicLinkKeepsLeadingToTheReplacedFile) {
    testing_support::TempFolder folder;
    fs::create_directories(folder / "real");
    const fs::path target = folder.Write("real/ZEB.xml", "old");
    fs::create_symlink("real/ZEB.xml", folder / "ZEB.xml");
    // Two links in a row: following just one would put a plain file in place of the ZEB.xml link,
    // and the target would still read "new" after the second replace.
    fs::create_symlink(folder / "ZEB.xml", folder / "second-hop.xml");

    ASSERT_TRUE(ReplaceFileAtomically(folder / "ZEB.xml", "new"));
    EXPECT_TRUE(fs::is_symlink(folder / "ZEB.xml"));
    EXPECT_EQ(ReadFile(target), "new");
    ASSERT_TRUE(ReplaceFileAtomically(folder / "second-hop.xml", "newer"));
    EXPECT_TRUE(fs::is_symlink(folder / "second-hop.xml"));
    EXPECT_EQ(ReadFile(target), "newer");
    EXPECT_EQ(EntriesIn(folder / "real"), 1u);

    // A link that leads nowhere yet creates the file it names.
    fs::create_symlink("real/plays.xml", folder / "plays.xml");
    ASSERT_TRUE(ReplaceFileAtomically(folder / "plays.xml", "plays"));
    EXPECT_TRUE(fs::is_symlink(folder / "plays.xml"));
    EXPECT_EQ(ReadFile(folder / "real/plays.xml"), "plays");
}

// A process killed while it replaced the file leaves its temporary file; a replace under way does not
// lose its own.
TEST(RemoveStaleTemporaries, RemovesOnlyTheDeadTemporariesOfThatFile) {
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", "saved");
    for (const char* dead : {".ZEB.xml.a1B2c3", ".ZEB.xml.ZZZZZZ"}) folder.Write(dead, "half");
    // Near misses, in order: another file's temporary, a suffix of eight characters, no leading
    // dot, and a suffix of two. The names that do match have a dot, the full file name, a dot and
    // six characters.
    for (const char* other : {".plays.xml.a1B2c3", ".ZEB.xml.toolong1", "ZEB.xml.a1B2c3", ".ZEB.xml.ab"}) {
        folder.Write(other, "not ours");
    }
    const fs::path live = folder.Write(".ZEB.xml.L1v3ab", "being written");
    // A flock lock belongs to the open file description, so it also conflicts with a second open
    // in this same process. That lets one process play both the live writer and the cleaner.
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(engine::io::RemoveStaleTemporaries(file), 2);
    close(held);
    EXPECT_FALSE(fs::exists(folder / ".ZEB.xml.a1B2c3"));
    EXPECT_FALSE(fs::exists(folder / ".ZEB.xml.ZZZZZZ"));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_EQ(ReadFile(file), "saved");
    // Left over are the saved file, the four near misses and the live temporary.
    EXPECT_EQ(EntriesIn(folder.path()), 6u);
    EXPECT_EQ(engine::io::RemoveStaleTemporaries(folder / "absent/ZEB.xml"), 0);
}

// The real thing: writers killed at random points of their replace.
TEST(RemoveStaleTemporaries, ClearsWhatKilledWritersLeft) {
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", "saved");
    // One mebibyte makes each write long enough for a kill to land inside it.
    const std::string big(1 << 20, 'x');
    for (int i = 0; i < 20; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) ReplaceFileAtomically(file, big);
        }
        // The delay grows from 2 ms to 15.3 ms over the 20 rounds, to catch writers at different
        // stages.
        usleep(static_cast<useconds_t>(2000 + 700 * i));
        kill(child, SIGKILL);
        // kill only sends the signal. Waiting makes sure the writer is gone, along with its open
        // files and their locks, before the cleanup looks at what it left.
        waitpid(child, nullptr, 0);
    }
    engine::io::RemoveStaleTemporaries(file);
    EXPECT_EQ(EntriesIn(folder.path()), 1u);
    const std::optional<std::string> bytes = ReadFile(file);
    ASSERT_TRUE(bytes);
    // "saved" is allowed because every writer may have died before its first replace. Comparing
    // inside EXPECT_TRUE keeps a failure from printing a mebibyte of text.
    EXPECT_TRUE(*bytes == "saved" || *bytes == big) << "never half written";
}

TEST(ReadFile, MissingFilesAndFoldersAreErrors) {
    testing_support::TempFolder folder;
    std::string error;
    EXPECT_EQ(ReadFile(folder / "none", &error), std::nullopt);
    EXPECT_NE(error.find("none"), std::string::npos);
    // On Linux a folder can be opened for reading and fails only at the read, so that step has to
    // report errors too.
    EXPECT_EQ(ReadFile(folder.path(), &error), std::nullopt);
}

// Runs each input through the in-memory and the file version, which must agree. The last input has
// 80 characters, more than one 64-byte MD5 block.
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
    // Number 1 is taken, so the broken file must get number 2, and the older copy must keep its
    // bytes.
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
