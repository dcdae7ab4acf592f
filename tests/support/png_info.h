#pragma once
#include <cstdint>
#include <string>

namespace testing_support {

struct PngInfo {
    bool valid = false;
    uint32_t width = 0, height = 0;
    std::string problem;
};

// Checks a PNG file's signature and every chunk's CRC, and reads the size from IHDR; a file that
// passes is one any PNG reader accepts structurally.
PngInfo ReadPngInfo(const std::string& path);

}  // namespace testing_support
