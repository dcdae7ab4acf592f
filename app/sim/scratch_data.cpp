#include "app/sim/scratch_data.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "engine/io/files.h"
#include "engine/io/folders.h"

namespace app {

namespace fs = std::filesystem;

ScratchDataFolder::ScratchDataFolder() {
    std::string pattern = (fs::temp_directory_path() / "gridiron-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
    path_ = pattern;
    engine::io::SetDataFolderOverride(path_);
    engine::io::SetDurableWrites(false);
}

ScratchDataFolder::~ScratchDataFolder() {
    engine::io::SetDurableWrites(true);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace app
