#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {

// An RGBA8 image, rows top first. A render target carries no pixels of its own on the null device.
// Shared asset: materials, sprites and cameras hold it by shared pointer.
class Texture {
public:
    // A transparent black image.
    Texture(std::string name, int width, int height);
    // Takes decoded pixels (RGBA8, rows top first, as image resources load). Pixel data of the
    // wrong size is refused with an error and the texture stays transparent black.
    Texture(std::string name, int width, int height, std::vector<uint8_t> rgba);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool repeat = true;  // texture coordinates outside [0, 1] wrap

    // RGBA bytes, width × height × 4. After changing them call `Apply` so a device uploads again.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void SetPixel(int x, int y, const Color& color);
    Color GetPixel(int x, int y) const;
    void Fill(const Color& color);
    // The part of the rectangle that lies on the image; the colour is converted once.
    void FillRect(int x, int y, int width, int height, const Color& color);
    void Apply() { ++revision_; }
    uint32_t revision() const { return revision_; }

private:
    std::string name_;
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    uint32_t revision_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
