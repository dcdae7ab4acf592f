/*
 * Paints team logos texel by texel from the team's name and two colours, and hands them out as
 * textures, sprites and materials. Sprite builders and materials both go through LogoTexture,
 * whose static map paints a logo on first request and shares it from then on. A team's colours or
 * name changed after that do not reach a logo already painted.
 */
#include "content/logos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>

#include "content/meshes.h"
#include "content/textures.h"
#include "game/lockerroom/team_display.h"
#include "game/modes/conference.h"

namespace content {
namespace {

constexpr int SIZE = 64;

// The bytes a texture keeps for `color`.
std::array<std::uint8_t, 4> TexelOf(const engine::Color& color) {
    engine::Texture one("", 1, 1);
    one.SetPixel(0, 0, color);
    return {one.pixels()[0], one.pixels()[1], one.pixels()[2], one.pixels()[3]};
}

// Throws if `team` is outside the conference's list, because of at(). Texels outside the roundel
// or shield are not written here.
engine::TexturePtr PaintLogo(int team, bool main) {
    const Team& t = Conference().teams.at(static_cast<size_t>(team));
    const engine::Color face = main ? t.color : t.color2;
    const engine::Color edge = main ? t.color2 : t.color;
    auto texture = std::make_shared<engine::Texture>("Logo " + std::to_string(team) + (main ? "" : "a"), SIZE, SIZE);
    // The two colours as the texture keeps them, converted once rather than at every texel.
    const auto faceBytes = TexelOf(face), edgeBytes = TexelOf(edge);
    auto put = [&](int x, int y, const std::array<std::uint8_t, 4>& texel) {
        std::copy(texel.begin(), texel.end(), texture->pixels().begin() + std::ptrdiff_t((y * SIZE + x) * 4));
    };
    // The centre falls between texels: 31.5 for 64, so both halves mirror exactly.
    const float c = (SIZE - 1) / 2.0f;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const float dx = static_cast<float>(x) - c, dy = static_cast<float>(y) - c;
            if (main) {
                const float r = std::hypot(dx, dy);
                // Face out to radius 26.5, then a rim five texels wide out to 31.5.
                if (r <= c - 5) put(x, y, faceBytes);
                else if (r <= c) put(x, y, edgeBytes);
            } else {
                // A shield: square on top, tapering to a point below, with a diagonal stripe.
                const float halfWidth = y < SIZE / 2 ? c : c * (1 - (static_cast<float>(y) - c) / c);
                // The half-width shrinks by one texel a row in the lower half: 31 at y = 32, 1 at
                // y = 62 (two texels), 0 at y = 63, which stays empty.
                if (std::fabs(dx) > halfWidth) continue;
                const bool stripe = std::fabs(dx + dy) < 6;
                put(x, y, std::fabs(dx) > halfWidth - 4 || stripe ? edgeBytes : faceBytes);
            }
        }
    }
    const std::string initial(1, t.name.empty() ? '?' : t.name[0]);
    const int scale = 5;
    PaintText(*texture, (SIZE - TextWidth(initial, scale)) / 2, (SIZE - 7 * scale) / 2, initial, scale, edge);
    texture->Apply();
    return texture;
}

}  // namespace

engine::TexturePtr LogoTexture(int team, bool main) {
    static std::map<std::pair<int, bool>, engine::TexturePtr> painted;
    // operator[] inserts a null entry for a new key, which the next line fills.
    engine::TexturePtr& texture = painted[{team, main}];
    if (!texture) texture = PaintLogo(team, main);
    return texture;
}

void RegisterLogoSprites() {
    for (int team = 0; team < ConferenceRecord::TEAM_COUNT; ++team) {
        for (const bool main : {true, false}) {
            const std::string name = std::string(UpdateLogo::LOGOS) + "/" + std::to_string(team) + (main ? "" : "a");
            // Only the recipe is stored; the conference is read and the logo painted when the
            // builder runs.
            SpriteResources().builders[name] = [team, main] {
                auto sprite = std::make_shared<engine::Sprite>();
                sprite->name = std::to_string(team) + (main ? "" : "a");
                sprite->texture = LogoTexture(team, main);
                sprite->pixelsPerUnit = SIZE / 0.12f;
                return engine::SpritePtr(sprite);
            };
        }
    }
}

std::vector<engine::MaterialPtr> LogoMaterials(bool main) {
    std::vector<engine::MaterialPtr> materials;
    for (int team = 0; team < ConferenceRecord::TEAM_COUNT; ++team) {
        // SolidMaterial shares by name, so the two prefixes keep a team's main and alternate
        // materials apart.
        auto material = SolidMaterial(std::string(main ? "Logo " : "Hat Logo ") + std::to_string(team), {1, 1, 1, 1});
        material->SetMainTexture(LogoTexture(team, main));
        materials.push_back(material);
    }
    return materials;
}

}  // namespace content
