#include "content/sideline.h"

#include <cmath>
#include <numbers>
#include <string>

#include "content/crowd_sounds.h"
#include "content/meshes.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/presentation/reactions.h"
#include "game/presentation/team_colors.h"
#include "game/scenes/scene_loader.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

constexpr const char* kReactions[] = {"itsgood", "fight", "jump", "tried", "lookaround", "hit", "happy"};

struct Figure {
    engine::GameObject* root;
    engine::Transform* model;
};

// A person of simple solids: a body in `cloth`, arms, a head in `skin`; one renderer, two slots.
Figure AddFigure(const std::string& name, const Vector3& at, float facingYaw, const Color& cloth, const Color& skin,
                 float height = 1.9f) {
    engine::GameObject& root = *engine::GameObject::Create(name);
    root.transform().SetPosition(at);
    root.transform().SetEulerAngles({0, facingYaw, 0});
    const float h = height;
    const engine::MeshPtr mesh = AssembleMesh("figure " + std::to_string(h),
                                              {{BoxMesh({0.5f, h * 0.45f, 0.3f}), 0, {{0, h * 0.55f, 0}}},
                                               {BoxMesh({0.4f, h * 0.33f, 0.25f}), 0, {{0, h * 0.17f, 0}}},
                                               {BoxMesh({0.12f, h * 0.4f, 0.12f}), 0, {{-0.32f, h * 0.58f, 0}}},
                                               {BoxMesh({0.12f, h * 0.4f, 0.12f}), 0, {{0.32f, h * 0.58f, 0}}},
                                               {SphereMesh(0.15f), 1, {{0, h * 0.87f, 0}}}},
                                              2);
    engine::GameObject& model = AddAssembly(&root.transform(), "Model", mesh,
                                            {SolidMaterial(name + " Cloth", cloth), SolidMaterial("Skin", skin)});
    auto& animator = root.AddComponent<engine::Animator>();
    animator.SetController(ReactionController());
    root.AddComponent<ReactionMotion>().model = &model.transform();
    return {&root, &model.transform()};
}

template <class Reaction>
void AddRow(const char* name, int count, const Vector3& first, const Vector3& step, float yaw, const Color& cloth) {
    for (int i = 0; i < count; ++i) {
        const Color skin{0.45f + 0.08f * float(i % 4), 0.32f + 0.05f * float(i % 4), 0.22f + 0.04f * float(i % 4), 1};
        Figure figure = AddFigure(std::string(name) + " " + std::to_string(i + 1), first + step * float(i), yaw, cloth, skin);
        figure.root->AddComponent<Reaction>();
    }
}

void BuildMascot(const Color& home) {
    Figure mascot = AddFigure("Mascot", {-29, 0, 104}, 90, home, {0.9f, 0.9f, 0.9f, 1}, 2.2f);
    mascot.root->AddComponent<Mascot>();
    auto& body = mascot.root->AddComponent<engine::CapsuleCollider>();
    body.SetRadius(0.45f);
    body.SetHeight(2.2f);
    body.SetCenter({0, 1.1f, 0});
    auto& heads = mascot.root->AddComponent<MascotHead>();
    heads.offense = false;  // the home side's mascot stands for the team on defence here
    const auto& teams = Conference().teams;
    for (std::size_t i = 0; i < teams.size(); ++i) {
        engine::GameObject& head = AddMeshPart(mascot.model, "Head " + teams[i].name, SphereMesh(0.45f),
                                               SolidMaterial("Mascot " + teams[i].name, teams[i].color),
                                               {{0, 2.35f, 0}});
        head.SetActive(false);
        heads.heads.push_back(&head);
    }
}

void BuildCoach(const Color& team) {
    Figure coach = AddFigure("Coach", {-28.5f, 0, 45}, 90, {0.15f, 0.15f, 0.2f, 1}, {0.75f, 0.55f, 0.42f, 1});
    coach.root->AddComponent<Coach>();
    AddMeshPart(coach.model, "Cap", CylinderMesh(0.17f, 0.08f), SolidMaterial("Coach Cap", team), {{0, 1.78f, 0}});
    auto& body = coach.root->AddComponent<engine::CapsuleCollider>();
    body.SetRadius(0.35f);
    body.SetHeight(1.9f);
    body.SetCenter({0, 0.95f, 0});
    engine::GameObject& voice = *engine::GameObject::Create("Mustache", &coach.root->transform());
    voice.transform().SetLocalPosition({0, 1.7f, 0});
    auto& source = voice.AddComponent<engine::AudioSource>();
    source.outputAudioMixerGroup = GameVolumeGroup();
    source.spatialBlend = 1;
    source.minDistance = 5;
    auto& hit = coach.root->AddComponent<CoachHit>();
    hit.mustacheSource = &source;
    hit.grunts.assign(GruntClips().begin(), GruntClips().end());
}

}  // namespace

engine::AnimatorControllerPtr ReactionController() {
    static const engine::AnimatorControllerPtr controller = [] {
        auto graph = std::make_shared<engine::AnimatorController>();
        graph->name = "Reactions";
        engine::AnimatorLayer layer;
        layer.name = "Base";
        layer.defaultState = "Idle";
        layer.states.push_back({"Idle", 1, 1, true});
        layer.states.push_back({"Cheer", 0.6f, 1, true});
        for (const char* reaction : kReactions) {
            graph->parameters.push_back({reaction, engine::AnimatorParameterType::Trigger, 0});
            layer.states.push_back({reaction, 1, 1, false});
            layer.transitions.push_back({"", reaction, {{reaction, engine::AnimatorConditionMode::If, 0}}, -1});
            layer.transitions.push_back({reaction, "Idle", {}, 1});
        }
        graph->parameters.push_back({"Offset", engine::AnimatorParameterType::Float, 0});
        graph->parameters.push_back({"Cheering", engine::AnimatorParameterType::Bool, 0});
        layer.transitions.push_back({"Idle", "Cheer", {{"Cheering", engine::AnimatorConditionMode::If, 0}}, -1});
        layer.transitions.push_back({"Cheer", "Idle", {{"Cheering", engine::AnimatorConditionMode::IfNot, 0}}, -1});
        graph->layers.push_back(std::move(layer));
        return graph;
    }();
    return controller;
}

ReactionMotion::Move ReactionMotion::MoveOf(const std::string& state) {
    if (state == "jump" || state == "itsgood" || state == "happy") return Move::Jump;
    if (state == "Cheer") return Move::Cheer;
    if (state == "fight") return Move::Fight;
    if (state == "tried") return Move::Tried;
    if (state == "lookaround") return Move::LookAround;
    if (state == "hit") return Move::Hit;
    return Move::None;
}

void ReactionMotion::LateUpdate() {
    auto* animator = GetComponent<engine::Animator>();
    if (!animator || !model) return;
    // The state's name is matched against the moves only when it changes.
    std::string state = animator->currentStateName(0);
    if (!written_ || state != state_) {
        state_ = std::move(state);
        move_ = MoveOf(state_);
    }
    // The offset holds the move back, so a row of people does not move as one.
    const float offset = animator->GetFloat("Offset");
    const float t = std::clamp((animator->normalizedTime(0) - offset * 0.5f) / (1 - offset * 0.5f), 0.0f, 1.0f);
    const float wave = std::sin(std::numbers::pi_v<float> * t);
    Vector3 position{0, 0, 0}, euler{0, 0, 0};
    switch (move_) {
        case Move::Jump: position.y = 0.6f * wave; break;
        case Move::Cheer:
            position.y = 0.3f * std::abs(std::sin(std::numbers::pi_v<float> * animator->normalizedTime(0)));
            break;
        case Move::Fight: euler.z = 12 * std::sin(6 * std::numbers::pi_v<float> * t); break;
        case Move::Tried: euler.x = 25 * wave; break;
        case Move::LookAround: euler.y = 50 * std::sin(2 * std::numbers::pi_v<float> * t); break;
        case Move::Hit: euler.x = -35 * wave; break;
        case Move::None: break;
    }
    // Most of the time a figure stands still: the pose it already holds is not written again.
    if (written_ && position == lastPosition_ && euler == lastEuler_) return;
    written_ = true;
    lastPosition_ = position;
    lastEuler_ = euler;
    model->SetLocalPosition(position);
    model->SetLocalEulerAngles(euler);
}

void BuildSideline() {
    const Color player = GameManager().primaryColor();
    const Team& opponent = Conference().opponent();
    const Color visitor = ColorDiff(opponent.color, player) ? opponent.color : opponent.color2;
    const Color home = Conference().homeGame() ? player : visitor;
    // The player's team on the west sideline, the cheerleaders and the front row facing the field.
    AddRow<SidelineReaction>("Sideline Player", 6, {-29, 0, 30}, {0, 0, 4}, 90, player);
    AddRow<Cheerleader>("Cheerleader", 4, {29.5f, 0, 38}, {0, 0, 8}, -90, home);
    engine::GameObject& fans = *engine::GameObject::Create("Front Row");
    for (int i = 0; i < 6; ++i) {
        Figure fan = AddFigure("Fan " + std::to_string(i + 1), {32.2f, 0.1f, 20.0f + 12.0f * float(i)}, -90, home,
                               {0.6f, 0.45f, 0.35f, 1}, 1.7f);
        fan.root->transform().SetParent(&fans.transform());
        fan.root->AddComponent<CrowdReaction>();
        fan.root->AddComponent<CrowdAnimation>().useHomeTeam = true;
    }
    BuildMascot(home);
    BuildCoach(player);
}

}  // namespace content
