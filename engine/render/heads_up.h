#pragma once
// Lines a flat window shows over the world along its bottom edge (the score, the last play). The
// game writes them; a desktop runtime draws them, a headset shows none: there the game's panels
// in the world do that work.
#include <string>
#include <vector>

namespace engine {

std::vector<std::string>& HeadsUpLines();

}  // namespace engine
