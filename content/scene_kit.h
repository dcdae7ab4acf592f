#pragma once
// Pieces every scene of the game is built from: what survives the run, the player's view and
// hands, the scene's loader, the pause display and text on panels.
#include <string>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/text_label.h"

class SceneLoader;
class SceneLoaderTitle;

namespace content {

// The services that outlive every scene (the store's platform bootstrap and the achievement pull).
// Built at the start of every scene; the copy a later scene builds removes itself.
void BuildRunServices();

// The headset's tracking space at `position` facing +z: the head (tagged "Head") with the eye
// camera (tagged "MainCamera") and the listener, and both hands.
struct ViewRig {
    engine::GameObject* cameraRig = nullptr;
    engine::GameObject* head = nullptr;
    engine::GameObject* eye = nullptr;
};
ViewRig BuildViewRig(engine::Transform* parent, const engine::Vector3& position, const engine::Color& background);

// Both hands under the tracking space `cameraRig`, each following its controller.
void BuildHands(engine::Transform& cameraRig);

struct LoaderSettings {
    std::string scene;
    bool autoActivate = false;
    float autoActivateTime = 0.0f;
    bool preload = false;
};
SceneLoader& AddSceneLoader(const LoaderSettings& settings);

// The controls as the pause button shows them, at `at` in front of the head; hidden until paused.
engine::GameObject& BuildControlDisplay(engine::Transform& head, const engine::Vector3& at = {0, -0.05f, 1.2f});

// A glove under `hand`: palm, four fingers bent `curl` degrees at the knuckles (0 open, about 70
// closed round a ball) and the thumb on the side towards the body. Its back faces up and its
// fingers point forward (+z).
engine::GameObject& BuildGlove(engine::Transform& hand, const std::string& name, bool right, float curl,
                               const engine::MaterialPtr& material);

// Keeps its object at `offset` in front of `target` (a head), turned as the target is.
class FollowInFront : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    engine::Vector3 offset{0, 0, 1};

    void LateUpdate() override;
};

// A line or block of text facing the player (who looks along +z).
engine::TextLabel& AddText(engine::Transform* parent, const std::string& name, const engine::Vector3& position,
                           const std::string& text, float fontSize, const engine::Color& color = {1, 1, 1, 1});
// A kinematic box the hand's touch meets, with a cap of `color`, at `position` under `parent`.
engine::GameObject& AddButton(engine::Transform* parent, const std::string& name, const engine::Vector3& position,
                              const engine::Vector3& size, const engine::Color& color);
// A flat board facing the player, centred at `position`.
engine::GameObject& AddBoard(engine::Transform* parent, const std::string& name, const engine::Vector3& position,
                             const engine::Vector2& size, const engine::Color& color);

// A bar that fills with the progress of the title's (title) or the scene's background load.
engine::GameObject& AddLoadingBar(engine::Transform* parent, const engine::Vector3& position, float width,
                                  bool title);

}  // namespace content
