/*
 * Decodes PNG images into RGBA pixels and measures how much of a region matches a colour test.
 * LoadPicture reads a file and hands its bytes to DecodePicture; Share then walks a region,
 * passing each pixel from At to a predicate such as Greenish or one built by Near.
 */
#include "tests/support/picture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace testing_support {

Rgb Picture::At(int x, int y) const {
    // Rows are stored top to bottom at four bytes a pixel: in a picture 10 wide, (3, 2) starts at
    // byte 92. The caller must keep x and y inside the picture.
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

Picture LoadPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return DecodePicture({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

Picture DecodePicture(const std::vector<uint8_t>& bytes, std::string* failure) {
    Picture picture;
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA whatever the file holds, which the size copied below depends on.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        if (failure) *failure = stbi_failure_reason();
        return picture;
    }
    picture.width = w;
    picture.height = h;
    picture.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return picture;
}

double Share(const Picture& picture, const std::function<bool(Rgb)>& match, double left, double top, double right,
             double bottom) {
    // Edges are fractions of the size, with right and bottom exclusive: 0.25 to 0.5 of 200 columns
    // covers 50 to 99.
    const int x0 = int(left * picture.width), x1 = int(right * picture.width);
    const int y0 = int(top * picture.height), y1 = int(bottom * picture.height);
    int64_t hits = 0, all = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x) {
            ++all;
            if (match(picture.At(x, y))) ++hits;
        }
    // An empty region gives 0 instead of dividing by zero.
    return all ? double(hits) / double(all) : 0.0;
}

std::function<bool(Rgb)> Near(Rgb colour, int tolerance) {
    return [colour, tolerance](Rgb c) {
        return std::abs(c.r - colour.r) <= tolerance && std::abs(c.g - colour.g) <= tolerance &&
               std::abs(c.b - colour.b) <= tolerance;
    };
}

// The margins are strict: green 131 over red and blue 100 passes, 130 does not.
bool Greenish(Rgb c) { return c.g > c.r + 30 && c.g > c.b + 30; }
bool Reddish(Rgb c) { return c.r > c.g + 60 && c.r > c.b + 60; }
bool Bluish(Rgb c) { return c.b > c.r + 60 && c.b > c.g + 30; }

}  // namespace testing_support
