/*
 * Turns text into positioned quads for the renderer, from one of two glyph sources. Loading tries
 * font files in order and bakes the first usable one into an atlas; when none works, a one-texel
 * solid atlas and stroke glyphs take over. Layout and Width both branch on that choice, and both
 * pass characters through the same filter, so measured and drawn text agree.
 */
#include "engine/render/gl/font.h"

// Header-only with static helpers this file does not all use.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop
#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace engine::gl {
namespace {

// The baked range is codes 32 to 126, and a glyph's index is its code minus 32: 'A' (65) is entry
// 33.
constexpr int kFirst = 32, kCount = 95;
// stb_easy_font's strokes are about 12 pixels a line.
constexpr float kBuiltInScale = Font::kPixelHeight / 12.0f;

const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
};

// An empty file counts as a failure, so Bake gets at least one byte.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !bytes.empty();
}

// Keeps the glyph index within the table. Bytes outside ASCII fail the test whether char is signed
// or not, so a multi-byte UTF-8 character shows as one '?' per byte.
char Printable(char c) { return (c >= kFirst && c < kFirst + kCount) ? c : '?'; }

}  // namespace

// The path from the environment only goes first in the list: if it cannot be used, the built-in
// paths are still tried.
bool Font::Load(std::string& problem) {
    std::vector<std::string> candidates;
    if (const char* chosen = std::getenv("GRIDIRON_FONT"); chosen && *chosen) candidates.emplace_back(chosen);
    for (const char* path : kFontPaths) candidates.emplace_back(path);
    return LoadFrom(candidates, problem);
}

bool Font::LoadFrom(const std::vector<std::string>& candidates, std::string& problem) {
    std::string tried;
    for (const std::string& path : candidates) {
        std::vector<uint8_t> ttf;
        if (ReadFile(path, ttf) && Bake(ttf)) return true;
        tried += (tried.empty() ? "" : ", ") + path;
    }
    problem = "no usable font (tried " + tried + "); text labels use the built-in font";
    UseBuiltIn();
    return false;
}

// Members are written only after the font has parsed and its glyphs have fitted the atlas, so a
// rejected candidate leaves the font as it was.
bool Font::Bake(const std::vector<uint8_t>& ttf) {
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return false;
    constexpr int kSize = 512;
    std::vector<uint8_t> atlas(size_t(kSize) * kSize);
    std::vector<stbtt_bakedchar> baked(kCount);
    // Texel (0, 0) stays empty for the glyphs; the baker leaves a one-texel border.
    if (stbtt_BakeFontBitmap(ttf.data(), 0, kPixelHeight, atlas.data(), kSize, kSize, kFirst, kCount, baked.data()) <=
        0)
        return false;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The file gives the ascent in its own design units; scaled, it is the distance from the top
    // of a line down to the baseline.
    ascent_ = float(ascent) * stbtt_ScaleForPixelHeight(&info, kPixelHeight);
    glyphs_.clear();
    for (const stbtt_bakedchar& b : baked) glyphs_.push_back({b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance});
    atlas_ = std::move(atlas);
    atlasWidth_ = atlasHeight_ = kSize;
    builtIn_ = false;
    return true;
}

void Font::UseBuiltIn() {
    builtIn_ = true;
    glyphs_.clear();
    atlas_.assign(1, 255);  // solid: the built-in glyphs are filled quads
    atlasWidth_ = atlasHeight_ = 1;
}

std::vector<GlyphQuad> Font::Layout(std::string_view text) const {
    std::vector<GlyphQuad> quads;
    if (builtIn_) {
        // stb_easy_font writes four vertices of 16 bytes per quad, x and y first.
        std::string line;
        float top = 0.0f;
        auto emit = [&] {
            // The extra 64 bytes keep the buffer non-empty for an empty line.
            std::vector<char> buffer(line.size() * 270 + 64);
            unsigned char noColor[4] = {255, 255, 255, 255};
            const int count = stb_easy_font_print(0, 0, line.data(), noColor, buffer.data(), int(buffer.size()));
            for (int q = 0; q < count; ++q) {
                const float* v0 = reinterpret_cast<const float*>(buffer.data() + q * 64);
                // The third vertex, 32 bytes on, is the corner opposite the first, so the two give
                // the whole rectangle.
                const float* v2 = reinterpret_cast<const float*>(buffer.data() + q * 64 + 32);
                quads.push_back({v0[0] * kBuiltInScale, top + v0[1] * kBuiltInScale, v2[0] * kBuiltInScale,
                                 top + v2[1] * kBuiltInScale, 0, 0, 1, 1});
            }
            top += kPixelHeight;
            line.clear();
        };
        for (char c : text) {
            if (c == '\n') {
                emit();
            } else {
                line += Printable(c);
            }
        }
        // The last line has no '\n' behind it, so it is written out here.
        emit();
        return quads;
    }
    float x = 0.0f, baseline = ascent_;
    const float iw = 1.0f / float(atlasWidth_), ih = 1.0f / float(atlasHeight_);
    for (char c : text) {
        if (c == '\n') {
            x = 0.0f;
            baseline += kPixelHeight;
            continue;
        }
        const Baked& g = glyphs_[size_t(Printable(c) - kFirst)];
        const float x0 = x + g.xoff, y0 = baseline + g.yoff;
        // A glyph without ink, such as the space, yields no quad but still moves the pen.
        if (g.x1 > g.x0)
            quads.push_back(
                {x0, y0, x0 + float(g.x1 - g.x0), y0 + float(g.y1 - g.y0), g.x0 * iw, g.y0 * ih, g.x1 * iw, g.y1 * ih});
        x += g.xadvance;
    }
    return quads;
}

// Measures pen advance rather than ink. Baked glyphs add up as they come, so advances of 20 and 30
// give 50; the built-in font is measured a whole line at a time in endLine.
float Font::Width(std::string_view text) const {
    float widest = 0.0f, x = 0.0f;
    std::string line;
    auto endLine = [&] {
        if (builtIn_) x = float(stb_easy_font_width(line.data())) * kBuiltInScale;
        widest = std::max(widest, x);
        x = 0.0f;
        line.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            endLine();
            continue;
        }
        line += Printable(c);
        if (!builtIn_) x += glyphs_[size_t(Printable(c) - kFirst)].xadvance;
    }
    endLine();
    return widest;
}

}  // namespace engine::gl
