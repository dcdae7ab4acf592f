#pragma once
// Textures painted in code: the field's markings, jersey numbers, names on walls and panels.
#include <string>

#include "engine/render/texture.h"

namespace content {

// Paints `text` (digits, A-Z, space and a few signs; lower case shows as upper case) with a
// built-in 5×7 pixel font, each font pixel `scale` texels wide, the first glyph's top-left corner
// at (x, y). Returns the width painted.
int PaintText(engine::Texture& texture, int x, int y, const std::string& text, int scale, const engine::Color& color);
// The width `PaintText` would paint.
int TextWidth(const std::string& text, int scale);

// A square jersey-number patch: `number` in `ink` on `cloth`.
engine::TexturePtr NumberTexture(int number, const engine::Color& ink, const engine::Color& cloth);

// The whole playing surface from end line to end line (-10 to 110 yards) and sideline to sideline,
// `texelsPerYard` texels a yard: mowed stripes, yard lines every 5, numbers every 10, hash marks,
// and the end zones in the home team's colours with its name. Row 0 is the far (+z) end line.
engine::TexturePtr FieldTexture(const std::string& homeName, const engine::Color& homeColor,
                                const engine::Color& homeColor2, int texelsPerYard = 6);

}  // namespace content
