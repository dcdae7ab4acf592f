/*
 * Works out which folders hold the player's data and the program's resources, and guards the data
 * folder against a second run. Both look-ups go through their sources in a fixed order and take
 * the first that applies, starting with an override held in a function-local static. Nothing is
 * cached, so a changed override or environment variable counts from the next call. The lock is
 * different: it stays on the folder chosen when it was first taken, so an override has to be set
 * before LockDataFolder.
 */
#include "engine/io/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine::io {
namespace {

std::filesystem::path& DataFolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path& ResourceFolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

// An unset and an empty variable mean the same: not configured.
std::filesystem::path Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// With HOME unset or empty, the password database entry of the real user id decides, then the
// system's temporary folder.
std::filesystem::path HomeFolder() {
    std::filesystem::path home = Environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) return user->pw_dir;
    return std::filesystem::temp_directory_path();
}

std::filesystem::path ChooseDataFolder() {
    if (!DataFolderOverride().empty()) return DataFolderOverride();
    if (std::filesystem::path folder = Environment("GRIDIRON_DATA_DIR"); !folder.empty()) return folder;
    // Relative values are invalid by the XDG rules and are ignored.
    if (std::filesystem::path xdg = Environment("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "gridiron";
    return HomeFolder() / ".local" / "share" / "gridiron";
}

// On Linux /proc/self/exe links to the running binary, so the result doesn't depend on the working
// directory. A failed read gives an empty path, which ResourceFolder skips.
std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

std::filesystem::path DataFolder() {
    const std::filesystem::path folder = ChooseDataFolder();
    // A folder that cannot be created shows up as a clear error at the first write into it.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

bool DataFolderUsable(std::string& why) {
    // Chosen directly rather than through DataFolder, which drops the error code needed for the
    // reason here.
    const std::filesystem::path folder = ChooseDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        why = "cannot create " + folder.string() + ": " + std::strerror(ec.value());
        return false;
    }
    // Only a real write tells: permissions, a read-only mount, a full disk.
    std::string probe = (folder / ".gridiron-probe-XXXXXX").string();
    // mkstemp overwrites the six X's in probe with the name it picked, so the unlink below removes
    // that very file.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        why = "cannot write in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

void SetDataFolderOverride(const std::filesystem::path& folder) { DataFolderOverride() = folder; }

bool LockDataFolder(std::string* error) {
    // The descriptor is kept open on purpose: closing it would let go of the lock. A later call
    // finds it set and succeeds at once.
    static int held = -1;
    if (held >= 0) return true;
    const std::filesystem::path folder = DataFolder();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        // Only a lock held elsewhere stops the run; with any other flock failure it goes on
        // unlocked.
        if (!taken) return true;
        if (error) *error = "another Gridiron run is using the data folder " + folder.string() + "; close it first";
        return false;
    }
    held = fd;
    return true;
}

std::filesystem::path ResourceFolder() {
    if (!ResourceFolderOverride().empty()) return ResourceFolderOverride();
    if (std::filesystem::path folder = Environment("GRIDIRON_RESOURCE_DIR"); !folder.empty()) return folder;
    if (const std::filesystem::path exe = ExecutableFolder(); !exe.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(exe / "resources", ec)) return exe / "resources";
    }
    return GRIDIRON_SOURCE_RESOURCES;
}

void SetResourceFolder(const std::filesystem::path& folder) { ResourceFolderOverride() = folder; }

}  // namespace engine::io
