#pragma once
#include "engine/core/engine.h"

namespace content {

// Registers every scene of the game with the engine's scene manager and sets the start scene.
void RegisterScenes(engine::SceneManager& scenes);

}  // namespace content
