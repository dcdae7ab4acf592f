#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace testing_support {

struct PngInfo {
    bool valid = false;
    uint32_t width = 0, height = 0;
    std::array<uint8_t, 4> firstPixel{};  // RGBA of the top-left pixel
    std::string problem;
};

// Checks a PNG file's signature and every chunk's CRC, reads the size from IHDR, and decodes the
// image (so the compressed data is sound too).
PngInfo ReadPngInfo(const std::string& path);

}  // namespace testing_support
