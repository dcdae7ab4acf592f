#pragma once
// Reading and writing whole files.
//
// Only regular files are ever read, kept aside or replaced. A path that is a symbolic link is read
// when it leads to a regular file, but it is never written through: a replace puts a regular file
// where the link was and keeps the link aside, so whatever the link leads to is never touched.
// Anything else (a folder, a FIFO, a device, a socket) is refused without being opened.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::io {

// Files larger than this are refused rather than read.
inline constexpr std::size_t MAX_READ_BYTES = std::size_t{64} << 20;

// The bytes of the regular file path is or leads to, or nothing (and the reason in *error when
// given): also for a file larger than limit and for anything that is not a regular file.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error = nullptr,
                                    std::size_t limit = MAX_READ_BYTES);

// Replaces path with bytes so that a crash or a failure never leaves a half-written file: the
// bytes go to a temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over path. On any failure the old file is untouched, the temporary file is removed,
// false is returned and the reason is put in *error (when given). When path is a symbolic link,
// the link is first kept aside ("ZEB.xml" as "ZEB-link-1.xml", or the next free number) and a
// regular file takes its place; what the link leads to is left as it is. Anything else that is not
// a regular file is refused.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Whether ReplaceFileAtomically and KeepFileAside wait for the disk (on by default). Only a run
// whose whole data folder is thrown away when it ends (a sim's scratch folder) turns it off: nothing
// there outlives a crash anyway, and the waits would be most of its time spent writing.
void SetDurableWrites(bool durable);

// Removes the temporary files that replacing path left behind when a process was killed part way
// (".ZEB.xml.Ab12Cd" beside "ZEB.xml"). A replace still under way holds a lock on its temporary
// file, so it is never touched. Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// Keeps a copy of a file that cannot be used, so that a repaired one can then replace it (with
// ReplaceFileAtomically) without losing the old bytes: "plays.xml" is copied to
// "plays-unreadable-1.xml" (or the next free number) beside it, and stays where it is until the
// replace, so at every moment either the old or the repaired file is in place. A link's regular
// file is copied; the link itself is kept aside by the replace. Returns the copy's path, or nothing
// (and the reason in *error) when there is no regular file to copy or the copy failed.
std::optional<std::filesystem::path> KeepFileAside(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine::io
