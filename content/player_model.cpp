#include "content/player_model.h"

#include <algorithm>

#include <cmath>
#include <numbers>
#include <string>

#include "content/meshes.h"
#include "content/textures.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"

namespace content {
namespace {

using engine::Vector3;

std::string ColorKey(const engine::Color& c) {
    return std::to_string(int(c.r * 255)) + "," + std::to_string(int(c.g * 255)) + "," + std::to_string(int(c.b * 255));
}

engine::MaterialPtr Solid(const char* what, const engine::Color& color) {
    return SolidMaterial(std::string(what) + " " + ColorKey(color), color);
}

// A limb hangs from a pivot at its top, so rotating the pivot swings it: upper part in slot 0,
// lower part in slot 1.
engine::Transform& AddLimb(engine::Transform& parent, const char* name, const Vector3& pivot, float length,
                           float radius, const engine::MaterialPtr& upper, const engine::MaterialPtr& lower) {
    const std::string key = "limb " + std::to_string(length) + " " + std::to_string(radius);
    const engine::MeshPtr mesh =
        AssembleMesh(key,
                     {{CapsuleMesh(radius, length * 0.55f), 0, {{0, -length * 0.25f, 0}}},
                      {CapsuleMesh(radius * 0.85f, length * 0.55f), 1, {{0, -length * 0.72f, 0}}}},
                     2);
    return AddAssembly(&parent, name, mesh, {upper, lower}, {pivot}).transform();
}

}  // namespace

engine::AnimatorControllerPtr PlayerAnimatorController() {
    using Mode = engine::AnimatorConditionMode;
    using Type = engine::AnimatorParameterType;
    static const engine::AnimatorControllerPtr controller = [] {
        auto graph = std::make_shared<engine::AnimatorController>();
        graph->name = "Player";
        for (const char* b :
             {"inStance", "isBouncing", "isBackpedaling", "isCaughtBall", "isCelebrating", "isDefeated"}) {
            graph->parameters.push_back({b, Type::Bool, 0});
        }
        for (const char* t : {"GotTackled", "IsTackling", "Push"}) graph->parameters.push_back({t, Type::Trigger, 0});
        engine::AnimatorLayer layer;
        layer.name = "Base";
        layer.defaultState = "Idle";
        layer.states = {{"Idle", 2.0f},
                        {"Run", 0.7f},
                        {"Backpedal", 0.8f},
                        {"Stance", 1.0f},
                        {"Carry", 0.7f},
                        {"Celebrate", 1.0f},
                        {"Defeated", 2.0f},
                        {"Tackled", 1.2f, 1, false},
                        {"Tackling", 0.8f, 1, false},
                        {"Push", 0.5f, 1, false}};
        auto any = [&](const char* to, std::vector<engine::AnimatorCondition> when) {
            layer.transitions.push_back({"", to, std::move(when)});
        };
        any("Tackled", {{"GotTackled", Mode::If}});
        any("Tackling", {{"IsTackling", Mode::If}});
        any("Push", {{"Push", Mode::If}});
        // The looping states by rank: a player is in the first one his flags allow. A state is left
        // for one above it, or, once its own flags no longer hold, for the first below it that
        // they allow; so flags that allow two states at once (running forwards and backpedalling
        // both still set) keep him in one of them rather than switching every frame.
        struct Looping {
            const char* state;
            std::vector<engine::AnimatorCondition> when;
        };
        const std::vector<Looping> ranked = {
            {"Celebrate", {{"isCelebrating", Mode::If}}},
            {"Defeated", {{"isDefeated", Mode::If}}},
            {"Stance", {{"inStance", Mode::If}}},
            {"Carry", {{"isCaughtBall", Mode::If}, {"isBouncing", Mode::If}}},
            // Running ranks above backpedalling: both flags are set once a player who backpedalled
            // turns and runs, as a defensive back does on most plays.
            {"Run", {{"isBouncing", Mode::If}}},
            {"Backpedal", {{"isBackpedaling", Mode::If}}},
            {"Idle", {}},
        };
        auto to = [&](const char* from, const Looping& target, std::vector<engine::AnimatorCondition> also,
                      float exit) {
            auto when = target.when;
            when.insert(when.end(), also.begin(), also.end());
            layer.transitions.push_back({from, target.state, std::move(when), exit});
        };
        for (size_t i = 0; i < ranked.size(); ++i) {
            const char* from = ranked[i].state;
            for (size_t j = 0; j < i; ++j) to(from, ranked[j], {}, -1.0f);
            for (const engine::AnimatorCondition& own : ranked[i].when) {
                const engine::AnimatorCondition fails{own.parameter, Mode::IfNot};
                for (size_t k = i + 1; k < ranked.size(); ++k) {
                    // A state that needs the very flag that failed cannot be the one to go to.
                    const auto& needs = ranked[k].when;
                    if (std::any_of(needs.begin(), needs.end(),
                                    [&](const engine::AnimatorCondition& c) { return c.parameter == own.parameter; }))
                        continue;
                    to(from, ranked[k], {fails}, -1.0f);
                }
            }
        }
        // One-shots end in whichever looping state the flags allow.
        for (const char* from : {"Tackled", "Tackling", "Push"}) {
            for (const Looping& target : ranked) to(from, target, {}, 1.0f);
        }
        graph->layers.push_back(std::move(layer));
        return graph;
    }();
    return controller;
}

engine::GameObject& BuildPlayerModel(engine::Transform& body, const PlayerLook& look) {
    const float h = look.height, w = look.bulk;
    engine::GameObject& model = *engine::GameObject::Create("Model", &body);
    // The body's origin is at its feet, as the players are held to the ground there.
    engine::Transform& root = model.transform();

    const auto jersey = Solid("Jersey", look.jersey);
    const auto pants = Solid("Pants", look.pants);
    const auto skin = Solid("Skin", look.skin);
    const auto helmet = Solid("Helmet", look.helmet);
    const auto trim = Solid("Trim", look.trim);
    const auto mask = Solid("Face mask", {0.15f, 0.15f, 0.15f, 1});

    // The torso, head and waist are one solid with a sub-mesh per material: jersey, number, helmet,
    // trim, face mask, pants. Numbers are patches on the chest and the back.
    enum Slot { kJersey, kNumber, kHelmet, kTrim, kMask, kPants, kSlots };
    const float helmetY = h * 0.36f;
    std::vector<MeshPiece> pieces{
        {BoxMesh({0.55f * w, 0.5f * h * 0.62f, 0.3f * w}), kJersey, {{0, h * 0.08f, 0}}},
        {BoxMesh({0.78f * w, 0.14f, 0.42f * w}), kJersey, {{0, h * 0.25f, 0}}},
        {BoxMesh({0.32f * w, 0.32f, 0.01f}), kNumber, {{0, h * 0.1f, 0.155f * w + 0.005f}}},
        {BoxMesh({0.32f * w, 0.32f, 0.01f}), kNumber, {{0, h * 0.1f, -(0.155f * w + 0.005f)}, {0, 180, 0}}},
        {SphereMesh(0.17f), kHelmet, {{0, helmetY, 0}}},
        {BoxMesh({0.04f, 0.02f, 0.34f}), kTrim, {{0, helmetY + 0.165f, 0}}},
        {BoxMesh({0.5f * w, 0.12f, 0.28f * w}), kPants, {{0, -h * 0.1f, 0}}},
    };
    for (int bar = 0; bar < 3; ++bar) {
        pieces.push_back({BoxMesh({0.26f, 0.018f, 0.018f}), kMask, {{0, helmetY - 0.02f - 0.05f * float(bar), 0.17f}}});
    }
    auto numberMaterial = std::make_shared<engine::Material>("Number " + std::to_string(look.number) + " " +
                                                             ColorKey(look.jersey) + " " + ColorKey(look.trim));
    numberMaterial->SetMainTexture(NumberTexture(look.number, look.trim, look.jersey));
    const engine::MeshPtr torsoMesh =
        AssembleMesh("torso " + std::to_string(h) + " " + std::to_string(w), pieces, kSlots);
    engine::GameObject& torso =
        AddAssembly(&root, "Torso", torsoMesh, {jersey, numberMaterial, helmet, trim, mask, pants}, {{0, h * 0.5f, 0}});
    engine::Transform& t = torso.transform();

    const float armLength = h * 0.33f, legLength = h * 0.45f;
    AddLimb(t, "Left Arm", {-0.38f * w, h * 0.22f, 0}, armLength, 0.07f * w, jersey, skin);
    AddLimb(t, "Right Arm", {0.38f * w, h * 0.22f, 0}, armLength, 0.07f * w, jersey, skin);
    AddLimb(root, "Left Leg", {-0.13f * w, h * 0.45f, 0}, legLength, 0.1f * w, pants, trim);
    AddLimb(root, "Right Leg", {0.13f * w, h * 0.45f, 0}, legLength, 0.1f * w, pants, trim);

    model.AddComponent<engine::Animator>().SetController(PlayerAnimatorController());
    model.AddComponent<PlayerPose>();
    return model;
}

void PlayerPose::Start() {
    animator_ = GetComponent<engine::Animator>();
    torso_ = transform().Find("Torso");
    leftLeg_ = transform().Find("Left Leg");
    rightLeg_ = transform().Find("Right Leg");
    if (torso_) {
        leftArm_ = torso_->Find("Left Arm");
        rightArm_ = torso_->Find("Right Arm");
        torsoHeight_ = torso_->localPosition().y;
    }
}

PlayerPose::Angles PlayerPose::For(const std::string& state, float normalizedTime) {
    const float phase = std::sin(normalizedTime * 2 * std::numbers::pi_v<float>);
    if (state == "Run" || state == "Carry") {
        const float arm = state == "Carry" ? 0.0f : -45 * phase;
        return {arm, state == "Carry" ? 70.0f : 45 * phase, 50 * phase, -50 * phase, 0};
    }
    if (state == "Backpedal") return {-20 * phase, 20 * phase, -30 * phase, 30 * phase, 0.1f};
    if (state == "Stance") return {60, 60, 40, -10, 0.3f};
    if (state == "Celebrate") return {170 + 10 * phase, 170 - 10 * phase, 0, 0, 0};
    if (state == "Defeated") return {-10, -10, 0, 0, 0.15f};
    if (state == "Tackling") return {110, 110, 30, -30, 0.2f};
    if (state == "Push") return {90, 90, 20, -20, 0.1f};
    if (state == "Tackled") return {150, 150, 0, 0, 0};
    return {5 * phase, -5 * phase, 0, 0, 0};
}

void PlayerPose::LateUpdate() {
    // The limbs are only looked at: without a device that draws, posing them is wasted.
    const engine::RenderDevice* device = engine::RenderDevice::Current();
    if (!animator_ || !device || !device->drawsPixels()) return;
    const Angles a = For(animator_->currentStateName(), animator_->normalizedTime());
    auto swing = [](const engine::Ref<engine::Transform>& joint, float degrees) {
        if (joint) joint->SetLocalRotation(engine::math::AngleAxis(-degrees, engine::math::kRight));
    };
    swing(leftArm_, a.leftArm);
    swing(rightArm_, a.rightArm);
    swing(leftLeg_, a.leftLeg);
    swing(rightLeg_, a.rightLeg);
    if (torso_) {
        torso_->SetLocalPosition({0, torsoHeight_ * (1 - a.crouch), 0});
        torso_->SetLocalRotation(engine::math::AngleAxis(a.crouch * 60, engine::math::kRight));
    }
}

}  // namespace content
