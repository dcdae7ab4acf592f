#pragma once
// Reading and writing whole files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::io {

// The file's bytes, or nothing (and the reason in *error when given).
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error = nullptr);

// Replaces path with bytes so that a crash or a failure never leaves a half-written file: the
// bytes go to a temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over path. On any failure the old file is untouched, the temporary file is removed,
// false is returned and the reason is put in *error (when given). When path is a symbolic link
// the file it leads to is replaced and the link stays.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Whether ReplaceFileAtomically waits for the disk (on by default). Only a run whose whole data
// folder is thrown away when it ends (a sim's scratch folder) turns it off: nothing there outlives
// a crash anyway, and the waits would be most of its time spent writing.
void SetDurableWrites(bool durable);

// Removes the temporary files that replacing path left behind when a process was killed part way
// (".ZEB.xml.Ab12Cd" beside "ZEB.xml"). A replace still under way holds a lock on its temporary
// file, so it is never touched. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// Moves a file that cannot be used out of the way, so that a fresh one can take its place without
// losing the old bytes: "plays.xml" becomes "plays-unreadable-1.xml" (or the next free number).
// A symbolic link stays: the file it leads to is moved, beside itself and under its own name.
// Returns the new path, or nothing (and the reason in *error) when it could not be moved.
std::optional<std::filesystem::path> KeepFileAside(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine::io
