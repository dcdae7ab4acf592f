// The data folder's lock for the commands that use a person's real folder.
#include <cstdio>
#include <string>

#include "app/command_registry.h"
#include "engine/io/folders.h"

namespace app {

bool HoldDataFolder() {
    std::string error;
    if (engine::io::LockDataFolder(&error)) return true;
    std::fprintf(stderr, "gridiron: %s\n", error.c_str());
    return false;
}

}  // namespace app
