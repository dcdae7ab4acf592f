#include "app/sim/scratch_data.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/io/files.h"
#include "engine/io/folders.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "gridiron-sim-";

// A folder made a moment ago may not hold its lock yet.
constexpr auto kSetUpTime = std::chrono::seconds(60);

}  // namespace

int RemoveStaleScratchFolders(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec) return 0;
    int removed = 0;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.size() != kPrefix.size() + 6 || name.rfind(kPrefix, 0) != 0) continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        const bool stale =
            ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
            std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(info.st_mtime) > kSetUpTime &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale && fs::remove_all(entry.path(), ec) > 0 && !ec) ++removed;
        ::close(fd);
    }
    return removed;
}

ScratchDataFolder::ScratchDataFolder() {
    RemoveStaleScratchFolders(fs::temp_directory_path());
    std::string pattern = (fs::temp_directory_path() / (std::string(kPrefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
    path_ = pattern;
    // Held for the folder's life (and by any worker process forked meanwhile).
    lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX);
    engine::io::SetDataFolderOverride(path_);
    engine::io::SetDurableWrites(false);
}

ScratchDataFolder::~ScratchDataFolder() {
    engine::io::SetDurableWrites(true);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    if (lock_ >= 0) ::close(lock_);
}

}  // namespace app
