/*
 * Small components that turn a player's input or a scene's start into a change of shared state.
 * The title trigger and the scene event ask a loader for its change, the skip button edits the
 * match record, and the pause displays follow the button each frame.
 */
#include "game/scenes/scene_flow.h"

#include "engine/core/input.h"
#include "engine/xr/xr_device.h"
#include "game/core/game_manager.h"
#include "game/presentation/jumbotron.h"
#include "game/scenes/scene_loader.h"

namespace {

void Show(engine::Ref<engine::GameObject>& object, bool shown) {
    // Switches only on a real change, since the pause menus call this every frame.
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

}  // namespace

void TitleSkip::Update() {
    const auto side = rightHand ? engine::xr::Side::Right : engine::xr::Side::Left;
    const float trigger = engine::xr::XrDevice::Get().controller(side).indexTrigger;
    // Two thresholds keep a wavering finger from counting twice: after a press at 0.9, a dip to
    // 0.8 is still the same press.
    if (trigger > triggerDownOculus && !pressed_) {
        pressed_ = true;
        // A pull before the load is ready is used up; the trigger must drop below 0.7 and be
        // pulled again.
        if (SceneLoaderTitle::LoadPercentage() >= 1) SceneLoaderTitle::Activate();
    } else if (trigger < triggerUpOculus && pressed_) {
        pressed_ = false;
    }
}

void SkipButton::OnClick() {
    GameManager().timeLeft = 0;
    JumboTronGlobals().skip = true;
}

void LoadSceneEvent::LoadNextScene() { SceneLoader::Activate(); }

void PauseMenu::Start() { Show(ControlDisplay, false); }

void PauseMenu::Update() { Show(ControlDisplay, engine::Input::GetButton("Pause")); }

void PauseMenuField::Start() {
    Show(ControlDisplay, false);
    Show(PlayCam, false);
}

void PauseMenuField::Update() {
    const bool paused = engine::Input::GetButton("Pause");
    Show(ControlDisplay, paused);
    Show(PlayCam, paused);
}

void Persistent::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void NewGame::Start() { GameManager().NewGame(); }
