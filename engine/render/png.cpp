#include "engine/render/png.h"

#include <cstdio>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "image size " + std::to_string(width) + "x" + std::to_string(height) + " is empty";
        return false;
    }
    if (rgba.size() != size_t(width) * size_t(height) * 4) {
        error = "pixel data does not match the image size";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        std::remove(path.c_str());
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace engine
