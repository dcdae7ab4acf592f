/*
 * Paints textures on the CPU by filling rectangles, with a small bitmap font for the text.
 * PaintText draws glyph by glyph and TextWidth predicts its width, so NumberTexture and
 * FieldTexture can centre text before painting it. Both start from a base colour and paint over
 * it, so later calls cover earlier ones, and both finish with Apply. Texture rows count downwards,
 * which on the field means from the far end line towards the near one.
 */
#include "content/textures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace content {
namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Rows top first, bit 4 the leftmost pixel.
struct Glyph {
    char c;
    std::array<std::uint8_t, kGlyphHeight> rows;
};

// Glyphs are found by a search through the table, so their order does not matter. Letters are
// needed in upper case only, because FindGlyph converts first.
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
};

const Glyph* FindGlyph(char c) {
    // toupper is undefined for negative values other than EOF, and a plain char outside ASCII can
    // be negative, hence the cast to unsigned char.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& glyph : kFont) {
        if (glyph.c == upper) return &glyph;
    }
    return nullptr;
}

}  // namespace

int TextWidth(const std::string& text, int scale) {
    if (text.empty()) return 0;
    // Each character takes 5 pixels and a gap of 1, and the last gap is dropped: "42" at scale 2
    // is 2 * 6 * 2 - 2 = 22. Empty text returns early because it would otherwise give a negative
    // width.
    return static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

int PaintText(engine::Texture& texture, int x, int y, const std::string& text, int scale, const engine::Color& color) {
    int cursor = x;
    for (const char c : text) {
        if (const Glyph* glyph = FindGlyph(c)) {
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int col = 0; col < kGlyphWidth; ++col) {
                    // The mask starts at bit 4 for column 0 and moves right with the column, down
                    // to bit 0 for column 4.
                    if (glyph->rows[std::size_t(row)] & (0x10 >> col)) {
                        texture.FillRect(cursor + col * scale, y + row * scale, scale, scale, color);
                    }
                }
            }
        }
        // The cursor moves on even when the character has no glyph, which leaves a blank cell and
        // keeps the result in step with TextWidth.
        cursor += (kGlyphWidth + 1) * scale;
    }
    return TextWidth(text, scale);
}

engine::TexturePtr NumberTexture(int number, const engine::Color& ink, const engine::Color& cloth) {
    constexpr int kSize = 32;
    auto texture = std::make_shared<engine::Texture>("Number " + std::to_string(number), kSize, kSize);
    texture->Fill(cloth);
    // Numbers outside 0 to 99 are drawn as the nearest end of that range: 123 shows as 99.
    const std::string text = std::to_string(std::clamp(number, 0, 99));
    // Two digits at scale 3 would be 33 wide and overrun the 32 texel patch. At scale 2 they take
    // 22 by 14 and start at (5, 9).
    const int scale = text.size() == 1 ? 3 : 2;
    PaintText(*texture, (kSize - TextWidth(text, scale)) / 2, (kSize - kGlyphHeight * scale) / 2, text, scale, ink);
    texture->Apply();
    return texture;
}

engine::TexturePtr FieldTexture(const std::string& homeName, const engine::Color& homeColor,
                                const engine::Color& homeColor2, int texelsPerYard) {
    constexpr float kLength = 120, kWidth = 53.326f;
    // At least 2 texels a yard, whatever is asked for, so sizes such as tpy / 2 stay above zero.
    // The default of 6 gives a texture of 320 by 720.
    const int tpy = std::max(2, texelsPerYard);
    const int width = static_cast<int>(std::lround(kWidth * float(tpy)));
    const int height = static_cast<int>(kLength) * tpy;
    auto texture = std::make_shared<engine::Texture>("Field " + homeName, width, height);
    texture->repeat = false;
    const engine::Color light{0.24f, 0.55f, 0.20f, 1}, dark{0.20f, 0.48f, 0.17f, 1}, white{1, 1, 1, 1};
    // Texel row of a yard line z (row 0 at z = 110).
    auto row = [&](float z) { return static_cast<int>(std::lround((110 - z) * float(tpy))); };
    auto column = [&](float x) { return static_cast<int>(std::lround((x + kWidth / 2) * float(tpy))); };

    for (int stripe = 0; stripe < 24; ++stripe) {
        const float z0 = -10 + 5.0f * float(stripe);
        // The rectangle grows downwards, so it starts at the stripe's far edge: the first stripe,
        // z -10 to -5, fills rows 690 to 719 at 6 texels a yard.
        texture->FillRect(0, row(z0 + 5), width, 5 * tpy, stripe % 2 ? dark : light);
    }
    for (const float goal : {-10.0f, 100.0f}) {
        texture->FillRect(0, row(goal + 10), width, 10 * tpy, homeColor);
        const int scale = std::max(1, tpy * 6 / 8);
        const int textWidth = TextWidth(homeName, scale);
        // Shrinks long names to leave two yards free on each side. At 6 texels a yard the scale
        // starts at 4; a 20 letter name would be 476 wide against 296 free, so it drops to 2. The
        // inner max avoids dividing by zero for an empty name.
        const int fit = std::max(1, scale * (width - 4 * tpy) / std::max(1, textWidth));
        const int s = std::min(scale, fit);
        PaintText(*texture, (width - TextWidth(homeName, s)) / 2, row(goal + 5) - 7 * s / 2, homeName, s, homeColor2);
    }
    const int line = std::max(1, tpy / 3);
    // Painted after the stripes and end zones so the lines lie on top. Starting half a line width
    // earlier centres each one on its yard.
    for (int z = 0; z <= 100; z += 5) texture->FillRect(0, row(float(z)) - line / 2, width, line, white);
    for (int z = 1; z < 100; ++z) {
        // Every fifth yard already has a full line.
        if (z % 5 == 0) continue;
        for (const float x : {-26.0f, -3.08f, 3.08f, 26.0f}) {
            texture->FillRect(column(x) - tpy / 2, row(float(z)) - line / 2, tpy, line, white);
        }
    }
    texture->FillRect(0, 0, line, height, white);
    texture->FillRect(width - line, 0, line, height, white);
    for (int z = 10; z <= 90; z += 10) {
        // Numbers count up to midfield and down again: z = 70 is marked 30.
        const std::string number = std::to_string(z <= 50 ? z : 100 - z);
        const int scale = std::max(1, tpy / 3);
        for (const float x : {-14.0f, 14.0f}) {
            // The number ends just short of its yard line on the far side: at 6 texels a yard, for
            // z = 30, it fills rows 464 to 477 and the line starts at 479.
            PaintText(*texture, column(x) - TextWidth(number, scale) / 2, row(float(z)) - 7 * scale - line, number,
                      scale, white);
        }
    }
    texture->Apply();
    return texture;
}

}  // namespace content
