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

constexpr Vector3 BUTTON_SIZE{0.16f, 0.045f, 0.03f};

// In the order of the drills.
constexpr std::array<Color, DRILL_COUNT> kColors{{
    {0.1f, 0.5f, 0.2f, 1},
    {0.15f, 0.3f, 0.7f, 1},
    {0.7f, 0.5f, 0.1f, 1},
    {0.6f, 0.15f, 0.15f, 1},
    {0.45f, 0.2f, 0.55f, 1},
}};

DrillButton& AddDrillComponent(engine::GameObject& object, Drill drill) {
    switch (drill) {
        case Drill::Practice: return object.AddComponent<PracticeMode>();
        case Drill::QBChallenge: return object.AddComponent<QBChallengeMode>();
        case Drill::FieldGoalChallenge: return object.AddComponent<QBFGMode>();
        case Drill::ReceiverChallenge: return object.AddComponent<ReceiverChallengeMode>();
        case Drill::PlayTest: break;
    }
    return object.AddComponent<PlayTestMode>();
}

}  // namespace

void BuildDrillButton(engine::Transform* place, Drill drill) {
    engine::GameObject& button = *engine::GameObject::Create("Drill Button", place);
    // It stands out of the board by half its depth, just below the sign that names it.
    button.transform().SetLocalPosition({0, -0.01f, -BUTTON_SIZE.z / 2});
    // A kinematic body: the hand's touch meets it whether the hand has a body of its own or not.
    auto& body = button.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    button.AddComponent<engine::BoxCollider>().SetSize(BUTTON_SIZE);
    const Color color = kColors.at(static_cast<std::size_t>(drill));
    AddMeshPart(&button.transform(), "Cap", BoxMesh(BUTTON_SIZE), SolidMaterial(std::string("Drill Button ") + DrillName(drill), color));
    AddDrillComponent(button, drill).highlight = &button.transform();
}

void BuildArcadeFreePlaySign(engine::Transform* place) {
    engine::GameObject& sign = *engine::GameObject::Create("Arcade Free Play", place);
    sign.AddComponent<ArcadeToggle>();
    auto& label = sign.AddComponent<engine::TextLabel>();
    label.text = "INSERT COIN - FREE PLAY";
    label.fontSize = 2.2f;
    label.color = {0.9f, 0.2f, 0.2f, 1};
}

}  // namespace content
