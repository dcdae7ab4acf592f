#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace content {

// One row of the game's scene table: the name requests use and how the scene is built.
struct SceneEntry {
    std::string name;
    engine::SceneBuilder build;
};

// Every scene of the game: the title, the locker room, the two loading screens and every field.
std::vector<SceneEntry> SceneTable();

// Registers every scene of the table with the engine's scene manager (each begins by building
// the services that outlive it) and sets the start scene, the title.
void RegisterScenes(engine::SceneManager& scenes);

}  // namespace content
