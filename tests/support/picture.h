#pragma once
// Decoded screenshots and the coarse features tests look for in them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct Rgb {
    uint8_t r, g, b;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top first
    Rgb At(int x, int y) const;
};

// Empty (width 0) when the file is missing or does not decode.
Picture LoadPicture(const std::string& path);
// The PNG in `bytes`; empty (width 0) when it does not decode, with the decoder's reason in
// `failure` when one is given.
Picture DecodePicture(const std::vector<uint8_t>& bytes, std::string* failure = nullptr);

// Share (0..1) of the pixels in rows [top, bottom) x columns [left, right) that match, in fractions
// of the picture's size.
double Share(const Picture& picture, const std::function<bool(Rgb)>& match, double left = 0, double top = 0,
             double right = 1, double bottom = 1);

// Near a colour: every channel within `tolerance`.
std::function<bool(Rgb)> Near(Rgb colour, int tolerance = 40);
// Hue families, loosely: the channel named clearly above the other two.
bool Greenish(Rgb c);
bool Reddish(Rgb c);
bool Bluish(Rgb c);

}  // namespace testing_support
