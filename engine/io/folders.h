#pragma once
// Where the game keeps its files.
#include <filesystem>
#include <string>

namespace engine::io {

// The per-user persistent data folder, created when missing. The first that is set wins: the
// override (the --data-dir flag), $GRIDIRON_DATA_DIR, $XDG_DATA_HOME/gridiron,
// ~/.local/share/gridiron.
std::filesystem::path DataFolder();
// Whether the game can keep files in the data folder: it exists or can be made, and a file can be
// written in it. Otherwise `why` holds the system's reason ("Permission denied", "Not a directory").
bool DataFolderUsable(std::string& why);
// An empty path clears the override.
void SetDataFolderOverride(const std::filesystem::path& folder);

// Takes an advisory lock on the data folder for the rest of the process (and the processes it
// forks), so that two runs never write one career at once. False, and the reason in *error, when
// another process holds it. A folder that cannot be opened is no reason to stop: its first write
// says what is wrong.
bool LockDataFolder(std::string* error = nullptr);

// The folder of the resources shipped with the program. The first that applies wins: the folder
// set with SetResourceFolder, $GRIDIRON_RESOURCE_DIR, <folder of the executable>/resources when it
// exists, the source tree's content/resources.
std::filesystem::path ResourceFolder();
// An empty path clears it.
void SetResourceFolder(const std::filesystem::path& folder);

}  // namespace engine::io
