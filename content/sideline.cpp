/*
 * Puts the people along the field's edges and moves them by computed poses. BuildSideline picks
 * the colours and places the figures, each a root with an Animator on the shared
 * ReactionController and a ReactionMotion, and under it a model with the skinned mesh. State names
 * tie the parts together: a trigger enters the state of the same name, ReactionMotion::LateUpdate
 * maps that name to a Move, and the Move gives both the model's hop or lean and, through JointsOf,
 * the pose of the limbs.
 */
#include "content/sideline.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "content/crowd_sounds.h"
#include "content/meshes.h"
#include "content/player_model.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/render_device.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/presentation/reactions.h"
#include "game/presentation/team_colors.h"
#include "game/scenes/scene_loader.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// Each name is a trigger, the state it leads to and a word MoveOf looks for, so the spelling must
// agree in all three uses. A name MoveOf does not know leaves the figure standing.
constexpr const char* kReactions[] = {"itsgood", "fight", "jump", "tried", "lookaround", "hit", "happy"};

// ReactionMotion overwrites the model's local place and angles, so whoever moves or turns the
// figure must do it on the root.
struct Figure {
    engine::GameObject* root;
    engine::Transform* model;
};

// A person in everyday clothes, as one skinned mesh with a texture of his own: shirt in `cloth`,
// trousers, bare or stockinged shins in `legs`, a head of hair or a cap.
struct PersonLook {
    Color cloth{0.5f, 0.5f, 0.5f, 1};
    Color pants{0.2f, 0.2f, 0.25f, 1};
    Color legs{0.2f, 0.2f, 0.25f, 1};
    Color skin{0.7f, 0.5f, 0.38f, 1};
    Color hair{0.12f, 0.08f, 0.05f, 1};
    Color cap{0, 0, 0, 0};  // none while transparent
    float height = 1.9f;
    float bulk = 1;
    bool head = true;  // the mascot's heads are his own
};

// The key names what the shape depends on: height, bulk, cap and head. Colours are left out
// because they come from the texture. A new field that alters the shape has to join the key.
engine::MeshPtr PersonMesh(const PersonLook& look) {
    const float h = look.height, w = look.bulk;
    const bool cap = look.cap.a > 0;
    const std::string key =
        "person " + KeyOf(h) + " " + KeyOf(w) + (cap ? " cap" : "") + (look.head ? "" : " headless");
    return FigureMesh(key, [&] {
        const Skeleton skeleton = PersonSkeleton(h, w);
        auto pivot = [&](Bone b) { return skeleton.pivot[int(b)]; };
        std::vector<FigurePiece> p;
        auto add = [&](engine::MeshPtr mesh, Bone bone, Swatch swatch, Vector3 at, Vector3 scale = {1, 1, 1}) {
            p.push_back({std::move(mesh), bone, int(swatch), {at, {0, 0, 0}, scale}});
        };
        // Heights are fractions of the person's, so the body keeps its proportions. Neighbouring
        // boxes overlap: at 1.9 tall the pelvis reaches up to 0.55 of it, 1.045, and the chest
        // starts at 0.52, 0.988, which hides the seam when they bend.
        add(BoxMesh({0.4f * w, 0.12f * h, 0.25f * w}), Bone::Pelvis, Swatch::Pants, {0, 0.49f * h, 0});
        add(BoxMesh({0.42f * w, 0.25f * h, 0.24f * w}), Bone::Chest, Swatch::Jersey, {0, 0.645f * h, 0});
        add(BoxMesh({0.5f * w, 0.05f * h, 0.25f * w}), Bone::Chest, Swatch::Jersey, {0, 0.75f * h, 0});
        add(CylinderMesh(0.06f, 0.07f * h, 8), Bone::Chest, Swatch::Skin, {0, pivot(Bone::Head).y, 0});
        // The head has a fixed size, so it is measured down from the crown: 0.13 is about its half
        // height, 0.12 times 1.05, and its top meets the person's height whatever that is.
        const float headY = h - 0.13f;
        if (look.head) {
            add(SphereMesh(0.12f, 8, 12), Bone::Head, Swatch::Skin, {0, headY, 0}, {0.9f, 1.05f, 1});
            if (cap) {
                add(CylinderMesh(0.12f, 0.08f, 12), Bone::Head, Swatch::Mark, {0, headY + 0.08f, -0.005f});
                add(BoxMesh({0.2f, 0.015f, 0.12f}), Bone::Head, Swatch::Mark, {0, headY + 0.05f, 0.13f});
            } else {
                add(SphereMesh(0.125f, 8, 12), Bone::Head, Swatch::Helmet, {0, headY + 0.03f, -0.025f},
                    {0.92f, 0.95f, 1});
            }
        }
        // A limb's capsule is centred less than half its length below its joint, so a bend opens
        // no gap: a thigh of 0.26 h set 0.11 h below the hip goes at least 0.02 h above it. The
        // shoe is carried by the shin and its sole lies at 0.
        for (const int side : {kLeft, kRight}) {
            const auto [upper, fore, thigh, shin] = LimbsOf(side);
            const Vector3 shoulder = pivot(upper), elbow = pivot(fore), hip = pivot(thigh), knee = pivot(shin);
            add(CapsuleMesh(0.06f * w, 0.19f * h, 8, 6), upper, Swatch::Jersey, shoulder - Vector3{0, 0.08f * h, 0});
            add(CapsuleMesh(0.05f * w, 0.16f * h, 8, 6), fore, Swatch::Skin, elbow - Vector3{0, 0.07f * h, 0});
            add(SphereMesh(0.045f, 6, 8), fore, Swatch::Skin, elbow - Vector3{0, 0.16f * h, 0}, {0.8f, 1.2f, 0.6f});
            add(CapsuleMesh(0.085f * w, 0.26f * h, 8, 6), thigh, Swatch::Pants, hip - Vector3{0, 0.11f * h, 0});
            add(CapsuleMesh(0.07f * w, 0.24f * h, 8, 6), shin, Swatch::Trim, knee - Vector3{0, 0.11f * h, 0});
            add(BoxMesh({0.1f * w, 0.045f * h, 0.24f}), shin, Swatch::Shoe, {knee.x, 0.0225f * h, 0.06f});
        }
        return p;
    });
}

// The figure under a root of its own: the root carries the reactions' animator, the model moves.
Figure AddPerson(const std::string& name, const Vector3& at, float facingYaw, const PersonLook& look) {
    engine::GameObject& root = *engine::GameObject::Create(name);
    root.transform().SetPosition(at);
    root.transform().SetEulerAngles({0, facingYaw, 0});
    engine::GameObject& model = *engine::GameObject::Create("Model", &root.transform());
    auto& renderer = model.AddComponent<engine::SkinnedMeshRenderer>();
    renderer.sharedMesh = PersonMesh(look);
    // Dressed alike, people share their clothes' texture.
    const std::string dress = "Dress " + KeyOf(look.cloth) + " " + KeyOf(look.pants) + " " + KeyOf(look.legs) + " " +
                              KeyOf(look.skin) + " " + KeyOf(look.hair) + " " + KeyOf(look.cap);
    const engine::MaterialPtr material = SolidMaterial(dress, {1, 1, 1, 1});
    // The first person in this dress makes the texture and the next finds it on the material. The
    // list has to follow the Swatch values PersonMesh puts on its pieces: shins are marked Trim
    // and take `legs`, hair is marked Helmet and the cap Mark.
    if (!material->mainTexture()) {
        const std::vector<Color> swatches{look.cloth, look.legs, look.pants, look.hair,
                                          look.skin,  look.hair, look.skin,  {0.1f, 0.1f, 0.1f, 1},
                                          look.cap};
        material->SetMainTexture(FigureTexture(dress, swatches, -1, look.cloth, look.cloth));
    }
    renderer.SetSharedMaterial(material);
    const Skeleton skeleton = PersonSkeleton(look.height, look.bulk);
    PoseBones(skeleton, ReactionMotion::JointsOf(ReactionMotion::Move::None, 0, 0), true, renderer.bones);
    root.AddComponent<engine::Animator>().SetController(ReactionController());
    auto& motion = root.AddComponent<ReactionMotion>();
    motion.model = &model.transform();
    motion.figure = &renderer;
    motion.skeleton = skeleton;
    return {&root, &model.transform()};
}

// A player of the team in his kit: the player's model, moved by the reactions.
Figure AddSidelinePlayer(const std::string& name, const Vector3& at, float facingYaw, const Color& jersey,
                         const Color& trim, int number) {
    engine::GameObject& root = *engine::GameObject::Create(name);
    root.transform().SetPosition(at);
    root.transform().SetEulerAngles({0, facingYaw, 0});
    PlayerLook look;
    look.jersey = look.helmet = jersey;
    look.trim = trim;
    look.number = number;
    engine::GameObject& model = BuildPlayerFigure(root.transform(), look);
    root.AddComponent<engine::Animator>().SetController(ReactionController());
    auto& motion = root.AddComponent<ReactionMotion>();
    motion.model = &model.transform();
    motion.figure = model.GetComponent<engine::SkinnedMeshRenderer>();
    // Must come from the same height and bulk as the figure, or the bones would turn about points
    // that are not the mesh's joints.
    motion.skeleton = PersonSkeleton(look.height, look.bulk);
    return {&root, &model.transform()};
}

// Sets `count` figures `step` apart from `first` and puts a Reaction on the root that `add`
// returns, which must not be null. Six players from z 30 at a step of 4 end at 50.
template <class Reaction>
void AddRow(int count, const Vector3& first, const Vector3& step,
            const std::function<Figure(int, const Vector3&)>& add) {
    for (int i = 0; i < count; ++i) add(i, first + step * float(i)).root->AddComponent<Reaction>();
}

Color SkinTone(int i) {
    return {0.45f + 0.08f * float(i % 4), 0.32f + 0.05f * float(i % 4), 0.22f + 0.04f * float(i % 4), 1};
}

// One hidden head is made per team, listed in the conference's order; which one shows is left to
// MascotHead. The heads hang on the model and follow its hops and leans, while the capsule is on
// the root and stays where it is.
void BuildMascot(const Color& home) {
    PersonLook look;
    look.cloth = look.pants = look.legs = home;
    look.skin = {0.9f, 0.9f, 0.9f, 1};
    look.height = 2.2f;
    look.bulk = 1.3f;
    look.head = false;
    Figure mascot = AddPerson("Mascot", {-29, 0, 104}, 90, look);
    mascot.root->AddComponent<Mascot>();
    auto& body = mascot.root->AddComponent<engine::CapsuleCollider>();
    body.SetRadius(0.45f);
    body.SetHeight(2.2f);
    body.SetCenter({0, 1.1f, 0});
    auto& heads = mascot.root->AddComponent<MascotHead>();
    heads.offense = false;  // the home side's mascot stands for the team on defence here
    const auto& teams = Conference().teams;
    for (std::size_t i = 0; i < teams.size(); ++i) {
        engine::GameObject& head =
            AddMeshPart(mascot.model, "Head " + teams[i].name, SphereMesh(0.45f),
                        SolidMaterial("Mascot " + teams[i].name, teams[i].color), {{0, 2.35f, 0}});
        head.SetActive(false);
        heads.heads.push_back(&head);
    }
}

void BuildCoach(const Color& team) {
    PersonLook look;
    look.cloth = {0.15f, 0.15f, 0.2f, 1};
    look.pants = look.legs = {0.55f, 0.5f, 0.4f, 1};
    look.skin = {0.75f, 0.55f, 0.42f, 1};
    look.cap = team;
    Figure coach = AddPerson("Coach", {-28.5f, 0, 45}, 90, look);
    coach.root->AddComponent<Coach>();
    auto& body = coach.root->AddComponent<engine::CapsuleCollider>();
    body.SetRadius(0.35f);
    body.SetHeight(1.9f);
    body.SetCenter({0, 0.95f, 0});
    engine::GameObject& voice = *engine::GameObject::Create("Mustache", &coach.root->transform());
    // Close to the middle of his head, at 1.9 - 0.13 = 1.77, so the grunts come from his face.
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

// One graph, built at the first call and shared by the figures. Idle and Cheer follow the Cheering
// flag, and each reaction is a state entered by its trigger.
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
            // The empty source stands for whatever state is playing, so a trigger also breaks into
            // a cheer. The way back has no condition and waits for the state's end; it leads to
            // Idle, from where a figure whose Cheering is still on goes on to Cheer.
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

// `t` runs from 0 to 1 through one move and `cycle` is the animator's own time. `wave` goes 0, 1,
// 0 over the move, so what it multiplies starts and ends at nothing: in a jump the shoulders reach
// 113 at a quarter, 160 at the half and 0 at the end. No state is kept, so AddPerson can use it
// for the first pose.
Joints ReactionMotion::JointsOf(Move move, float t, float cycle) {
    const float wave = std::sin(std::numbers::pi_v<float> * t);
    Joints j;
    for (const int side : {kLeft, kRight}) {
        j.raise[side] = 6;
        j.elbow[side] = 10;
        j.knee[side] = 4;
    }
    switch (move) {
        case Move::Jump:  // both arms thrown up, knees tucked at the top of the hop
            for (const int side : {kLeft, kRight}) {
                j.shoulder[side] = 160 * wave;
                j.raise[side] = 6 + 20 * wave;
                j.elbow[side] = 10 + 10 * wave;
                j.knee[side] = 10 + 30 * wave;
                j.hip[side] = 15 * wave;
            }
            break;
        case Move::Cheer: {  // pom-poms up and shaking
            // Two shakes in a cycle, the arms in opposition: at 0.125 the left is at 165 and the
            // right at 135.
            const float shake = std::sin(4 * std::numbers::pi_v<float> * cycle);
            j.shoulder[kLeft] = 150 + 15 * shake;
            j.shoulder[kRight] = 150 - 15 * shake;
            for (const int side : {kLeft, kRight}) {
                j.raise[side] = 30;
                j.elbow[side] = 30;
            }
            break;
        }
        case Move::Fight:  // the right fist pumped over the head
            j.shoulder[kRight] = 150 * wave;
            j.raise[kRight] = 20;
            // Six pumps over the move, swelling and dying with `wave`. At the half, between two
            // pumps, the elbow is at 10 + 30 = 40; at the top of one, t = 5/12, at about 87.
            j.elbow[kRight] = 10 + wave * (30 + 50 * std::abs(std::sin(6 * std::numbers::pi_v<float> * t)));
            break;
        case Move::Tried:  // hands to the head
            for (const int side : {kLeft, kRight}) {
                j.shoulder[side] = 140 * wave;
                j.raise[side] = 6 + 44 * wave;
                j.elbow[side] = 10 + 120 * wave;
            }
            break;
        case Move::Hit:  // arms flung out
            for (const int side : {kLeft, kRight}) {
                j.shoulder[side] = 90 * wave;
                j.raise[side] = 6 + 40 * wave;
                j.elbow[side] = 10 + 20 * wave;
            }
            break;
        case Move::LookAround:
        case Move::None: break;
    }
    return j;
}

// Turns the animator's state into a place, angles and a pose, leaving early wherever the figure
// would come out as it is. It does nothing without an animator or a model.
void ReactionMotion::LateUpdate() {
    if (!animator_) {
        animator_ = GetComponent<engine::Animator>();
        stateOf_ = nullptr;  // whatever it finds is looked at afresh
    }
    engine::Animator* animator = animator_.get();
    if (!animator || !model) return;
    // The state's name is matched against the moves only when it changes, and looked at only when
    // the animator has entered a state since.
    const std::uint64_t changes = animator->stateChanges();
    if (!written_ || animator != stateOf_ || changes != stateChanges_) {
        stateOf_ = animator;
        stateChanges_ = changes;
        const std::string& state = animator->currentStateName(0);
        if (!written_ || state != state_) {
            state_ = state;
            move_ = MoveOf(state_);
        }
    }
    // A figure standing still in no move stays as it was written, whatever its offset and time.
    if (written_ && move_ == Move::None && lastMove_ == Move::None) return;
    // The offset holds the move back, so a row of people does not move as one.
    const float offset = animator->GetFloat("Offset");
    // Reached as well on the first frame after a move ends, when lastMove_ is not yet None, which
    // puts the model and limbs back at rest.
    const float cycle = animator->normalizedTime(0);
    // An offset of 0.4 holds t at 0 until cycle 0.2, then runs it faster so that it still ends at
    // cycle 1: at 0.6 it is (0.6 - 0.2) / 0.8 = 0.5. The offset has to stay below 2, where the
    // divisor would reach 0.
    const float t = std::clamp((cycle - offset * 0.5f) / (1 - offset * 0.5f), 0.0f, 1.0f);
    const float wave = std::sin(std::numbers::pi_v<float> * t);
    Vector3 position{0, 0, 0}, euler{0, 0, 0};
    // Cheer is driven by `cycle`, so the offset does not hold it back. The others follow t and
    // come back to 0 at its end: a look round goes to 50 at a quarter and to -50 at three
    // quarters.
    switch (move_) {
        case Move::Jump: position.y = 0.6f * wave; break;
        case Move::Cheer: position.y = 0.3f * std::abs(std::sin(std::numbers::pi_v<float> * cycle)); break;
        case Move::Fight: euler.z = 12 * std::sin(6 * std::numbers::pi_v<float> * t); break;
        case Move::Tried: euler.x = 25 * wave; break;
        case Move::LookAround: euler.y = 50 * std::sin(2 * std::numbers::pi_v<float> * t); break;
        case Move::Hit: euler.x = -35 * wave; break;
        case Move::None: break;
    }
    // Most of the time a figure stands still: the pose it already holds is not written again.
    const bool still = move_ == Move::None || move_ == Move::LookAround;
    // For None and LookAround the joints do not depend on time, so an unchanged place and angles
    // are enough to stop. Other moves can bend the arms while the model is still, as Fight does
    // when its sway passes 0, so there t and cycle must match too.
    if (written_ && move_ == lastMove_ && position == lastPosition_ && euler == lastEuler_ &&
        (still || (t == lastT_ && cycle == lastCycle_)))
        return;
    const bool moved = !written_ || position != lastPosition_ || euler != lastEuler_;
    written_ = true;
    lastMove_ = move_;
    lastT_ = t;
    lastCycle_ = cycle;
    if (moved) {
        lastPosition_ = position;
        lastEuler_ = euler;
        model->SetLocalPosition(position);
        model->SetLocalEulerAngles(euler);
    }
    // The arms only matter to whoever looks.
    const engine::RenderDevice* device = engine::RenderDevice::Current();
    if (figure && device && device->drawsPixels()) PoseBones(skeleton, JointsOf(move_, t, cycle), true, figure->bones);
}

// `home` is the colour of the side whose ground it is, worn by the cheerleaders, the front row and
// the mascot, while the sideline players and the coach wear the player's colours home or away.
// Colours are read once here, so the match must be set up before this runs.
void BuildSideline() {
    const Color player = GameManager().primaryColor();
    const Color trim = GameManager().secondaryColor();
    const Team& opponent = Conference().opponent();
    const Color visitor = ColorDiff(opponent.color, player) ? opponent.color : opponent.color2;
    const Color home = Conference().homeGame() ? player : visitor;
    // The player's team on the west sideline, the cheerleaders and the front row facing the field.
    AddRow<SidelineReaction>(6, {-29, 0, 30}, {0, 0, 4}, [&](int i, const Vector3& at) {
        return AddSidelinePlayer("Sideline Player " + std::to_string(i + 1), at, 90, player, trim, 20 + 11 * i);
    });
    AddRow<Cheerleader>(4, {29.5f, 0, 38}, {0, 0, 8}, [&](int i, const Vector3& at) {
        PersonLook look;
        look.cloth = look.pants = home;
        look.legs = look.skin = SkinTone(i);
        look.hair = i % 2 ? Color{0.85f, 0.7f, 0.35f, 1} : Color{0.2f, 0.12f, 0.06f, 1};
        look.height = 1.75f;
        look.bulk = 0.85f;
        return AddPerson("Cheerleader " + std::to_string(i + 1), at, -90, look);
    });
    engine::GameObject& fans = *engine::GameObject::Create("Front Row");
    for (int i = 0; i < 6; ++i) {
        PersonLook look;
        look.cloth = home;
        look.skin = {0.6f, 0.45f, 0.35f, 1};
        look.height = 1.7f;
        Figure fan = AddPerson("Fan " + std::to_string(i + 1), {32.2f, 0.1f, 20.0f + 12.0f * float(i)}, -90, look);
        // The row's parent stands at the origin, unturned, so the fan keeps his place under it.
        fan.root->transform().SetParent(&fans.transform());
        fan.root->AddComponent<CrowdReaction>();
        fan.root->AddComponent<CrowdAnimation>().useHomeTeam = true;
    }
    BuildMascot(home);
    BuildCoach(player);
}

}  // namespace content
