/*
 * Builds hands and props as sets of components on fresh game objects, and wraps scene loading,
 * trigger pulls and timed stepping for the tests. LoadHandScene registers a builder that fills the
 * two hand pointers before it runs `extra`, then loads that scene. The pointers are null until the
 * builder has run, and a later load replaces them.
 */
#include "tests/game/hand_fixture.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/collider.h"

HandSteamVR& HandSceneTest::AddHand(bool right) {
    auto* object = engine::GameObject::Create(right ? "RightHand" : "LeftHand");
    auto& body = object->AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    auto& sphere = object->AddComponent<engine::SphereCollider>();
    sphere.SetRadius(TOUCH_RADIUS);
    sphere.SetIsTrigger(true);
    return object->AddComponent<HandSteamVR>(right);
}

Pickupable& HandSceneTest::AddProp(const std::string& name, const engine::Vector3& at) {
    auto* object = engine::GameObject::Create(name);
    object->transform().SetPosition(at);
    auto& body = object->AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    object->AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
    return object->AddComponent<Pickupable>();
}

Pickupable& HandSceneTest::AddBall(const engine::Vector3& at) {
    Pickupable& ball = AddProp("Football", at);
    ball.gameObject().tag = "Football";
    ball.resets = false;
    return ball;
}

void HandSceneTest::LoadHandScene(const std::string& name, const std::function<void()>& extra) {
    RegisterScene(name, [this, extra] {
        rightHand = &AddHand(true);
        leftHand = &AddHand(false);
        if (extra) extra();
    });
    LoadScene(name);
}

void HandSceneTest::PullTrigger(engine::xr::Side side, float value) {
    controller(side).indexTrigger = value;
    Step();
}

void HandSceneTest::StepSeconds(float seconds) {
    // Rounds to the nearest whole frame: at 72 frames a second 0.3 s is 21.6 frames, so 22 run.
    // The stepped time can miss the request by half a frame.
    const int frames = static_cast<int>(std::lround(seconds / engine::Time::unscaledDeltaTime));
    Step(frames);
}
