#include "content/player_model.h"

#include <algorithm>

#include <cmath>
#include <numbers>
#include <string>

#include "content/meshes.h"
#include "engine/core/time.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

int Cell(Swatch s) { return int(s); }

// The solids of a player `h` tall and `w` broad standing straight, each on the bone it moves with.
std::vector<FigurePiece> PlayerPieces(float h, float w, const std::vector<FigureMark>& marks) {
    const Skeleton skeleton = PersonSkeleton(h, w);
    auto pivot = [&](Bone b) { return skeleton.pivot[int(b)]; };
    std::vector<FigurePiece> p;
    auto add = [&](engine::MeshPtr mesh, Bone bone, Swatch swatch, Vector3 at, Vector3 euler = {0, 0, 0},
                   Vector3 scale = {1, 1, 1}) {
        p.push_back({std::move(mesh), bone, Cell(swatch), {at, euler, scale}});
    };

    // Pants round the hips; the jersey's waist, chest and the shoulder pads under it.
    add(BoxMesh({0.46f * w, 0.13f * h, 0.28f * w}), Bone::Pelvis, Swatch::Pants, {0, 0.49f * h, 0});
    add(BoxMesh({0.46f * w, 0.1f * h, 0.27f * w}), Bone::Chest, Swatch::Jersey, {0, 0.58f * h, 0});
    add(BoxMesh({0.54f * w, 0.16f * h, 0.32f * w}), Bone::Chest, Swatch::Jersey, {0, 0.68f * h, 0});
    add(BoxMesh({0.84f * w, 0.06f * h, 0.42f * w}), Bone::Chest, Swatch::Jersey, {0, 0.755f * h, 0});
    for (const float side : {-1.0f, 1.0f})
        add(SphereMesh(0.12f * w, 6, 10), Bone::Chest, Swatch::Jersey, {side * 0.36f * w, 0.75f * h, 0}, {0, 0, 0},
            {1, 0.75f, 1.1f});
    // The number on the chest and on the back.
    const float patchZ = 0.16f * w + 0.006f;
    add(BoxMesh({0.26f * w, 0.12f * h, 0.01f}), Bone::Chest, Swatch::Number, {0, 0.665f * h, patchZ});
    add(BoxMesh({0.3f * w, 0.13f * h, 0.01f}), Bone::Chest, Swatch::Number, {0, 0.665f * h, -patchZ}, {0, 180, 0});
    add(CylinderMesh(0.065f, 0.07f * h, 10), Bone::Chest, Swatch::Skin, {0, pivot(Bone::Head).y, 0});

    // The helmet: shell, stripe, the face behind the mask's bars.
    const float helmetY = h - 0.175f;
    add(SphereMesh(0.17f), Bone::Head, Swatch::Helmet, {0, helmetY, 0}, {0, 0, 0}, {1, 1.02f, 1.1f});
    add(BoxMesh({0.04f, 0.02f, 0.36f}), Bone::Head, Swatch::Trim, {0, helmetY + 0.168f, 0});
    add(BoxMesh({0.2f, 0.13f, 0.02f}), Bone::Head, Swatch::Skin, {0, helmetY - 0.05f, 0.172f});
    for (int bar = 0; bar < 3; ++bar)
        add(BoxMesh({0.24f, 0.018f, 0.018f}), Bone::Head, Swatch::Mask,
            {0, helmetY - 0.025f - 0.045f * float(bar), 0.19f});
    for (const float side : {-1.0f, 1.0f})
        add(BoxMesh({0.018f, 0.14f, 0.018f}), Bone::Head, Swatch::Mask, {side * 0.115f, helmetY - 0.07f, 0.175f});
    add(BoxMesh({0.018f, 0.1f, 0.018f}), Bone::Head, Swatch::Mask, {0, helmetY - 0.075f, 0.198f});
    for (size_t m = 0; m < marks.size() && int(m) < kSwatches - Cell(Swatch::Mark); ++m) {
        const FigureMark& mark = marks[m];
        p.push_back({mark.mesh,
                     mark.onChest ? Bone::Chest : Bone::Head,
                     Cell(Swatch::Mark) + int(m),
                     {Vector3{0, helmetY, 0} + mark.position, mark.euler, {1, 1, 1}}});
    }

    for (const int side : {kLeft, kRight}) {
        const auto [upper, fore, thigh, shin] = LimbsOf(side);
        const Vector3 shoulder = pivot(upper), elbow = pivot(fore), hip = pivot(thigh), knee = pivot(shin);
        // Sleeve with its stripe over the upper arm; forearm; a glove with a thumb.
        add(CapsuleMesh(0.085f * w, 0.1f * h, 8, 6), upper, Swatch::Jersey, shoulder - Vector3{0, 0.045f * h, 0});
        add(CylinderMesh(0.087f * w, 0.012f * h, 12), upper, Swatch::Trim, shoulder - Vector3{0, 0.085f * h, 0});
        add(CapsuleMesh(0.065f * w, 0.17f * h, 8, 6), upper, Swatch::Skin, shoulder - Vector3{0, 0.09f * h, 0});
        add(CapsuleMesh(0.06f * w, 0.15f * h, 8, 6), fore, Swatch::Skin, elbow - Vector3{0, 0.065f * h, 0});
        add(SphereMesh(0.052f, 6, 10), fore, Swatch::Glove, elbow - Vector3{0, 0.165f * h, 0}, {0, 0, 0},
            {0.8f, 1.4f, 0.6f});
        add(CapsuleMesh(0.018f, 0.07f, 6, 6), fore, Swatch::Glove,
            elbow + Vector3{(side == kLeft ? 0.02f : -0.02f), -0.15f * h, 0.04f}, {20, 0, 0});
        // Thigh and knee in the pants, sock, shoe.
        add(CapsuleMesh(0.1f * w, 0.27f * h, 8, 6), thigh, Swatch::Pants, hip - Vector3{0, 0.11f * h, 0});
        add(CapsuleMesh(0.088f * w, 0.09f * h, 8, 6), shin, Swatch::Pants, knee - Vector3{0, 0.02f * h, 0});
        add(CapsuleMesh(0.075f * w, 0.2f * h, 8, 6), shin, Swatch::Trim, knee - Vector3{0, 0.11f * h, 0});
        add(BoxMesh({0.12f * w, 0.05f * h, 0.27f}), shin, Swatch::Shoe, {knee.x, 0.025f * h, 0.07f});
    }
    return p;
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

engine::GameObject& BuildPlayerFigure(engine::Transform& body, const PlayerLook& look) {
    const float h = look.height, w = look.bulk;
    engine::GameObject& model = *engine::GameObject::Create("Model", &body);
    // The body's origin is at its feet, as the players are held to the ground there.
    std::string key = "player " + KeyOf(h) + " " + KeyOf(w);
    for (const FigureMark& mark : look.marks)
        key += " " + (mark.mesh ? mark.mesh->name : "") + "@" + KeyOf(mark.position.x) + "," + KeyOf(mark.position.y) +
               "," + KeyOf(mark.position.z) + "," + KeyOf(mark.euler.x) + (mark.onChest ? "c" : "h");
    const engine::MeshPtr mesh = FigureMesh(key, [&] { return PlayerPieces(h, w, look.marks); });

    std::vector<Color> colors{look.jersey, look.trim,
                              look.pants,  look.helmet,
                              look.skin,   {0.15f, 0.15f, 0.15f, 1},
                              look.trim,   {0.08f, 0.08f, 0.09f, 1}};
    for (const FigureMark& mark : look.marks) colors.push_back(mark.color);
    const std::string name = "Kit " + std::to_string(look.number) + " " + KeyOf(look.jersey) + " " + KeyOf(look.trim) +
                             " " + KeyOf(look.pants) + " " + KeyOf(look.skin);
    auto kit = std::make_shared<engine::Material>(name);
    kit->SetMainTexture(FigureTexture(name, colors, look.number, look.trim, look.jersey));

    auto& renderer = model.AddComponent<engine::SkinnedMeshRenderer>();
    renderer.sharedMesh = mesh;
    renderer.SetSharedMaterial(kit);
    // Standing straight until posed: what a headless run keeps.
    PoseBones(PersonSkeleton(h, w), {}, false, renderer.bones);
    return model;
}

engine::GameObject& BuildPlayerModel(engine::Transform& body, const PlayerLook& look) {
    engine::GameObject& model = BuildPlayerFigure(body, look);
    model.AddComponent<engine::Animator>().SetController(PlayerAnimatorController());
    model.AddComponent<PlayerPose>().skeleton_ = PersonSkeleton(look.height, look.bulk);
    return model;
}

engine::GameObject& BuildPasserModel(engine::Transform& body, const PlayerLook& look, int layer) {
    engine::GameObject& model = BuildPlayerFigure(body, look);
    model.layer = layer;
    auto& pose = model.AddComponent<PasserPose>();
    pose.skeleton_ = PersonSkeleton(look.height, look.bulk);
    pose.renderer_ = model.GetComponent<engine::SkinnedMeshRenderer>();
    return model;
}

engine::Color KitColor(const engine::GameObject& model, Swatch part) {
    const auto* renderer = model.GetComponent<engine::SkinnedMeshRenderer>();
    const engine::MaterialPtr kit = renderer ? renderer->sharedMaterial() : nullptr;
    const engine::TexturePtr texture = kit ? kit->mainTexture() : nullptr;
    return texture ? SwatchColor(*texture, int(part)) : Color{0, 0, 0, 0};
}

void PlayerPose::Start() {
    animator_ = GetComponent<engine::Animator>();
    renderer_ = GetComponent<engine::SkinnedMeshRenderer>();
}

// Each pose below lists: lean, twist, nod, lift, then {left, right} for shoulder, raise, elbow,
// hip and knee.
Joints PlayerPose::For(const std::string& state, float normalizedTime, float secondsInState) {
    const float t = normalizedTime - std::floor(normalizedTime);
    const float phase = t * 2 * std::numbers::pi_v<float>;
    const float s = std::sin(phase), c = std::cos(phase);
    // A running stride: a leg swings forward with the knee bent and pushes back straight under
    // the body; the arms swing against the legs, bent at right angles.
    const float swing = 15 + 65 * std::max(0.0f, c), push = 15 + 65 * std::max(0.0f, -c);
    auto stride = [&](float lean) -> Joints {
        return {lean, 0, -lean * 0.6f, 0, {-40 * s, 40 * s}, {10, 10}, {85, 85}, {38 * s, -38 * s}, {swing, push}};
    };
    if (state == "Run") return stride(14);
    if (state == "Carry") {
        // The ball tucked under the right arm; just after the catch both hands are still out for it.
        Joints carry = stride(12);
        carry.shoulder[kRight] = 25;
        carry.raise[kRight] = 8;
        carry.elbow[kRight] = 115;
        Joints catching = stride(6);
        for (const int side : {kLeft, kRight}) {
            catching.shoulder[side] = 85;
            catching.raise[side] = 12;
            catching.elbow[side] = 30;
        }
        return Blend(catching, carry, (secondsInState - kBlendSeconds) / (kCatchSeconds - kBlendSeconds));
    }
    if (state == "Backpedal") {
        // Low, weight forward, short quick steps backwards.
        const float back = 55 + 20 * std::max(0.0f, c), front = 55 + 20 * std::max(0.0f, -c);
        return {22, 0, -15, 0, {15 * s, -15 * s}, {14, 14}, {80, 80}, {35 + 15 * s, 35 - 15 * s}, {back, front}};
    }
    if (state == "Stance") {
        // Down in a three-point stance: the right hand on the turf, the left forearm on the thigh.
        return {55, 0, -45, 0, {40, 75}, {10, 5}, {50, 5}, {95, 80}, {125, 108}};
    }
    if (state == "Push") {
        // A block: low and driving, both hands punched out into the man and drawn back.
        const float punch = std::sin(std::numbers::pi_v<float> * t);
        const float shoulder = 70 + 10 * punch, elbow = 100 - 85 * punch;
        return {35, 0, -25, 0, {shoulder, shoulder}, {14, 14}, {elbow, elbow}, {45, 15}, {60, 30}};
    }
    if (state == "Tackling") {
        // Head up, arms out and wrapping as he drives through the ball carrier.
        const float raise = 30 - 15 * t, elbow = 30 + 50 * t;
        return {50 + 15 * t, 0, -35, 0, {105, 105}, {raise, raise}, {elbow, elbow}, {55, -10}, {65, 20}};
    }
    if (state == "Tackled") {
        // Knocked backwards: arms flung up, knees buckling.
        const float shoulder = 120 + 30 * t;
        return {-10, 0, 15, 0, {shoulder, shoulder}, {35, 35}, {35, 35}, {30, 45}, {40, 60}};
    }
    if (state == "Down") {
        // Lying on the turf: one arm over his head, one knee drawn up.
        return {5, 10, 10, 0, {150, 120}, {35, 20}, {40, 60}, {20, 40}, {35, 75}};
    }
    if (state == "Defeated") return {25, 0, 35, 0, {5, 5}, {5, 5}, {15, 15}, {8, 8}, {12, 12}};
    if (state == "Celebrate") {
        // Both arms up, hopping.
        const float hop = std::abs(s), hip = 10 + 10 * hop, knee = 20 + 25 * hop;
        return {0, 0, -15, 0.12f * hop, {160 + 10 * s, 160 - 10 * s}, {25, 25}, {15, 15}, {hip, hip}, {knee, knee}};
    }
    // Standing at ease, swaying a little.
    return {3, 0, 0, 0, {4 * s, -4 * s}, {8, 8}, {12, 12}, {3, 3}, {6, 6}};
}

void PlayerPose::LateUpdate() {
    // The joints are only looked at: without a device that draws, posing them is wasted.
    const engine::RenderDevice* device = engine::RenderDevice::Current();
    if (!animator_ || !renderer_ || !device || !device->drawsPixels()) return;
    // A player the physics has toppled lies as a man down, whatever his animator plays.
    const bool upright = transform().up().y > 0.6f;
    std::string state = upright ? animator_->currentStateName() : "Down";
    if (!posed_ || state != state_) {
        from_ = shown_;
        inState_ = posed_ ? 0 : kBlendSeconds;
        state_ = std::move(state);
        posed_ = true;
    } else {
        inState_ += engine::Time::deltaTime;
    }
    const Joints target = For(state_, animator_->normalizedTime(), inState_);
    // Eased, so a change of pose starts and ends gently.
    const float k = std::clamp(inState_ / kBlendSeconds, 0.0f, 1.0f);
    shown_ = Blend(from_, target, k * k * (3 - 2 * k));
    PoseBones(skeleton_, shown_, upright, renderer_->bones);
}

void PasserPose::LateUpdate() {
    const engine::RenderDevice* device = engine::RenderDevice::Current();
    if (!renderer_ || !device || !device->drawsPixels()) return;
    // His pace, from how far his body moved this frame, eased so a jitter does not set him running.
    const Vector3 at = transform().position();
    const float dt = engine::Time::deltaTime;
    if (placed_ && dt > 0) {
        const float pace = glm::length(Vector3{at.x - lastAt_.x, 0, at.z - lastAt_.z}) / dt;
        speed_ += (pace - speed_) * std::min(1.0f, 8 * dt);
    }
    placed_ = true;
    lastAt_ = at;
    // A stride of about a yard and a half a cycle; at a run's pace the legs swing fully.
    stride_ = std::fmod(stride_ + speed_ * dt / 1.6f, 1.0f);
    const float pace = std::clamp(speed_ / 4, 0.0f, 1.0f);
    Joints j = Blend(PlayerPose::For("Idle", stride_, 1), PlayerPose::For("Run", stride_, 1), pace);
    j.lean *= 0.5f;
    j.nod = 0;
    // The hands, from where the world holds them into the figure's space standing straight.
    // A hand far out of his reach (not tracked, left behind) leaves that arm swinging with the stride.
    const float reach = skeleton_.upperArm + skeleton_.forearm;
    for (const int side : {kLeft, kRight}) {
        if (!hands[side]) continue;
        const Vector3 target = transform().InverseTransformPoint(hands[side]->position());
        const Vector3 shoulder = skeleton_.pivot[int(LimbsOf(side).upperArm)];
        if (glm::length(target - shoulder) < 1.5f * reach) ReachFor(skeleton_, side, target, j);
    }
    PoseBones(skeleton_, j, true, renderer_->bones);
}

}  // namespace content
