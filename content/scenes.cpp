#include "content/scenes.h"

#include "content/field_scene.h"

#include "game/platform/achievement_manager.h"
#include "game/platform/platform_manager.h"

namespace content {
namespace {

// The title scene: the platform bootstrap (it signs in, fetches the league's leaderboard and
// survives every later scene) and the camera rig the player looks through. Its loader and
// presentation arrive with the scene-flow work.
void BuildTitle() {
    engine::GameObject* platform = engine::GameObject::Create("Platform");
    platform->AddComponent<PlatformManager>();
    platform->AddComponent<AchievementManager>();

    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    rig->transform().SetPosition({0.0f, 1.7f, 0.0f});
    engine::GameObject* head = engine::GameObject::Create("Head", &rig->transform());
    head->tag = "MainCamera";
}

}  // namespace

void RegisterScenes(engine::SceneManager& scenes) {
    scenes.Register("Title", BuildTitle);
    RegisterFieldScenes(scenes);
    scenes.startScene = "Title";
}

}  // namespace content
