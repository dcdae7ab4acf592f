#include "engine/render/png.h"

#include "engine/io/files.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "image size " + std::to_string(width) + "x" + std::to_string(height) + " is empty";
        return false;
    }
    if (rgba.size() != size_t(width) * size_t(height) * 4) {
        error = "pixel data does not match the image size";
        return false;
    }
    // Encoded in memory and written through the atomic replace: stb's own file writer does not
    // check its writes, so a full disk would leave a cut-off file reported as written.
    std::string png;
    if (!stbi_write_png_to_func(AppendBytes, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode '" + path + "'";
        return false;
    }
    std::string reason;
    if (!io::ReplaceFileAtomically(path, png, &reason)) {
        error = "cannot write '" + path + "': " + reason;
        return false;
    }
    return true;
}

}  // namespace engine
