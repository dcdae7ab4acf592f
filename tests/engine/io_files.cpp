#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/io/files.h"
#include "engine/io/md5.h"
#include "tests/support/file_size_limit.h"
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
    std::string error;
    bool replaced = true;
    {
        const testing_support::FileSizeLimit full(64);
        replaced = ReplaceFileAtomically(file, std::string(4096, 'x'), &error);
    }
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

// A link in the data folder never lets a write reach what it leads to: the link is kept aside and a
// regular file takes its place, also for a chain of links and for a link that leads nowhere.
TEST(ReplaceFileAtomically, ALinkIsKeptAsideAndWhatItLeadsToIsUntouched) {
    testing_support::TempFolder outside;
    testing_support::TempFolder folder;
    const fs::path target = outside.Write("bashrc", "export PATH=/bin");
    fs::create_symlink(target, folder / "ZEB.xml");
    fs::create_symlink(folder / "ZEB.xml", folder / "second-hop.xml");
    fs::create_symlink(outside / "absent.xml", folder / "plays.xml");

    for (const char* name : {"ZEB.xml", "second-hop.xml", "plays.xml"}) {
        SCOPED_TRACE(name);
        const fs::path entry = folder / name;
        const fs::path linkTarget = fs::read_symlink(entry);
        std::string error;
        ASSERT_TRUE(ReplaceFileAtomically(entry, "new", &error)) << error;
        EXPECT_FALSE(fs::is_symlink(entry));
        EXPECT_EQ(ReadFile(entry), "new");
        const fs::path aside = folder / (entry.stem().string() + "-link-1" + entry.extension().string());
        ASSERT_TRUE(fs::is_symlink(aside));
        EXPECT_EQ(fs::read_symlink(aside), linkTarget);
    }
    EXPECT_EQ(ReadFile(target), "export PATH=/bin");
    EXPECT_FALSE(fs::exists(outside / "absent.xml"));
    EXPECT_EQ(EntriesIn(outside.path()), 1u);
}

// Folders, FIFOs, devices and sockets, in the folder or at the end of a link: never opened (a FIFO
// would block, a device never end), each refused with a reason that names the file and what it is.
TEST(Files, AnythingButARegularFileIsRefusedWithoutBeingOpened) {
    testing_support::TempFolder folder;
    const fs::path fifo = folder / "fifo.xml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directories(folder / "dir.xml");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "sock.xml").string();
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    fs::create_symlink("/dev/zero", folder / "zero.xml");
    fs::create_symlink(fifo, folder / "to-fifo.xml");

    const struct {
        const char* name;
        const char* kind;
    } cases[] = {
        {"fifo.xml", "a FIFO"},        {"dir.xml", "a folder"},       {"sock.xml", "a socket"},
        {"zero.xml", "a device"},      {"to-fifo.xml", "a FIFO"},
    };
    // A FIFO opened for reading waits for a writer forever: the child is killed if it hangs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);
        for (const auto& c : cases) {
            std::string error;
            if (ReadFile(folder / c.name, &error)) _exit(10);
            if (error.find(c.name) == std::string::npos || error.find(c.kind) == std::string::npos) _exit(11);
            if (engine::io::KeepFileAside(folder / c.name, &error)) _exit(12);
            if (error.find(c.kind) == std::string::npos) _exit(13);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "hung or crashed on a FIFO or a device";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: read, 11: vague reason, 12: kept aside, 13: vague reason";

    // Replacing refuses the entries that are neither a file nor a link, and leaves them as they are.
    for (const char* name : {"fifo.xml", "dir.xml", "sock.xml"}) {
        std::string error;
        EXPECT_FALSE(ReplaceFileAtomically(folder / name, "x", &error)) << name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder / "dir.xml"));
    EXPECT_TRUE(fs::is_socket(folder / "sock.xml"));
    close(sock);
}

TEST(ReadFile, AFileLargerThanTheLimitIsRefused) {
    testing_support::TempFolder folder;
    const fs::path file = folder.Write("ZEB.xml", std::string(1000, 'x'));
    EXPECT_EQ(ReadFile(file, nullptr, 1000), std::string(1000, 'x'));
    std::string error;
    EXPECT_EQ(ReadFile(file, &error, 999), std::nullopt);
    EXPECT_NE(error.find("larger than 999 bytes"), std::string::npos) << error;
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

// A copy is made and the file stays: a repair that dies before its replace loses nothing.
TEST(KeepFileAside, CopiesTheFileToTheNextFreeName) {
    testing_support::TempFolder folder;
    folder.Write("plays-unreadable-1.xml", "older");
    const fs::path bad = folder.Write("plays.xml", "<broken");
    std::string error;
    const std::optional<fs::path> aside = engine::io::KeepFileAside(bad, &error);
    ASSERT_TRUE(aside) << error;
    EXPECT_EQ(*aside, folder / "plays-unreadable-2.xml");
    EXPECT_EQ(ReadFile(bad), "<broken");
    EXPECT_EQ(ReadFile(*aside), "<broken");
    EXPECT_EQ(ReadFile(folder / "plays-unreadable-1.xml"), "older");

    EXPECT_FALSE(engine::io::KeepFileAside(folder / "absent.xml", &error));
    EXPECT_NE(error.find("absent.xml"), std::string::npos);
}

// A link's file is copied into the folder as a regular file; the link and its file stay as they are.
TEST(KeepFileAside, ALinkedFileIsCopiedBesideTheLinkAndLeftAlone) {
    testing_support::TempFolder outside;
    testing_support::TempFolder folder;
    const fs::path target = outside.Write("career.xml", "<broken");
    fs::create_symlink(target, folder / "ZEB.xml");
    const std::optional<fs::path> aside = engine::io::KeepFileAside(folder / "ZEB.xml");
    ASSERT_TRUE(aside);
    EXPECT_EQ(*aside, folder / "ZEB-unreadable-1.xml");
    EXPECT_FALSE(fs::is_symlink(*aside));
    EXPECT_EQ(ReadFile(*aside), "<broken");
    EXPECT_TRUE(fs::is_symlink(folder / "ZEB.xml"));
    EXPECT_EQ(ReadFile(target), "<broken");
    EXPECT_EQ(EntriesIn(outside.path()), 1u);
}

// A file too large to read is not copied either: a link to one cannot fill the disk.
TEST(KeepFileAside, AFileTooLargeToReadIsLeftAsItIsAndNotCopied) {
    testing_support::TempFolder outside;
    testing_support::TempFolder folder;
    const fs::path target = outside.path() / "huge.xml";
    { std::ofstream(target) << "<broken"; }
    fs::resize_file(target, engine::io::MAX_READ_BYTES + 1);  // sparse: costs no disk
    fs::create_symlink(target, folder / "ZEB.xml");
    std::string error;
    EXPECT_FALSE(engine::io::KeepFileAside(folder / "ZEB.xml", &error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    EXPECT_EQ(EntriesIn(folder.path()), 1u) << "nothing but the link";
    EXPECT_EQ(fs::file_size(target), engine::io::MAX_READ_BYTES + 1);
}

}  // namespace
