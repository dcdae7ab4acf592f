#pragma once
// MD5 digests as 32 lowercase hexadecimal digits.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::io {

std::string Md5Hex(std::string_view bytes);
// The digest of the file's bytes, or nothing when it cannot be read.
std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine::io
