#pragma once
// Lines a flat window shows over the world along its bottom edge (the score, the last play). The
// game writes them; a desktop runtime draws them, a headset shows none: there the game's panels
// in the world do that work.
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {

std::vector<std::string>& HeadsUpLines();

// A small drawing shown beside the lines: rows top first, `columns` cells to a row, each cell a
// colour (alpha 0 leaves it empty). Nothing when it has no cells.
struct HeadsUpPicture {
    int columns = 0;
    std::vector<Color> cells;
};
HeadsUpPicture& HeadsUpDrawing();

}  // namespace engine
