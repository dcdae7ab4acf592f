#include "content/drill_buttons.h"

#include <array>
#include <cstddef>
#include <string>

#include "content/meshes.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/text_label.h"
#include "game/lockerroom/drill_buttons.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

constexpr Vector3 BUTTON_SIZE{0.26f, 0.14f, 0.08f};
constexpr float BUTTON_SPACING = 0.29f;
// Text a twentieth of a yard high reads from where the player stands, an arm's length away.
constexpr float CAPTION_SIZE = 3.2f;

struct ButtonLook {
    const char* name;
    const char* caption;
    Color color;
};

// In the order of the drills.
const std::array<ButtonLook, DRILL_COUNT> kButtons{{
    {"Practice Button", "PRACTICE", {0.1f, 0.45f, 0.2f, 1}},
    {"QB Challenge Button", "QB\nCHALLENGE", {0.15f, 0.3f, 0.65f, 1}},
    {"Field Goal Challenge Button", "FIELD GOAL\nCHALLENGE", {0.6f, 0.45f, 0.1f, 1}},
    {"Receiver Challenge Button", "RECEIVER\nCHALLENGE", {0.55f, 0.15f, 0.15f, 1}},
    {"Play Test Button", "PLAY\nTEST", {0.4f, 0.2f, 0.5f, 1}},
}};

const ButtonLook& LookOf(Drill drill) { return kButtons.at(static_cast<std::size_t>(drill)); }

engine::TextLabel& AddCaption(engine::Transform* parent, const std::string& name, const Vector3& at,
                              const std::string& text, float size, const Color& color) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    object.transform().SetLocalPosition(at);
    auto& label = object.AddComponent<engine::TextLabel>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    return label;
}

DrillButton& AddDrillButton(engine::GameObject& object, Drill drill) {
    switch (drill) {
        case Drill::Practice: return object.AddComponent<PracticeMode>();
        case Drill::QBChallenge: return object.AddComponent<QBChallengeMode>();
        case Drill::FieldGoalChallenge: return object.AddComponent<QBFGMode>();
        case Drill::ReceiverChallenge: return object.AddComponent<ReceiverChallengeMode>();
        case Drill::PlayTest: break;
    }
    return object.AddComponent<PlayTestMode>();
}

// One push button: a coloured cap the hand's touch finds (a kinematic body, so a hand with or
// without a body of its own meets it), glowing while touched, its caption on its face.
void AddButton(engine::Transform* console, Drill drill, float x) {
    const ButtonLook& look = LookOf(drill);
    engine::GameObject& button = *engine::GameObject::Create(look.name, console);
    button.transform().SetLocalPosition({x, 0, -0.06f});
    auto& body = button.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    button.AddComponent<engine::BoxCollider>().SetSize(BUTTON_SIZE);
    AddMeshPart(&button.transform(), "Cap", BoxMesh(BUTTON_SIZE), SolidMaterial(look.name, look.color));
    AddCaption(&button.transform(), "Caption", {0, 0, -BUTTON_SIZE.z / 2 - 0.005f}, look.caption, CAPTION_SIZE,
               {1, 1, 1, 1});
    AddDrillButton(button, drill).highlight = &button.transform();
}

}  // namespace

const char* DrillButtonName(Drill drill) { return LookOf(drill).name; }

engine::GameObject& BuildDrillButtons(engine::Transform* parent) {
    engine::GameObject& console = *engine::GameObject::Create("Drill Buttons", parent);
    engine::Transform* c = &console.transform();
    AddMeshPart(c, "Console", BoxMesh({DRILL_CONSOLE_WIDTH, DRILL_CONSOLE_HEIGHT, 0.05f}),
                SolidMaterial("Drill Console", {0.16f, 0.17f, 0.2f, 1}));
    AddCaption(c, "Title", {0, 0.17f, -0.03f}, "DRILLS", 6, {0.95f, 0.8f, 0.2f, 1});
    for (int i = 0; i < DRILL_COUNT; ++i)
        AddButton(c, static_cast<Drill>(i), (static_cast<float>(i) - (DRILL_COUNT - 1) / 2.0f) * BUTTON_SPACING);

    // What an arcade build shows on the console; this one switches it off as it starts.
    engine::GameObject& sign = *engine::GameObject::Create("Arcade Free Play", c);
    sign.AddComponent<ArcadeToggle>();
    AddCaption(&sign.transform(), "Caption", {0, -0.17f, -0.03f}, "INSERT COIN - FREE PLAY", 3,
               {0.9f, 0.2f, 0.2f, 1});
    return console;
}

}  // namespace content
