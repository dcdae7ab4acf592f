/*
 * Assembles the parts that scenes share: a view rig with head, camera and two gloved hands, a
 * scene loader, the run's services, and flat panels with text, buttons and a loading bar. The
 * builders create named objects, set their starting state and mostly hand them back, so a caller
 * can position or fill them further. Larger pieces are made from smaller ones: the rig calls the
 * hands, the hands call the gloves, and the bar and control display are a board with text on it.
 * Two components do work after building: one stretches the loading bar, the other keeps an object
 * at an offset from a target.
 */
#include "content/scene_kit.h"

#include <algorithm>

#include "content/meshes.h"
#include "content/stadium.h"
#include "engine/audio/audio_listener.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/xr/tracked_head.h"
#include "game/interaction/hand_steamvr.h"
#include "game/platform/achievement_manager.h"
#include "game/platform/platform_manager.h"
#include "game/scenes/scene_flow.h"
#include "game/scenes/scene_loader.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// Fills the loading bar from its left end as the load goes on.
class LoadingBarFill : public engine::Component {
public:
    engine::Ref<engine::GameObject> fill;
    engine::Ref<engine::TextLabel> label;
    // Must equal the width of the fill's mesh, because the shift that pins the left end is worked
    // out from it.
    float width = 1.0f;
    // Picks which of the two loaders is asked for its progress.
    bool title = true;

    void Update() override {
        const float progress =
            std::clamp(title ? SceneLoaderTitle::LoadPercentage() : SceneLoader::LoadPercentage(), 0.0f, 1.0f);
        if (fill) {
            // The floor of 0.001 keeps the scale from reaching zero before anything has loaded.
            fill->transform().SetLocalScale({std::max(progress, 0.001f), 1, 1});
            // Scaling shrinks the box about its centre, so the centre moves left by half of what
            // was lost. With width 2 and progress 0.25 the fill is 0.5 wide and centred at -0.75,
            // so it spans -1 to -0.5 and its left end stays at -1.
            fill->transform().SetLocalPosition({-width / 2 * (1 - progress), 0, -0.01f});
        }
        // The percentage is cut, not rounded: 0.999 reads 99%, and READY appears only at a full 1.
        if (label) label->text = progress >= 1 ? "READY" : "LOADING " + std::to_string(int(progress * 100)) + "%";
    }
};

}  // namespace

// Curl is in degrees: 0 leaves the fingers flat, and larger values bend them at the knuckles. The
// mesh parts hang under one glove object, so a whole glove is shown or hidden at once.
engine::GameObject& BuildGlove(engine::Transform& hand, const std::string& name, bool right, float curl,
                               const engine::MaterialPtr& material) {
    engine::GameObject& glove = *engine::GameObject::Create(name, &hand);
    engine::Transform* g = &glove.transform();
    AddMeshPart(g, "Palm", BoxMesh({0.085f, 0.028f, 0.09f}), material, {{0, 0, -0.01f}});
    for (int finger = 0; finger < 4; ++finger) {
        engine::GameObject& knuckle = *engine::GameObject::Create("Knuckle", g);
        knuckle.transform().SetLocalPosition({-0.03f + 0.02f * float(finger), 0, 0.035f});
        knuckle.transform().SetLocalRotation(engine::math::Euler(curl, 0, 0));
        const float length = finger == 1 || finger == 2 ? 0.075f : 0.062f;
        // Pushed forward by half its length, so the finger's near end sits on the knuckle and it
        // swings from there instead of spinning about its middle.
        AddMeshPart(&knuckle.transform(), "Finger", BoxMesh({0.017f, 0.02f, length}), material,
                    {{0, 0, length / 2}});
    }
    // Puts the thumb on the side facing the other hand: towards -x on the right hand, +x on the
    // left.
    const float inward = right ? -1.0f : 1.0f;
    // The thumb bends half as far as the fingers, so a curl of 65 turns it 32.5 degrees.
    AddMeshPart(g, "Thumb", BoxMesh({0.02f, 0.022f, 0.06f}), material,
                {{inward * 0.05f, -0.008f, 0.005f}, {curl * 0.5f, inward * -35.0f, 0}});
    return glove;
}

void BuildHands(engine::Transform& cameraRig) {
    const auto glove = SolidMaterial("Glove", {0.9f, 0.9f, 0.92f, 1});
    for (const bool right : {true, false}) {
        engine::GameObject& hand = *engine::GameObject::Create(right ? "Right Hand" : "Left Hand", &cameraRig);
        // Other builders find the hands by this tag, for instance to give them the quarterback's
        // voice, so the rig has to be built before they run.
        hand.tag = "Hand";
        hand.layer = layers::Hand;
        hand.transform().SetLocalPosition({right ? 0.25f : -0.25f, 1.3f, 0.25f});
        auto& touch = hand.AddComponent<engine::SphereCollider>();
        touch.SetIsTrigger(true);
        touch.SetRadius(0.15f);
        // The palm stays live when the touch sphere is off, so a hand inside the catch zone of a
        // pass in the air touches the ball.
        auto& palm = hand.AddComponent<engine::BoxCollider>();
        palm.SetIsTrigger(true);
        palm.SetSize({0.09f, 0.04f, 0.18f});
        auto& steam = hand.AddComponent<HandSteamVR>(right);
        engine::GameObject& neutral = BuildGlove(hand.transform(), "Neutral Hand", right, 0, glove);
        // Near something it can take, the glove closes round it.
        engine::GameObject& hover = BuildGlove(hand.transform(), "Hover Hand", right, 65, glove);
        // Both gloves exist from the start and only the neutral one shows; the hand component gets
        // both so that it can swap them.
        hover.SetActive(false);
        steam.neutralHand = &neutral;
        steam.hoverHand = &hover;
    }
}

// The offset is in the target's own space, so the object swings round as the target turns, and it
// takes on the full rotation, tilt included. Without a target it stays where it is.
void FollowInFront::LateUpdate() {
    if (!target) return;
    transform().SetPositionAndRotation(target->TransformPoint(offset), target->rotation());
}

void BuildRunServices() {
    engine::GameObject& platform = *engine::GameObject::Create("Platform");
    platform.AddComponent<PlatformManager>();
    platform.AddComponent<AchievementManager>();
}

// The head and the hands are siblings under the rig, so turning the head does not drag the hands
// along, while moving the rig carries them all. The camera sits on a child of the head and follows
// it. The position is relative to the parent.
ViewRig BuildViewRig(engine::Transform* parent, const Vector3& position, const Color& background) {
    ViewRig rig;
    rig.cameraRig = engine::GameObject::Create("CameraRig", parent);
    rig.cameraRig->transform().SetLocalPosition(position);
    rig.head = engine::GameObject::Create("Head", &rig.cameraRig->transform());
    rig.head->tag = "Head";
    rig.head->transform().SetLocalPosition({0, 1.85f, 0});
    rig.head->AddComponent<engine::xr::TrackedHead>();
    rig.eye = engine::GameObject::Create("Eye", &rig.head->transform());
    rig.eye->tag = "MainCamera";
    auto& camera = rig.eye->AddComponent<engine::Camera>();
    camera.fieldOfView = 70;
    camera.backgroundColor = background;
    // The player hears the scene from where he looks at it.
    rig.eye->AddComponent<engine::AudioListener>();
    BuildHands(rig.cameraRig->transform());
    return rig;
}

SceneLoader& AddSceneLoader(const LoaderSettings& settings) {
    engine::GameObject& object = *engine::GameObject::Create("Scene Loader");
    auto& loader = object.AddComponent<SceneLoader>();
    // The settings are copied in after the component has been added, so the loader's constructor
    // cannot rely on them.
    loader.scene = settings.scene;
    loader.autoActivate = settings.autoActivate;
    loader.autoActivateTime = settings.autoActivateTime;
    loader.preload = settings.preload;
    return loader;
}

// Hangs from the head, so it stays in view wherever the player looks. It starts hidden, and the
// caller switches it on through the returned object.
engine::GameObject& BuildControlDisplay(engine::Transform& head, const Vector3& at) {
    engine::GameObject& display = AddBoard(&head, "ControlDisplay", at, {0.95f, 0.6f}, {0.05f, 0.06f, 0.1f, 1});
    AddText(&display.transform(), "Controls Title", {0, 0.2f, -0.01f}, "CONTROLS", 6, {1, 0.85f, 0.3f, 1});
    AddText(&display.transform(), "Controls Text", {0, -0.06f, -0.01f},
            "Trigger (left button): snap, hold and throw; press buttons\n"
            "Grip (right button): grab\n"
            "Thumbstick flick (arrows): pick a play\n"
            "Left thumbstick (W A S D): run\n"
            "Menu, held (Escape): these controls",
            3.2f);
    display.SetActive(false);
    return display;
}

engine::TextLabel& AddText(engine::Transform* parent, const std::string& name, const Vector3& position,
                           const std::string& text, float fontSize, const Color& color) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    object.transform().SetLocalPosition(position);
    auto& label = object.AddComponent<engine::TextLabel>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    return label;
}

// The returned object carries the body and the collider; the visible cap is a child of the same
// size, so what is seen matches what can be touched.
engine::GameObject& AddButton(engine::Transform* parent, const std::string& name, const Vector3& position,
                              const Vector3& size, const Color& color) {
    engine::GameObject& button = *engine::GameObject::Create(name, parent);
    button.transform().SetLocalPosition(position);
    auto& body = button.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, the button stays where it was placed instead of falling or
    // being knocked away.
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    button.AddComponent<engine::BoxCollider>().SetSize(size);
    AddMeshPart(&button.transform(), "Cap", BoxMesh(size), SolidMaterial(name, color));
    return button;
}

// The board is 0.01 thick about its centre, so its front face lies at z -0.005. Text put on it at
// z -0.01 therefore stands just clear of the surface.
engine::GameObject& AddBoard(engine::Transform* parent, const std::string& name, const Vector3& position,
                             const engine::Vector2& size, const Color& color) {
    PartPose pose;
    pose.position = position;
    return AddMeshPart(parent, name, BoxMesh({size.x, size.y, 0.01f}), SolidMaterial(name, color), pose);
}

engine::GameObject& AddLoadingBar(engine::Transform* parent, const Vector3& position, float width, bool title) {
    engine::GameObject& bar = AddBoard(parent, "Loading Bar", position, {width, 0.06f}, {0.2f, 0.2f, 0.25f, 1});
    PartPose fillPose;
    // At this depth the back of the 0.01 thick fill meets the board's front face, so the fill
    // shows in front of the board.
    fillPose.position = {-width / 2, 0, -0.01f};
    engine::GameObject& fill = AddMeshPart(&bar.transform(), "Loading Bar Fill", BoxMesh({width, 0.05f, 0.01f}),
                                           SolidMaterial("Loading Bar Fill", {1, 0.75f, 0.2f, 1}), fillPose);
    auto& indicator = bar.AddComponent<LoadingBarFill>();
    indicator.fill = &fill;
    // The same width as the mesh above; if they differed, the fill's left end would drift as it
    // grew.
    indicator.width = width;
    indicator.title = title;
    indicator.label = &AddText(&bar.transform(), "Loading Text", {0, -0.14f, -0.01f}, "LOADING", 9);
    return bar;
}

}  // namespace content
