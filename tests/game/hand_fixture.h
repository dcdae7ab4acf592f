#pragma once
// Scenes with the player's two hands driven by the scripted VR runtime: a field with the ball, or a
// room with props. The hands follow the controllers' poses; a test moves them and pulls triggers
// through xr() and steps the real frame loop.
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/xr/xr_types.h"
#include "game/interaction/hand_steamvr.h"
#include "game/interaction/pickupable.h"
#include "tests/support/scene_fixture.h"

class HandSceneTest : public testing_support::SceneTest {
protected:
    static constexpr float TOUCH_RADIUS = 0.1f;
    static constexpr const char* FIELD = "Field_HandTest";
    static constexpr const char* ROOM = "HandTestRoom";

    // A hand at the origin of its controller's tracking space, with its touch sphere.
    static HandSteamVR& AddHand(bool right);
    // A grabbable box of 0.2 yards, resting in the air (no gravity) until thrown.
    static Pickupable& AddProp(const std::string& name, const engine::Vector3& at);
    // The match ball: tagged "Football", grabbable, no gravity until thrown.
    static Pickupable& AddBall(const engine::Vector3& at);

    // Registers and loads a scene of this name holding both hands, then whatever `extra` adds.
    void LoadHandScene(const std::string& name, const std::function<void()>& extra = {});

    engine::xr::ControllerState& controller(engine::xr::Side side) { return xr().input(side); }
    engine::xr::ControllerState& rightController() { return controller(engine::xr::Side::Right); }
    engine::xr::ControllerState& leftController() { return controller(engine::xr::Side::Left); }
    // Sets the trigger and runs one frame.
    void PullTrigger(engine::xr::Side side, float value);
    // Seconds of frames at the current frame time.
    void StepSeconds(float seconds);

    HandSteamVR* rightHand = nullptr;
    HandSteamVR* leftHand = nullptr;
};
