#pragma once
// The spectators of a field: crowd cards on the stand rows under a randomizer, four merging stand
// sections, and the two crowd materials dressed in the home side's colours.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace content {

inline constexpr int kCrowdSections = 4;
inline constexpr int kCrowdStripColumns = 24;  // spectators across a strip
inline constexpr int kCrowdCardColumns = 7;    // spectators a card shows

// One row of seats to fill: from `start` to `end` along the row, at the seat height of `start`,
// the cards facing `facing` (towards the field).
struct CrowdRow {
    engine::Vector3 start, end;
    engine::Vector3 facing;
};

// A strip of spectators, kCrowdStripColumns wide: `odd` paints the odd columns and leaves the even
// ones clear, else the reverse, so a card and its added twin at the same spot show different people
// side by side. Shirts are white for the material colour to dress.
engine::TexturePtr CrowdStripTexture(bool odd);
// The flat four-vertex card, standing on its bottom edge and facing +z, vertices top left, top
// right, bottom left, bottom right as seen from the front.
engine::MeshPtr CrowdCardMesh();

// The crowd of a stadium: a "Crowd Randomizer" holding a card every half card-width along each
// row (alternately a little forward and back), kCrowdSections sections tagged "Crowd" with their
// combiners, and the two materials dressed by SetMaterialProperties. Returns the randomizer.
engine::GameObject& BuildCrowd(engine::Transform* stadium, const std::vector<CrowdRow>& rows);

// The cards of one row under `randomizer` (used by BuildCrowd and by the crowd benchmark).
int AddCrowdRow(engine::Transform& randomizer, const CrowdRow& row, const engine::MaterialPtr& material);

}  // namespace content
