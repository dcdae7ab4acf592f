#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

// One textured quad of a line of text: corners in font pixels (x right, y down from the top of the
// first line) and their atlas coordinates.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// The text labels' font: printable ASCII baked from a TrueType file into a one-channel atlas.
// Without a font file it falls back to a built-in stroke font, drawn with solid quads, so text
// still shows (plainer) rather than not at all.
class Font {
public:
    static constexpr float kPixelHeight = 48.0f;  // one line, in font pixels

    // Reads `$GRIDIRON_FONT`, else the first Debian font that exists. False, with `problem`
    // naming what was tried, when none could be read or baked; the built-in font serves then.
    bool Load(std::string& problem);
    // The first of `paths` that reads and bakes; the built-in font when none does.
    bool LoadFrom(const std::vector<std::string>& paths, std::string& problem);
    bool builtIn() const { return builtIn_; }

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }  // coverage, one byte a texel

    // Quads of `text` (lines split at '\n'); characters outside printable ASCII show as '?'.
    std::vector<GlyphQuad> Layout(std::string_view text) const;
    // Width of the widest line, in font pixels.
    float Width(std::string_view text) const;

private:
    bool Bake(const std::vector<uint8_t>& ttf);
    void UseBuiltIn();

    struct Baked {
        uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance;
    };
    std::vector<Baked> glyphs_;  // ' ' .. '~'
    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    float ascent_ = 0.0f;
    bool builtIn_ = true;
};

}  // namespace engine::gl
