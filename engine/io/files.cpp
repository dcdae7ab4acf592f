#include "engine/io/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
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

bool gDurableWrites = true;

// Makes the rename itself durable; a folder that cannot be synced is no reason to fail.
void SyncFolder(const std::filesystem::path& folder) {
    if (!gDurableWrites) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file a chain of symbolic links leads to (path itself when it is none). A loop, or a chain
// too long to be one, stops where it is, and the replace then fails there with the system's reason.
std::filesystem::path LinkTarget(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    fs::path current = path;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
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

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        SetError(error, "cannot read " + path.string() + ": it is a folder");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, "cannot open " + path.string() + ": " + SystemReason());
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        SetError(error, "cannot read " + path.string());
        return std::nullopt;
    }
    return std::move(bytes).str();
}

void SetDurableWrites(bool durable) { gDurableWrites = durable; }

bool ReplaceFileAtomically(const std::filesystem::path& requested, std::string_view bytes, std::string* error) {
    const std::filesystem::path path = LinkTarget(requested);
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
    struct stat old {};
    ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);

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
    if (::rename(temp.data(), path.c_str()) != 0) {
        SetError(error, "cannot replace " + path.string() + ": " + SystemReason());
        ::unlink(temp.data());
        return false;
    }
    SyncFolder(folder);
    return true;
}

int RemoveStaleTemporaries(const std::filesystem::path& requested) {
    namespace fs = std::filesystem;
    const fs::path path = LinkTarget(requested);
    const std::string prefix = TemporaryPrefix(path);
    std::error_code ec;
    fs::directory_iterator entries(FolderOf(path), ec);
    if (ec) return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !IsTemporarySuffix(std::string_view(name).substr(prefix.size()))) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        // Only a plain file nobody holds, and still the one under that name.
        const bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(entry.path().c_str(), &named) == 0 &&
                           named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
        if (stale && ::unlink(entry.path().c_str()) == 0) ++removed;
        ::close(fd);
    }
    return removed;
}

std::optional<std::filesystem::path> KeepFileAside(const std::filesystem::path& requested, std::string* error) {
    namespace fs = std::filesystem;
    // A link's file is what holds the content: moving the link would leave a link to the file the
    // next replace rewrites, and the next save would make a plain file where the link was.
    const fs::path path = LinkTarget(requested);
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int n = 1; n < 10000; ++n) {
        const fs::path aside = path.parent_path() / (stem + "-unreadable-" + std::to_string(n) + extension);
        std::error_code ec;
        if (fs::exists(aside, ec) || ec) continue;
        // link + unlink instead of rename, so that a file appearing meanwhile is never overwritten.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        // Some file systems have no hard links; a plain rename is the next best.
        if (errno != ENOENT && ::rename(path.c_str(), aside.c_str()) == 0) return aside;
        SetError(error, "cannot keep " + path.string() + " aside: " + SystemReason());
        return std::nullopt;
    }
    SetError(error, "cannot keep " + path.string() + " aside: no free name");
    return std::nullopt;
}

}  // namespace engine::io
