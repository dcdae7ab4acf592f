#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Writes an RGBA8 image (rows top first) as a PNG file. On failure returns false and says why in
// `error`; nothing is left at `path` then.
bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba, std::string& error);

}  // namespace engine
