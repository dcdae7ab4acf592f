#include "app/sim/scratch_data.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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

// The voices' spoken lines outlive a scratch folder here, so a sim speaks them once per machine,
// not once per run: $XDG_CACHE_HOME/gridiron/speech, else ~/.cache/gridiron/speech. Only the
// speech files travel; the game checks each one against its lines when it reads it.
fs::path SharedSpeechFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / "gridiron" / "speech";
    }
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) / ".cache" / "gridiron" / "speech" : fs::path();
}

// A speech file opens with its format and the digest of its voice and lines: two files of one size
// and one opening hold the same speech.
bool SameSpeech(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto size = fs::file_size(a, ec);
    if (ec || fs::file_size(b, ec) != size || ec) return false;
    constexpr std::size_t kOpening = 64;
    std::string first(kOpening, '\0'), second(kOpening, '\0');
    std::ifstream(a, std::ios::binary).read(first.data(), kOpening);
    std::ifstream(b, std::ios::binary).read(second.data(), kOpening);
    return first == second;
}

}  // namespace

// A file `to` lacks is linked rather than copied where both lie on one file system: a run reads
// only the openings of most lines, so copying every byte was most of a headless start-up. Sharing
// is safe because a speech file is only ever replaced by renaming a new one over it, which leaves
// the other name's file as it was.
void CopySpeech(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::directory_iterator entries(from, ec);
    if (ec) return;
    for (const fs::directory_entry& entry : entries) {
        if (entry.path().extension() != ".pcm" || !entry.is_regular_file(ec)) continue;
        const fs::path target = to / entry.path().filename();
        if (SameSpeech(entry.path(), target)) continue;
        fs::create_directories(to, ec);
        if (!fs::exists(target, ec)) {
            fs::create_hard_link(entry.path(), target, ec);
            if (!ec) continue;
        }
        const auto bytes = engine::io::ReadFile(entry.path());
        if (!bytes) continue;
        engine::io::ReplaceFileAtomically(target, *bytes);
    }
}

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
    if (const fs::path shared = SharedSpeechFolder(); !shared.empty()) CopySpeech(shared, path_ / "speech");
}

ScratchDataFolder::~ScratchDataFolder() {
    if (const fs::path shared = SharedSpeechFolder(); !shared.empty()) CopySpeech(path_ / "speech", shared);
    engine::io::SetDurableWrites(true);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
    if (lock_ >= 0) ::close(lock_);
}

}  // namespace app
