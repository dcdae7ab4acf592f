/*
 * Reshapes a player's look for its league, first by scaling height and bulk and replacing skin or
 * pants colours, then by adding the small meshes that set the league apart. LeagueLook is the way
 * in and hands the changed look to AddLeagueMarks, so the marks are sized from the new
 * proportions. Both read the trim colour, which the caller must have set beforehand.
 */
#include "content/league_bodies.h"

#include <string>

#include "content/meshes.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// A mark placed from the helmet's centre; its shell is 0.17 round.
void Mark(PlayerLook& look, engine::MeshPtr mesh, const Color& color, const Vector3& at,
          const Vector3& euler = {0, 0, 0}, bool onChest = false) {
    look.marks.push_back({std::move(mesh), color, at, euler, onChest});
}

void AddLeagueMarks(PlayerLook& look, LeagueType league);

}  // namespace

// The look is taken by value, so the caller's own stays as it was. Height and bulk are multiplied,
// so a second pass compounds: a Bruiser's bulk of 1 becomes 1.15, then 1.3225, and its marks are
// added twice.
PlayerLook LeagueLook(PlayerLook look, LeagueType league) {
    switch (league) {
        case LeagueType::Dummy:  // crash-test dummies: yellow, stiff, a little short
            look.skin = {0.95f, 0.8f, 0.1f, 1};
            look.height *= 0.95f;
            break;
        case LeagueType::Bot:  // robots: steel, with an antenna and a visor
            look.skin = {0.62f, 0.66f, 0.72f, 1};
            break;
        case LeagueType::Bruiser:  // broad and heavy
            look.bulk *= 1.15f;
            break;
        case LeagueType::Amazon:  // tall and lean
            look.height *= 1.1f;
            look.bulk *= 0.85f;
            look.skin = {0.55f, 0.38f, 0.26f, 1};
            break;
        case LeagueType::Pro: break;
        case LeagueType::Bonus:  // golden
            look.skin = {0.95f, 0.75f, 0.25f, 1};
            look.height *= 0.9f;
            break;
        case LeagueType::National:
            look.bulk *= 1.12f;
            look.pants = look.trim;
            break;
        case LeagueType::American:
            look.height *= 1.03f;
            look.pants = {0.15f, 0.15f, 0.2f, 1};
            break;
    }
    // Only after the switch: the Bruiser's pad is 0.42 times the bulk, 0.483 wide for a starting
    // bulk of 1.
    AddLeagueMarks(look, league);
    return look;
}

namespace {

void AddLeagueMarks(PlayerLook& look, LeagueType league) {
    constexpr float top = 0.17f;  // the helmet's top above its centre
    switch (league) {
        case LeagueType::Dummy:
            // The black and yellow target dots of a crash-test dummy on both sides of the helmet.
            for (const float side : {-1.0f, 1.0f}) {
                Mark(look, CylinderMesh(0.07f, 0.01f), {0.05f, 0.05f, 0.05f, 1}, {side * 0.17f, top - 0.17f, 0},
                     {0, 0, 90});
            }
            break;
        case LeagueType::Bot:
            Mark(look, CylinderMesh(0.012f, 0.3f), {0.3f, 0.3f, 0.32f, 1}, {0, top + 0.12f, 0});
            // Centred 0.45 up and 0.05 high, the red tip starts at 0.425 and so overlaps the
            // antenna, whose upper end is at 0.44.
            Mark(look, BoxMesh({0.05f, 0.05f, 0.05f}), {1, 0.1f, 0.1f, 1}, {0, top + 0.28f, 0});
            Mark(look, BoxMesh({0.26f, 0.06f, 0.02f}), {0.1f, 0.9f, 1, 1}, {0, top - 0.17f, 0.2f});
            break;
        case LeagueType::Bruiser:
            Mark(look, BoxMesh({0.42f * look.bulk, 0.08f, 0.3f}), look.trim, {0, top - 0.36f, 0}, {0, 0, 0}, true);
            break;
        case LeagueType::Amazon:
            Mark(look, BoxMesh({0.06f, 0.3f, 0.06f}), {0.15f, 0.08f, 0.04f, 1}, {0, top - 0.3f, -0.2f});
            break;
        case LeagueType::Pro: break;
        case LeagueType::Bonus:
            Mark(look, CylinderMesh(0.13f, 0.1f, 8), {1, 0.82f, 0.1f, 1}, {0, top + 0.05f, 0});
            break;
        case LeagueType::National: Mark(look, BoxMesh({0.05f, 0.04f, 0.36f}), look.trim, {0, top + 0.01f, 0}); break;
        case LeagueType::American:
            for (const float side : {-1.0f, 1.0f}) {
                // The turn of 45 degrees about x stands the square on its corner. At 0.18 out and
                // 0.01 thick it begins at 0.175, just clear of the 0.17 shell.
                Mark(look, BoxMesh({0.01f, 0.09f, 0.09f}), {1, 1, 1, 1}, {side * 0.18f, top - 0.15f, 0}, {45, 0, 0});
            }
            break;
    }
}

}  // namespace
}  // namespace content
