#include "game/core/scene_requests.h"

#include "engine/core/engine.h"
#include "game/core/records.h"

SceneRequestLinks& SceneRequests() { return Record<SceneRequestLinks>(); }

void ActivateScene(const char* sceneName) {
    if (const auto activate = SceneRequests().activateScene) {
        activate(sceneName);
        return;
    }
    // An unknown name is logged by the scene manager and the current scene keeps running.
    engine::Engine::Get().scenes().LoadScene(sceneName);
}
