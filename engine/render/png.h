#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Writes an RGBA8 image (rows top first) as a PNG file, replacing `path` at once. On failure
// returns false and says why in `error`; whatever was at `path` before is left as it was.
bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba, std::string& error);

}  // namespace engine
