#pragma once
#include <filesystem>

namespace app {

// A data folder of the run's own, so a person's career and boards are never touched; the engine's
// data folder points at it for its life, and it is removed after.
class ScratchDataFolder {
public:
    ScratchDataFolder();
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace app
