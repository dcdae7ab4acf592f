/*
 * Holds an image as a flat byte array and reads and draws its pixels. The pixel in row y, column x
 * starts at byte (y * width + x) * 4, and drawing turns float channels into bytes through
 * `ToByte`. Coordinates off the image are ignored or clipped. The drawing methods leave the
 * revision as it is, so a caller has to use `Apply` after them.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace engine {
namespace {

// The clamp keeps values outside 0 to 1 from wrapping round in a byte; 0.5 gives 127.5 and rounds
// to 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Texture::Texture(std::string name, int width, int height)
    : name_(std::move(name)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(size_t(width_) * size_t(height_) * 4, 0) {}

Texture::Texture(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : Texture(std::move(name), width, height) {
    if (rgba.size() != pixels_.size()) {
        Log::Error("Texture '" + name_ + "': pixel data does not match " + std::to_string(width_) + "x" +
                   std::to_string(height_));
        return;
    }
    pixels_ = std::move(rgba);
}

void Texture::SetPixel(int x, int y, const Color& color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color{0, 0, 0, 0};
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::Fill(const Color& color) { FillRect(0, 0, width_, height_, color); }

void Texture::FillRect(int x, int y, int width, int height, const Color& color) {
    // Clips to the image, adding in 64 bits so that x + width cannot overflow. On an image 8 wide,
    // x = -2 and width = 5 give x0 = 0 and x1 = 3, so columns 0 to 2 are filled.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min<long long>(width_, static_cast<long long>(x) + width);
    const int y1 = std::min<long long>(height_, static_cast<long long>(y) + height);
    if (x0 >= x1 || y0 >= y1) return;
    const uint8_t rgba[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (int row = y0; row < y1; ++row) {
        uint8_t* p = &pixels_[(size_t(row) * size_t(width_) + size_t(x0)) * 4];
        for (int col = x0; col < x1; ++col, p += 4) std::copy(rgba, rgba + 4, p);
    }
}

}  // namespace engine
