#pragma once
// Scene changes the game asks for (the ball's end of play, the big screen's end of a match). A
// runner that plays matches on its own, the sim, takes them over to see where a match went;
// unset, the engine's scene manager loads the name.

struct SceneRequestLinks {
    void (*activateScene)(const char* sceneName) = nullptr;
};
SceneRequestLinks& SceneRequests();

void ActivateScene(const char* sceneName);
