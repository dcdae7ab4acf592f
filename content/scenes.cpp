#include "content/scenes.h"

namespace content {
namespace {

// The title scene: the camera rig the player looks through. Its loader and presentation arrive
// with the scene-flow work.
void BuildTitle() {
    engine::GameObject* rig = engine::GameObject::Create("CameraRig");
    rig->transform().SetPosition({0.0f, 1.7f, 0.0f});
    engine::GameObject* head = engine::GameObject::Create("Head", &rig->transform());
    head->tag = "MainCamera";
}

}  // namespace

void RegisterScenes(engine::SceneManager& scenes) {
    scenes.Register("Title", BuildTitle);
    scenes.startScene = "Title";
}

}  // namespace content
