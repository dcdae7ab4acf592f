/*
 * Fills a stadium's stands with flat cards of painted spectators. BuildCrowd makes two materials
 * over complementary strips, the even columns in the primary colour and the odd ones in the
 * secondary, and lays each row with cards that carry the even strip. The odd material goes to the
 * randomizer, together with the card's and the strip's width in columns. Both materials also go to
 * dressing components that hold their colour category. The painting runs on fixed seeds, so a
 * strip comes out the same each time.
 */
#include "content/crowd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/renderer.h"
#include "game/core/game_manager.h"
#include "game/presentation/crowd.h"
#include "game/presentation/set_material_properties.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

constexpr int kColumnTexels = 32;
constexpr int kStripTexels = 64;
// A card comes to 7 * 0.6 = 4.2 yards wide. One column, 0.6 by 1.2 yards, has the proportions of
// its 32 by 64 texels, so these four numbers belong together.
constexpr float kColumnYards = 0.6f;
constexpr float kCardHeight = 1.2f;

// The painter's own generator, so building a scene never moves the game's random numbers.
struct Dice {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest, so the top 24 are used. They fit a
        // float exactly, and the result runs from 0 up to but not including 1.
        return float(state >> 8) / 16777216.0f;
    }
};

void FillDisc(engine::Texture& texture, int cx, int cy, int radius, const Color& color) {
    for (int y = -radius; y <= radius; ++y) {
        // Half the row's width, from the circle's equation: with radius 8 the middle row is 2 * 8
        // + 1 = 17 texels wide, the top and bottom rows a single texel.
        const int half = int(std::sqrt(float(radius * radius - y * y)));
        texture.FillRect(cx - half, cy + y, 2 * half + 1, 1, color);
    }
}

// One spectator in the column whose left edge is x: a shirt, a head, now and then raised arms.
void PaintSpectator(engine::Texture& texture, int x, Dice& dice) {
    // A spectator takes six draws in a fixed order, arms raised or not; adding or moving one
    // changes everybody painted after it.
    const float skinShade = 0.35f + 0.5f * dice.Next();
    const Color skin{skinShade, skinShade * 0.8f, skinShade * 0.65f, 1};
    const float hairShade = 0.1f + 0.3f * dice.Next();
    const Color hair{hairShade, hairShade * 0.8f, hairShade * 0.6f, 1};
    const float cloth = 0.8f + 0.2f * dice.Next();
    const Color shirt{cloth, cloth, cloth, 1};
    // The cast drops the fraction, so the shift is -4 to 3 and the shoulders lie between rows 26
    // and 33. Rows count downwards: raised hands, 24 rows higher, start at row 2 at the highest.
    const int shift = int(dice.Next() * 8) - 4;  // not everyone sits at the same height
    const int centre = x + kColumnTexels / 2 + int(dice.Next() * 6) - 3;
    const int shoulders = 30 + shift;
    texture.FillRect(centre - 11, shoulders, 22, kStripTexels - shoulders, shirt);
    if (dice.Next() < 0.35f) {  // arms up
        texture.FillRect(centre - 13, shoulders - 20, 4, 22, shirt);
        texture.FillRect(centre + 9, shoulders - 20, 4, 22, shirt);
        texture.FillRect(centre - 14, shoulders - 24, 5, 5, skin);
        texture.FillRect(centre + 9, shoulders - 24, 5, 5, skin);
    }
    // The head ends on the row just above the shoulders. The hair follows it because it covers the
    // disc's top rows.
    FillDisc(texture, centre, shoulders - 9, 8, skin);
    texture.FillRect(centre - 7, shoulders - 18, 15, 5, hair);
}

std::vector<Vector3> CardCorners() {
    const float half = kCrowdCardColumns * kColumnYards / 2;
    // Seen from the front (+z), the viewer's left is +x.
    return {{half, kCardHeight, 0}, {-half, kCardHeight, 0}, {half, 0, 0}, {-half, 0, 0}};
}

engine::MaterialPtr CrowdMaterial(const std::string& name, bool odd, ColorCategory category) {
    auto material = std::make_shared<engine::Material>(name);
    material->SetMainTexture(CrowdStripTexture(odd));
    material->SetColor(category == ColorCategory::Primary ? GameManager().primaryColor()
                                                          : GameManager().secondaryColor());
    return material;
}

}  // namespace

engine::TexturePtr CrowdStripTexture(bool odd) {
    auto texture =
        std::make_shared<engine::Texture>(odd ? "Crowd Strip B" : "Crowd Strip A", kCrowdStripColumns * kColumnTexels,
                                          kStripTexels);
    Dice dice{odd ? 7919u : 104729u};
    for (int column = odd ? 1 : 0; column < kCrowdStripColumns; column += 2) {
        PaintSpectator(*texture, column * kColumnTexels, dice);
    }
    texture->Apply();
    return texture;
}

engine::MeshPtr CrowdCardMesh() {
    static const engine::MeshPtr mesh = [] {
        auto card = std::make_shared<engine::Mesh>("Crowd Card");
        card->vertices = CardCorners();
        card->normals.assign(4, {0, 0, 1});
        card->uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        // Both triangles run counterclockwise seen from +z, in step with the normals; they rely on
        // the corner order of CardCorners.
        card->SetTriangles({2, 0, 3, 3, 0, 1});
        return card;
    }();
    return mesh;
}

int AddCrowdRow(engine::Transform& randomizer, const CrowdRow& row, const engine::MaterialPtr& material) {
    const Vector3 along = row.end - row.start;
    const float length = glm::length(along);
    const float step = kCrowdCardColumns * kColumnYards / 2;
    // Rounding down keeps the spacing at half a card or more: a 22-yard row gets int(22 / 2.1) =
    // 10 cards, 2.2 yards apart, the first centred 1.1 yards in. A row shorter than 2.1 yards,
    // even of no length, still gets one card at its middle.
    const int cards = std::max(1, int(length / step));
    const engine::Quaternion facing = engine::math::LookRotation(row.facing);
    for (int i = 0; i < cards; ++i) {
        // Every other card a little back, so overlapping cards never share a plane.
        const float depth = (i % 2 == 0 ? 0.2f : -0.2f);
        const Vector3 position = row.start + along * ((float(i) + 0.5f) / float(cards)) + row.facing * depth;
        engine::GameObject& card = *engine::GameObject::Create("Crowd Card", &randomizer);
        card.transform().SetPositionAndRotation(position, facing);
        card.AddComponent<engine::MeshFilter>().sharedMesh = CrowdCardMesh();
        auto& renderer = card.AddComponent<engine::MeshRenderer>();
        renderer.SetSharedMaterial(material);
        renderer.castShadows = false;
    }
    return cards;
}

engine::GameObject& BuildCrowd(engine::Transform* stadium, const std::vector<CrowdRow>& rows) {
    const engine::MaterialPtr cardMaterial = CrowdMaterial("Crowd", false, ColorCategory::Primary);
    const engine::MaterialPtr sibMaterial = CrowdMaterial("Crowd Sib", true, ColorCategory::Secondary);

    // The home side fills the stands: the player's colours at home, the opponent's away.
    engine::GameObject& dressing = *engine::GameObject::Create("Crowd Dressing", stadium);
    for (const auto& [material, category] :
         {std::pair{cardMaterial, ColorCategory::Primary}, std::pair{sibMaterial, ColorCategory::Secondary}}) {
        auto& dress = dressing.AddComponent<SetMaterialProperties>();
        dress.material = material;
        dress.color = category;
    }

    for (int i = 0; i < kCrowdSections; ++i) {
        engine::GameObject& section = *engine::GameObject::Create("Crowd Section " + std::to_string(i + 1), stadium);
        section.tag = "Crowd";
        section.AddComponent<CrowdCombiner>();
    }
    engine::GameObject& randomizerObject = *engine::GameObject::Create("Crowd Randomizer", stadium);
    auto& randomizer = randomizerObject.AddComponent<CrowdRandomizer>();
    randomizer.width = kCrowdCardColumns;
    randomizer.max = kCrowdStripColumns;
    randomizer.sibMaterial = sibMaterial;
    for (const CrowdRow& row : rows) AddCrowdRow(randomizerObject.transform(), row, cardMaterial);
    return randomizerObject;
}

}  // namespace content
