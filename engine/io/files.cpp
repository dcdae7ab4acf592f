#include "engine/io/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace engine::io {
namespace {

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string SystemReason() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    explicit operator bool() const { return fd >= 0; }
};

bool gDurableWrites = true;

// Makes a rename or a new name durable; a folder that cannot be synced is no reason to fail.
void SyncFolder(const std::filesystem::path& folder) {
    if (!gDurableWrites) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

std::string TemporaryPrefix(const std::filesystem::path& file) { return "." + file.filename().string() + "."; }

// mkstemp's six characters.
bool IsTemporarySuffix(std::string_view suffix) {
    if (suffix.size() != 6) return false;
    for (const char c : suffix) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "something else";
}

std::string NotRegular(mode_t mode) { return std::string("it is ") + KindOf(mode) + ", not a regular file"; }

// Opens the regular file path leads to for reading, or gives -1 and the reason. The path is first
// opened without opening the file itself (O_PATH: no device is woken, no FIFO waits), and only a
// regular file is then opened for reading, through that same descriptor, so nothing swapped in
// between the check and the open is ever read.
int OpenRegularForReading(const std::filesystem::path& path, struct stat& info, std::string& reason) {
    const Fd located(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!located || ::fstat(located.fd, &info) != 0) {
        reason = SystemReason();
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = NotRegular(info.st_mode);
        return -1;
    }
    const std::string reopen = "/proc/self/fd/" + std::to_string(located.fd);
    int fd = ::open(reopen.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Without /proc: open the name again and make sure it is still the same file.
    if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat opened {};
    if (fd < 0 || ::fstat(fd, &opened) != 0) {
        reason = SystemReason();
        if (fd >= 0) ::close(fd);
        return -1;
    }
    if (opened.st_ino != info.st_ino || opened.st_dev != info.st_dev || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        reason = "it changed while it was opened";
        return -1;
    }
    info = opened;
    return fd;
}

// The first free "STEM-WHAT-N.EXT" beside path for which make (given the candidate) succeeds;
// make fails with EEXIST for a taken name, and any other failure ends the search.
template <typename Make>
std::optional<std::filesystem::path> AtFreeName(const std::filesystem::path& path, const char* what, Make make,
                                                std::string& reason) {
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int n = 1; n < 10000; ++n) {
        const std::filesystem::path aside =
            FolderOf(path) / (stem + "-" + what + "-" + std::to_string(n) + extension);
        if (make(aside)) return aside;
        if (errno == EEXIST) continue;
        reason = SystemReason();
        return std::nullopt;
    }
    reason = "no free name";
    return std::nullopt;
}

// A symbolic link kept aside: a new link with the same contents.
std::optional<std::filesystem::path> KeepLinkAside(const std::filesystem::path& path, std::string& reason) {
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) {
        reason = SystemReason();
        return std::nullopt;
    }
    target[static_cast<size_t>(length)] = '\0';
    return AtFreeName(
        path, "link", [&](const std::filesystem::path& aside) { return ::symlink(target.data(), aside.c_str()) == 0; },
        reason);
}

bool CopyAll(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(got)))) return false;
    }
}

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error, std::size_t limit) {
    struct stat info {};
    std::string reason;
    const Fd file(OpenRegularForReading(path, info, reason));
    if (!file) {
        SetError(error, "cannot read " + path.string() + ": " + reason);
        return std::nullopt;
    }
    const std::string tooLarge = "cannot read " + path.string() + ": it is larger than " + std::to_string(limit) + " bytes";
    if (static_cast<std::size_t>(info.st_size) > limit) {
        SetError(error, tooLarge);
        return std::nullopt;
    }
    // The size may change while it is read: read up to one byte past the limit to know.
    std::string bytes(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t have = 0;
    for (;;) {
        if (have == bytes.size()) {
            if (bytes.size() > limit) {
                SetError(error, tooLarge);
                return std::nullopt;
            }
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            SetError(error, "cannot read " + path.string() + ": " + SystemReason());
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    bytes.resize(have);
    return bytes;
}

void SetDurableWrites(bool durable) { gDurableWrites = durable; }

bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    struct stat old {};
    const bool exists = ::lstat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        SetError(error, "cannot replace " + path.string() + ": " + NotRegular(old.st_mode));
        return false;
    }
    const std::filesystem::path folder = FolderOf(path);
    std::string pattern = (folder / (TemporaryPrefix(path) + "XXXXXX")).string();
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');

    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        SetError(error, "cannot create a temporary file in " + folder.string() + ": " + SystemReason());
        return false;
    }
    // Held until the file is renamed or removed: a lock that is free marks a temporary file whose
    // writer died.
    ::flock(fd, LOCK_EX);
    // mkstemp makes the file private; keep the permissions of the file being replaced.
    ::fchmod(fd, exists && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644);

    const auto fail = [&](const std::string& what) {
        SetError(error, what + " " + path.string() + ": " + SystemReason());
        ::close(fd);
        ::unlink(temp.data());
        return false;
    };
    if (!WriteAll(fd, bytes)) return fail("cannot write");
    if (gDurableWrites && ::fsync(fd) != 0) return fail("cannot flush");
    if (::close(fd) != 0) {
        SetError(error, "cannot close " + path.string() + ": " + SystemReason());
        ::unlink(temp.data());
        return false;
    }
    if (exists && S_ISLNK(old.st_mode)) {
        std::string reason;
        if (!KeepLinkAside(path, reason)) {
            SetError(error, "cannot keep the link " + path.string() + " aside: " + reason);
            ::unlink(temp.data());
            return false;
        }
    }
    if (::rename(temp.data(), path.c_str()) != 0) {
        SetError(error, "cannot replace " + path.string() + ": " + SystemReason());
        ::unlink(temp.data());
        return false;
    }
    SyncFolder(folder);
    return true;
}

int RemoveStaleTemporaries(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    const std::string prefix = TemporaryPrefix(path);
    std::error_code ec;
    fs::directory_iterator entries(FolderOf(path), ec);
    if (ec) return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !IsTemporarySuffix(std::string_view(name).substr(prefix.size()))) continue;
        struct stat named {};
        if (::lstat(entry.path().c_str(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        // Only a plain file nobody holds, and still the one under that name.
        const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(entry.path().c_str(), &named) == 0 &&
                           named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
        if (stale && ::unlink(entry.path().c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

std::optional<std::filesystem::path> KeepFileAside(const std::filesystem::path& path, std::string* error) {
    struct stat info {};
    std::string reason;
    const Fd from(OpenRegularForReading(path, info, reason));
    if (!from) {
        SetError(error, "cannot keep " + path.string() + " aside: " + reason);
        return std::nullopt;
    }
    // A link to a huge file must not fill the disk with its copy; what cannot be read is left as it is.
    if (static_cast<std::uintmax_t>(info.st_size) > MAX_READ_BYTES) {
        SetError(error, "cannot keep " + path.string() + " aside: it is larger than " +
                            std::to_string(MAX_READ_BYTES >> 20) + " MiB");
        return std::nullopt;
    }
    // O_EXCL: a file that appeared under the name meanwhile is never overwritten.
    int to = -1;
    const std::optional<std::filesystem::path> aside = AtFreeName(
        path, "unreadable",
        [&](const std::filesystem::path& candidate) {
            to = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 0777);
            return to >= 0;
        },
        reason);
    if (!aside) {
        SetError(error, "cannot keep " + path.string() + " aside: " + reason);
        return std::nullopt;
    }
    const bool copied = CopyAll(from.fd, to) && (!gDurableWrites || ::fsync(to) == 0);
    reason = copied ? "" : SystemReason();
    if (::close(to) != 0 || !copied) {
        SetError(error, "cannot keep " + path.string() + " aside: " + (reason.empty() ? SystemReason() : reason));
        ::unlink(aside->c_str());
        return std::nullopt;
    }
    SyncFolder(FolderOf(path));
    return aside;
}

}  // namespace engine::io
