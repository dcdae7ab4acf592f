#pragma once
#include <filesystem>

namespace app {

// Removes the scratch folders under folder whose runs died (nobody holds their lock) and that are
// old enough not to be one being set up; returns how many.
int RemoveStaleScratchFolders(const std::filesystem::path& folder);

// Brings the spoken-line files of `from` that `to` lacks or holds otherwise into `to`; a failure
// only costs speaking them again.
void CopySpeech(const std::filesystem::path& from, const std::filesystem::path& to);

// A data folder of the run's own, so a person's career and boards are never touched; the engine's
// data folder points at it for its life, and it is removed after. It is locked while it is in use,
// so the folders that killed runs left behind are recognised and removed when the next one starts.
class ScratchDataFolder {
public:
    ScratchDataFolder();
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int lock_ = -1;
};

}  // namespace app
