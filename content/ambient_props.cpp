/*
 * Dresses the stadium, the locker room and the title with props that move, make sounds or answer
 * the play. The three builders at the end each gather their props under an "Ambience" object and
 * finish with RestWhenUnseen, which switches off what moves for the eye when no picture is drawn.
 * A prop that moves as its animator plays pairs a graph from Animate with a PropMotion from Moves:
 * the animator supplies the state's name and time, and PropMotion turns them into a pose. Several
 * props hang on objects looked up by name or tag, so a scene's own objects must exist before its
 * builder runs; a prop whose object is not found is left out.
 */
#include "content/ambient_props.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "content/crowd_sounds.h"
#include "content/meshes.h"
#include "content/music.h"
#include "content/scene_kit.h"
#include "content/sounds.h"
#include "content/stadium.h"
#include "content/synth.h"
#include "engine/anim/animator_events.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/text_case.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_device.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/core/game_manager.h"
#include "game/interaction/interactable.h"
#include "game/lockerroom/logo_slider.h"
#include "game/modes/conference.h"
#include "game/presentation/ambient_animation.h"
#include "game/presentation/ambient_motion.h"
#include "game/presentation/ambient_switches.h"
#include "game/presentation/announcer.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/music.h"
#include "game/presentation/set_material_properties.h"
#include "game/scenes/device_setup.h"
#include "game/scenes/scene_loader.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;
using Move = PropMotion::Move;

constexpr float kPi = std::numbers::pi_v<float>;
const Color kGold{1, 0.85f, 0.3f, 1};

// The place and the yaw are local to `parent`. A caller that passes a world position, as for the
// gulls and the chain crew, relies on its parent being the stadium's "Ambience" root, which has no
// parent and is never moved here, so that local and world agree.
engine::GameObject& Empty(engine::Transform* parent, const std::string& name, const Vector3& at, float yaw = 0) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    object.transform().SetLocalPosition(at);
    object.transform().SetLocalEulerAngles({0, yaw, 0});
    return object;
}

engine::GameObject& Box(engine::Transform* parent, const std::string& name, const Vector3& size, const Vector3& at,
                        const std::string& material, const Color& color) {
    return AddMeshPart(parent, name, BoxMesh(size), SolidMaterial(material, color), {at});
}

// The emission takes the same colour as the surface, so a lamp, a tally light or a flame shows its
// colour without depending on the light that falls on it.
engine::MaterialPtr Glowing(const std::string& name, const Color& color) {
    auto material = SolidMaterial(name, color);
    material->SetColor("_EmissionColor", color);
    return material;
}

// An animator on `object` running a graph of looping states, the first the default.
engine::Animator& Animate(engine::GameObject& object, const std::string& graphName,
                          const std::vector<engine::AnimatorState>& states,
                          std::vector<engine::AnimatorParameter> parameters = {},
                          std::vector<engine::AnimatorTransition> transitions = {}) {
    // Each call makes a graph of its own, so props built from the same states, such as the four
    // drummers, do not share a controller. The parameters and transitions are moved in, the states
    // copied.
    auto graph = std::make_shared<engine::AnimatorController>();
    graph->name = graphName;
    graph->parameters = std::move(parameters);
    engine::AnimatorLayer layer;
    layer.name = "Base";
    layer.states = states;
    layer.transitions = std::move(transitions);
    graph->layers.push_back(std::move(layer));
    auto& animator = object.AddComponent<engine::Animator>();
    animator.SetController(graph);
    return animator;
}

// `object` carries the animator and `part` is what gets posed. They are kept apart because
// PropMotion overwrites the local rotation and height of `part` while its state has a move; with
// the model as the part, another component can carry the object itself about, as RotateObject does
// a gull.
PropMotion& Moves(engine::GameObject& object, engine::Transform& part, std::vector<Move> moves) {
    auto& motion = object.AddComponent<PropMotion>();
    motion.part = &part;
    motion.moves = std::move(moves);
    return motion;
}

// A person of a few solids: body, legs, arms and head; one renderer with a cloth and a skin slot.
// What the person carries (`carried`, `carriedKey` naming it) joins the same mesh.
engine::GameObject& Person(engine::Transform* parent, const std::string& name, const Vector3& at, float yaw,
                           const Color& cloth, float height = 1.85f, std::vector<MeshPiece> carried = {},
                           const std::string& carriedKey = "") {
    engine::GameObject& root = Empty(parent, name, at, yaw);
    // The heights and lengths of body, legs and arms scale with `h`, the widths do not. The body
    // spans 0.35h to 0.77h and the legs 0.005h to 0.355h, so they overlap slightly and leave no
    // gap at any height. The head keeps its 0.14 radius and only its centre, 0.86h, moves.
    const float h = height;
    std::vector<MeshPiece> pieces{{BoxMesh({0.45f, h * 0.42f, 0.28f}), 0, {{0, h * 0.56f, 0}}},
                                  {BoxMesh({0.36f, h * 0.35f, 0.22f}), 0, {{0, h * 0.18f, 0}}},
                                  {BoxMesh({0.11f, h * 0.38f, 0.11f}), 0, {{-0.29f, h * 0.58f, 0}}},
                                  {BoxMesh({0.11f, h * 0.38f, 0.11f}), 0, {{0.29f, h * 0.58f, 0}}},
                                  {SphereMesh(0.14f), 1, {{0, h * 0.86f, 0}}}};
    // Carried pieces use the person's two material slots, so their slot must be 0 (cloth) or 1
    // (skin): the mesh is assembled for two and two materials are handed over.
    pieces.insert(pieces.end(), carried.begin(), carried.end());
    // The mesh is named by height and load, not by person: everyone of 1.85 with empty hands gets
    // "prop person 1.850000". A new thing to carry needs a `carriedKey` of its own, or its mesh
    // would bear the same name as a different one.
    const engine::MeshPtr mesh = AssembleMesh("prop person " + std::to_string(h) + carriedKey, pieces, 2);
    AddAssembly(&root.transform(), "Model", mesh,
                {SolidMaterial(name + " Cloth", cloth), SolidMaterial("Prop Skin", {0.7f, 0.52f, 0.4f, 1})});
    return root;
}

// Sources start on the game's volume group. A caller that wants another, as the drum line and the
// title theme do, sets it on the returned source. `clip` may be null when the clips are supplied
// by another component, as for the beach ball's voice.
engine::AudioSource& Sound(engine::GameObject& object, engine::AudioClipPtr clip, float volume, bool loop = false,
                           bool playOnAwake = false, float spatial = 1) {
    auto& source = object.AddComponent<engine::AudioSource>();
    source.outputAudioMixerGroup = GameVolumeGroup();
    source.clip = std::move(clip);
    source.volume = volume;
    source.loop = loop;
    source.playOnAwake = playOnAwake;
    source.spatialBlend = spatial;
    source.minDistance = 4;
    return source;
}

// A rubbery "boing": a tone sliding down with a wobble, in a few pitches.
const std::vector<engine::AudioClipPtr>& BoingClips() {
    // Built on the first call and shared after that, so several props can use the list without
    // making the clips again.
    static const std::vector<engine::AudioClipPtr> clips = [] {
        std::vector<engine::AudioClipPtr> made;
        for (const float pitch : {420.0f, 520.0f, 610.0f}) {
            const int frames = int(0.35f * synth::kRate);
            // The sample maker captures by value, because the loop's `pitch` and `frames` are gone
            // by the time a clip asks for its samples later.
            made.push_back(synth::LazyClip("Boing " + std::to_string(int(pitch)), frames, [pitch, frames] {
                std::vector<float> samples(static_cast<std::size_t>(frames));
                float phase = 0;
                for (int i = 0; i < frames; ++i) {
                    const float t = float(i) / synth::kRate;
                    // The tone falls in a straight line from 1.4 to 0.8 times the pitch over the
                    // 0.35 seconds, with a wobble of 8 percent either way 18 times a second. For
                    // the 420 clip that is about 588 Hz down to 336 Hz before the wobble.
                    const float hertz =
                        pitch * (1.4f - 0.6f * t / 0.35f) * (1 + 0.08f * std::sin(synth::kTwoPi * 18 * t));
                    // The phase is summed sample by sample because the frequency keeps changing.
                    // Computing it as frequency times time would bend the pitch wrongly, since
                    // each change would apply to all the time already past.
                    phase += synth::kTwoPi * hertz / synth::kRate;
                    // The decay leaves about 4 percent of the level at 0.35 seconds (e to the
                    // power -3.15), so the cut at the end of the clip is hardly heard.
                    samples[std::size_t(i)] = 0.4f * std::exp(-t * 9) * std::sin(phase);
                }
                return samples;
            }));
        }
        return made;
    }();
    return clips;
}

// A toy's squeak: a short high chirp.
engine::AudioClipPtr SqueakClip() {
    static const engine::AudioClipPtr clip = synth::LazyClip("Squeak", int(0.2f * synth::kRate), [] {
        const int frames = int(0.2f * synth::kRate);
        std::vector<float> samples(static_cast<std::size_t>(frames));
        float phase = 0;
        for (int i = 0; i < frames; ++i) {
            const float t = float(i) / synth::kRate;
            // The pitch climbs from 1500 Hz to 4000 Hz at the middle, 0.1 seconds in, and falls
            // back to 1500 Hz. As in the boing, the phase is accumulated because the frequency
            // moves.
            phase += synth::kTwoPi * (1500 + 2500 * std::sin(kPi * t / 0.2f)) / synth::kRate;
            // The half sine envelope is zero at both ends, so the squeak starts and stops without
            // a click.
            samples[std::size_t(i)] = 0.3f * std::sin(kPi * t / 0.2f) * std::sin(phase);
        }
        return samples;
    });
    return clip;
}

// A marching drum line's loop: a bass drum on the beat, snare rolls between, two bars at 120 bpm.
engine::AudioClipPtr DrumLineClip() {
    constexpr float beat = 0.5f;
    // Eight beats of half a second make a loop of 4 seconds. The frame count given here and the
    // one computed inside must stay the same expression, and the length a whole number of beats,
    // or the loop would stumble where it joins.
    static const engine::AudioClipPtr clip = synth::LazyClip("Drum Line", int(8 * beat * synth::kRate), [] {
        const int frames = int(8 * beat * synth::kRate);
        std::vector<float> samples(static_cast<std::size_t>(frames));
        synth::Noise noise{77u};
        for (int i = 0; i < frames; ++i) {
            const float t = float(i) / synth::kRate;
            const float inBeat = std::fmod(t, beat);
            const float eighth = std::fmod(t, beat / 2);
            // The drum is a 60 Hz tone restarted on each beat, as `inBeat` goes back to zero. By
            // then the decay has reached e to the power -9, about a ten-thousandth, so the restart
            // makes no audible jump.
            float s = 0.6f * std::exp(-inBeat * 18) * std::sin(synth::kTwoPi * 60 * inBeat);
            const int step = int(t / (beat / 2));
            // `step` counts eighths of 0.25 seconds, 0 to 15 over the loop. The snare sounds on
            // the odd ones and on 6 and 14, so a bar of eight has hits on 1, 3, 5, 6 and 7, the
            // last three running together as a fill into the next bar.
            if (step % 2 == 1 || step % 8 == 6) s += 0.25f * std::exp(-eighth * 30) * noise.White();
            samples[std::size_t(i)] = s;
        }
        return samples;
    });
    return clip;
}

// A small picture painted in code: a film camera with a red slash, shown while the spectator
// camera is off.
engine::SpritePtr CameraOffSprite() {
    static const engine::SpritePtr sprite = [] {
        auto texture = std::make_shared<engine::Texture>("Camera Off", 32, 32);
        texture->Fill({0, 0, 0, 0});
        texture->FillRect(5, 10, 16, 12, {0.9f, 0.9f, 0.9f, 1});
        texture->FillRect(21, 12, 6, 8, {0.9f, 0.9f, 0.9f, 1});
        // The slash is painted last so that it lies over the camera. Its 2 by 2 blocks step one
        // pixel at a time, overlapping into an unbroken diagonal.
        for (int i = 2; i < 30; ++i) texture->FillRect(i, i, 2, 2, {1, 0.15f, 0.1f, 1});
        texture->Apply();
        auto made = std::make_shared<engine::Sprite>();
        made->name = "Camera Off";
        made->texture = texture;
        // With 32 pixels to the unit the 32 pixel picture is one unit wide, so the scale of the
        // object that shows it is its size: 0.8 on the camera cart.
        made->pixelsPerUnit = 32;
        return made;
    }();
    return sprite;
}

// Nobody looks in a headless run: the props that only move for the eye stand still there, so a
// sim pays nothing a frame for them. What a play or a sound depends on keeps running.
void RestWhenUnseen(engine::GameObject& root) {
    const engine::RenderDevice* device = engine::RenderDevice::Current();
    // A missing device counts as unseen too. With a device that draws, everything is left running.
    if (device && device->drawsPixels()) return;
    // The `true` asks for inactive objects as well, so that props which start hidden, such as the
    // torch flames, are also at rest if they are shown later.
    for (engine::Component* component : root.GetComponentsInChildren<engine::Component>(true)) {
        // A new component that only moves things for the eye has to be added to this list, or it
        // goes on costing time in headless runs. Colliders, bodies, sounds and the components that
        // answer a snap, a hit or a touchdown are left out on purpose, as they may matter to the
        // play.
        const bool forTheEye =
            dynamic_cast<engine::Animator*>(component) || dynamic_cast<engine::AnimatorEvents*>(component) ||
            dynamic_cast<PropMotion*>(component) || dynamic_cast<FlagWave*>(component) ||
            dynamic_cast<Wind*>(component) || dynamic_cast<Orbit*>(component) ||
            dynamic_cast<RotateObject*>(component) || dynamic_cast<Lerp*>(component) ||
            dynamic_cast<LookAt*>(component) || dynamic_cast<alwaysFaceCamera*>(component) ||
            dynamic_cast<FloatingTitle*>(component) || dynamic_cast<Blimp*>(component) ||
            dynamic_cast<ObjectShake*>(component) || dynamic_cast<MoveTransform*>(component) ||
            dynamic_cast<CameraFacingBillboard*>(component) || dynamic_cast<AnimatorScore*>(component) ||
            dynamic_cast<AnimationRandomStart*>(component) || dynamic_cast<BebopHeadBob*>(component) ||
            dynamic_cast<Spin*>(component);
        // Switched off, not removed, so the pointers other components hold to it stay valid.
        if (forTheEye) component->SetEnabled(false);
    }
}

// ---- Stadium ----

engine::Transform* Find(const char* name) {
    // Null when the scene has no such object. Callers use that to leave out the prop that would
    // have hung on it.
    engine::GameObject* object = engine::Find(name);
    return object ? &object->transform() : nullptr;
}

engine::Transform* Ball() {
    engine::GameObject* ball = engine::FindWithTag("Football");
    return ball ? &ball->transform() : nullptr;
}

// A blimp circling high over the stadium, turning as it goes.
void BuildBlimp(engine::Transform* root) {
    engine::GameObject& centre = Empty(root, "Blimp Centre", {0, 0, 50});
    // The scale stretches a sphere one unit across into a hull 4 wide and high and 14 long.
    engine::GameObject& blimp =
        AddMeshPart(root, "Blimp", SphereMesh(0.5f), SolidMaterial("Blimp", {0.85f, 0.85f, 0.9f, 1}),
                    {{0, 45, 0}, {0, 0, 0}, {4, 4, 14}});
    auto& orbit = blimp.AddComponent<Orbit>();
    orbit.centerPoint = &centre.transform();
    orbit.xSpread = 70;
    orbit.zSpread = 90;
    orbit.yOffset = 45;
    orbit.rotSpeed = 0.05f;
    // The first headset generation does without the sky's dressing.
    blimp.AddComponent<Quest1Unload>();
}

// Floodlight masts at the far corners; their lamps glow towards whoever looks, and gulls circle
// the east one.
void BuildFloodlights(engine::Transform* root, engine::Camera* eye) {
    for (const float side : {-1.0f, 1.0f}) {
        engine::GameObject& mast = Empty(root, side < 0 ? "Floodlight West" : "Floodlight East", {side * 44, 0, 112});
        // The side is part of the mesh's name because the lamp panels are turned opposite ways, 30
        // degrees towards the field on either side. Under one name the two masts would claim to be
        // the same mesh.
        AddAssembly(&mast.transform(), "Mast",
                    AssembleMesh("floodlight mast " + std::to_string(int(side)),
                                 {{CylinderMesh(0.4f, 30), 0, {{0, 15, 0}}},
                                  {BoxMesh({6, 3, 0.6f}), 0, {{0, 30, 0}, {-15, -side * 30, 0}}}},
                                 1),
                    {SolidMaterial("Mast", {0.3f, 0.3f, 0.33f, 1})});
        engine::GameObject& glow = AddMeshPart(&mast.transform(), "Lamp Glow", BoxMesh({7, 4, 0.01f}),
                                               Glowing("Lamp Glow", {1, 0.97f, 0.85f, 1}), {{0, 30, -0.5f}});
        // `eye` is null when the scene has no main camera with a Camera component.
        glow.AddComponent<CameraFacingBillboard>().m_Camera = eye;
    }
    // Finds the east mast built by the loop just above, so the name here must stay the one given
    // there.
    engine::Transform* east = Find("Floodlight East");
    engine::GameObject& circle = Empty(east, "Gull Circle", {0, 34, 0});
    for (int i = 0; i < 3; ++i) {
        // The gulls start about 120 degrees apart (2.1 radians) at radii 6, 8 and 10 and heights
        // 0, 1.5 and 3 above the circle's centre. Gull 2, for one, starts at roughly (-4.0, 1.5,
        // 6.9) from it. The factor 57.3 turns the radians into degrees for the yaw, and the 90
        // added sets it across the radius.
        const float angle = float(i) * 2.1f;
        engine::GameObject& gull =
            Empty(root, "Gull " + std::to_string(i + 1),
                  circle.transform().position() + Vector3{std::cos(angle) * (6 + 2.0f * float(i)), 1.5f * float(i),
                                                          std::sin(angle) * (6 + 2.0f * float(i))},
                  angle * 57.3f + 90);
        // One solid a gull: it glides, rocking on its wings and rising and falling.
        engine::GameObject& model = AddAssembly(
            &gull.transform(), "Gull Model",
            AssembleMesh("gull",
                         {{BoxMesh({0.25f, 0.2f, 0.7f}), 0, {}}, {BoxMesh({1.9f, 0.04f, 0.35f}), 0, {{0, 0.05f, 0}}}},
                         1),
            {SolidMaterial("Gull", {0.95f, 0.95f, 0.95f, 1})});
        Animate(gull, "Gull", {{"Glide", 2.5f, 1, true}});
        // A move lists the state, the axis, the swing in degrees, the bob, the turns and the
        // cycles. Here the model rocks 15 degrees either way and rises 0.6 once in each pass of
        // "Glide", while the gull's own transform is left to RotateObject.
        Moves(gull, model.transform(), {{"Glide", {0, 0, 1}, 15, 0.6f, 0, 1}});
        // The gulls do not rock as one.
        gull.AddComponent<AnimationRandomFrame>().animationName = "Glide";
        auto& circling = gull.AddComponent<RotateObject>();
        circling.target = &circle.transform();
        // Speeds of 25, 33 and 41 let the gulls drift past one another instead of holding a fixed
        // formation.
        circling.speed = 25 + 8 * i;
        // Three animated flyers each frame: only a desktop carries them.
        gull.AddComponent<LowSettingsUnload>();
    }
}

// A turning sign on a mast by the big screen: one degree a second.
void BuildAdTower(engine::Transform* root) {
    engine::GameObject& tower = Empty(root, "Ad Tower", {-20, 0, 121});
    AddMeshPart(&tower.transform(), "Ad Mast", CylinderMesh(0.3f, 16), SolidMaterial("Mast", {0.3f, 0.3f, 0.33f, 1}),
                {{0, 8, 0}});
    engine::GameObject& sign = Empty(&tower.transform(), "Ad Sign", {0, 18, 0}, 20);
    Box(&sign.transform(), "Ad Cube", {4, 3, 4}, {0, 0, 0}, "Ad Cube", {0.1f, 0.15f, 0.35f, 1});
    // The same text twice, the second turned by 180 degrees. At -2.02 it stands just clear of the
    // cube, whose sides are 2 from the centre, so it is neither buried nor flickering in the
    // surface.
    for (int face = 0; face < 2; ++face) {
        engine::GameObject& side = Empty(&sign.transform(), "Ad Face", {0, 0, 0}, 180.0f * float(face));
        AddText(&side.transform(), "Ad Text", {0, 0, -2.02f}, "GRIDIRON", 90, kGold);
    }
    // This component is on the sign alone, so the mast and its foot stay still. The airship itself
    // does not use it but goes round by Orbit.
    sign.AddComponent<Blimp>();
    tower.AddComponent<Quest1Unload>();
}

// Cameras that follow the play: one on a cable high over the field, one on a cart along the east
// sideline, two on tripods behind the far end zone with lights that show while a play runs.
void BuildCameras(engine::Transform* root, engine::Transform* ball) {
    const Color black{0.08f, 0.08f, 0.1f, 1};
    const auto tally = Glowing("Tally Light", {1, 0.1f, 0.05f, 1});

    // The cable camera hovers above and behind the ball, looking at it.
    engine::Transform* spot = Find("Ball Spot");
    if (spot) {
        // The anchor is a child of the ball spot and moves with it at once. The skycam hangs on
        // the root and follows the anchor through LerpAndLook, which is why it needs a separate
        // object to chase.
        engine::GameObject& anchor = Empty(spot, "Skycam Anchor", {0, 14, -14});
        engine::GameObject& skycam = Empty(root, "Skycam", {0, 14, 6});
        Box(&skycam.transform(), "Skycam Body", {0.8f, 0.6f, 0.8f}, {0, 0, 0}, "Camera Body", black);
        AddMeshPart(&skycam.transform(), "Skycam Lens", CylinderMesh(0.15f, 0.4f),
                    SolidMaterial("Lens", {0.2f, 0.3f, 0.5f, 1}), {{0, 0, 0.5f}, {90, 0, 0}});
        auto& follow = skycam.AddComponent<LerpAndLook>();
        follow.trackedObject = &anchor.transform();
        // Without a ball in the scene the camera looks at the spot instead, so it always has
        // something to look at.
        follow.lookObject = ball ? ball : spot;
        follow.interval = 0.03f;
    }

    // The chain crew's man keeps by the down box as it moves.
    if (engine::Transform* downBox = Find("Down Marker")) {
        engine::GameObject& place = Empty(downBox, "Chain Crew Place", {-1.2f, 0, 0});
        // He starts at the place he will follow, taken from the marker's position, so he need not
        // cross the field from the origin in the first seconds. After that he trails the marker by
        // way of the "Chain Crew Place" child.
        engine::GameObject& crew =
            Person(root, "Chain Crew", downBox->position() + Vector3{-1.2f, 0, 0}, 90, {0.9f, 0.9f, 0.9f, 1});
        crew.AddComponent<Lerp>().trackedObject = &place.transform();
        crew.GetComponent<Lerp>()->interval = 0.02f;
    }

    // The cart drives up and down beyond the east sideline, turning round at each end.
    engine::GameObject& cart = Empty(root, "Camera Cart", {31, 0, 10});
    Box(&cart.transform(), "Cart Body", {1.4f, 0.8f, 2.4f}, {0, 0.6f, 0}, "Cart", {0.85f, 0.85f, 0.8f, 1});
    Box(&cart.transform(), "Cart Camera", {0.4f, 0.4f, 0.7f}, {0, 1.6f, 0}, "Camera Body", black);
    auto& drive = cart.AddComponent<MoveTransform>();
    // The two ends differ in z alone, so the cart keeps to its lane at x 31. It starts at z 10,
    // between them.
    drive.targetPos1 = {31, 0, 5};
    drive.targetPos2 = {31, 0, 70};
    drive.speed = 3;
    // The cart's sign says when the spectator sees the player's own eyes instead of the TV camera.
    engine::GameObject& icon = Empty(&cart.transform(), "Camera Icon", {-0.72f, 1.6f, 0}, 90);
    icon.transform().SetLocalScale({0.8f, 0.8f, 0.8f});
    icon.AddComponent<engine::SpriteRenderer>().sprite = CameraOffSprite();
    icon.AddComponent<CameraIcon>();

    // High over the west sideline a camera glides along the field, always looking back at the
    // player's end.
    engine::GameObject& cable = Empty(root, "Cable Cam", {-30, 20, 20});
    Box(&cable.transform(), "Cable Cam Body", {0.6f, 0.5f, 0.9f}, {0, 0, 0}, "Camera Body", black);
    auto& glide = cable.AddComponent<MoveTransformHorizontal>();
    glide.targetPos1 = {-30, 20, 20};
    glide.targetPos2 = {-30, 20, 80};
    glide.speed = 2;

    for (const float side : {-1.0f, 1.0f}) {
        engine::GameObject& tripod =
            Empty(root, side < 0 ? "Tripod Camera West" : "Tripod Camera East", {side * 18, 0, 114});
        AddMeshPart(&tripod.transform(), "Tripod", CylinderMesh(0.05f, 1.5f), SolidMaterial("Tripod", black),
                    {{0, 0.75f, 0}});
        // The tripods stand beyond the far end, so the head is turned by 180 degrees to look back
        // over the field. That is also the direction it keeps when there is no ball to follow.
        engine::GameObject& head = Empty(&tripod.transform(), "Tripod Head", {0, 1.7f, 0}, 180);
        Box(&head.transform(), "Tripod Camera", {0.4f, 0.4f, 0.8f}, {0, 0, 0}, "Camera Body", black);
        engine::GameObject& light =
            AddMeshPart(&head.transform(), "Tally", BoxMesh({0.12f, 0.12f, 0.05f}), tally, {{0, 0.28f, 0.3f}});
        // The light starts dark. ActivateOnSnap sits on the tripod, which stays active, and not on
        // the light it has to switch on.
        light.SetActive(false);
        if (ball) head.AddComponent<LookAt>().lookAtTarget = ball;
        tripod.AddComponent<ActivateOnSnap>().PlayAction = &light;
    }

    // Photographers kneel behind the end line, their lenses on the quarterback.
    for (int i = 0; i < 3; ++i) {
        // A height of 1.3 passes a standing figure off as a kneeling one. The camera is placed to
        // match: its centre at 1.15 is close to the head's at about 1.12 and 0.3 in front of it.
        // Another height would need another place for the camera.
        engine::GameObject& photographer =
            Person(root, "Photographer " + std::to_string(i + 1), {-8.0f + 8.0f * float(i), 0, 112}, 180,
                   {0.2f, 0.2f, 0.25f, 1}, 1.3f, {{BoxMesh({0.25f, 0.2f, 0.35f}), 0, {{0, 1.15f, 0.3f}}}}, " camera");
        photographer.AddComponent<alwaysFaceQB>();
    }
}

// What the stands hold up: a banner drawn at random, a cut-out that faces the quarterback, a sign
// asking for quiet until the snap, the team names over the benches, a flag on each stand and a
// ball the fans knock about.
void BuildStandProps(engine::Transform* root) {
    engine::GameObject& banners = Empty(root, "Fan Banners", {32.7f, 2.2f, 55}, 90);
    // The four banners are stacked in one place, as one of them is to be shown. They must be
    // children before RandomChild is added to their parent, and anything else put under "Fan
    // Banners" would join the draw.
    for (const char* text : {"GO TEAM GO", "DEFENSE!", "WE BELIEVE", "BRING THE HEAT"}) {
        engine::GameObject& banner =
            Box(&banners.transform(), "Fan Banner", {9, 1.4f, 0.05f}, {0, 0, 0}, "Fan Banner", {0.95f, 0.95f, 0.9f, 1});
        AddText(&banner.transform(), "Fan Banner Text", {0, 0, -0.04f}, text, 100, {0.7f, 0.1f, 0.1f, 1});
    }
    banners.AddComponent<RandomChild>();

    engine::GameObject& quiet = Empty(root, "Quiet Sign", {-32.7f, 2.2f, 45}, -90);
    engine::GameObject& board =
        Box(&quiet.transform(), "Quiet Board", {8, 1.2f, 0.05f}, {0, 0, 0}, "Quiet Board", {0.05f, 0.05f, 0.1f, 1});
    AddText(&board.transform(), "Quiet Text", {0, 0, -0.04f}, "QUIET PLEASE", 90, kGold);
    // The component is on the parent and switches the board, so it does not sit on the object it
    // turns off.
    quiet.AddComponent<DeActivateOnSnap>().PlayAction = &board;

    for (const bool home : {true, false}) {
        engine::GameObject& banner = Empty(root, home ? "Home Bench Banner" : "Visitor Bench Banner",
                                           {home ? -32.7f : 32.7f, 2.2f, home ? 25.0f : 80.0f}, home ? -90.0f : 90.0f);
        // The label starts empty and SetText goes on the label's own object, told by `offense`
        // which of the two teams this bench is for.
        AddText(&banner.transform(), "Bench Name", {0, 0, -0.06f}, "", 140, {1, 1, 1, 1})
            .gameObject()
            .AddComponent<SetText>()
            .offense = home;
    }

    engine::GameObject& cutout = Empty(root, "Big Head", {34.2f, 2.6f, 35});
    AddMeshPart(&cutout.transform(), "Big Head Face", CylinderMesh(0.6f, 0.03f),
                SolidMaterial("Big Head", {0.95f, 0.75f, 0.55f, 1}), {{0, 0, 0}, {90, 0, 0}});
    cutout.AddComponent<alwaysFaceCamera>();

    for (const float side : {-1.0f, 1.0f}) {
        engine::GameObject& pole = Empty(root, side < 0 ? "Flag West" : "Flag East", {side * 47, 12, 100});
        AddMeshPart(&pole.transform(), "Flag Pole", CylinderMesh(0.08f, 6),
                    SolidMaterial("Mast", {0.3f, 0.3f, 0.33f, 1}), {{0, 3, 0}});
        engine::GameObject& flag = Empty(&pole.transform(), "Flag", {0, 5.2f, 0});
        auto& wave = flag.AddComponent<FlagWave>();
        engine::Transform* hang = &flag.transform();
        // Each strip is the child of the one before, so a bend in one carries those after it
        // along. They are made in the same place here; FlagWave sets the second and third 0.9
        // along, the width of a cloth, when it first runs.
        for (int strip = 0; strip < 3; ++strip) {
            engine::GameObject& piece = Empty(hang, "Flag Strip", {0, 0, 0});
            Box(&piece.transform(), "Flag Cloth", {0.02f, 1.6f, 0.9f}, {0, -0.8f, 0.45f},
                strip % 2 ? "Flag Light" : "Flag Dark",
                strip % 2 ? Color{0.95f, 0.95f, 0.95f, 1} : Color{0.75f, 0.1f, 0.1f, 1});
            wave.strips.push_back(&piece.transform());
            hang = &piece.transform();
        }
        // FlagWave reads its gust from this Cloth's externalAcceleration and does nothing on an
        // object without one.
        flag.AddComponent<engine::Cloth>();
        flag.AddComponent<Wind>();
    }

    // A beach ball dropped into the east stand bounces on the seats.
    engine::GameObject& ball = AddMeshPart(root, "Beach Ball", SphereMesh(0.45f),
                                           SolidMaterial("Beach Ball", {1, 0.8f, 0.15f, 1}), {{40, 10, 60}});
    // On the helmets' layer: the stands hold it, nothing of the play meets it.
    ball.layer = layers::Helmet;
    ball.AddComponent<engine::SphereCollider>().SetRadius(0.45f);
    auto& body = ball.AddComponent<engine::Rigidbody>();
    body.SetMass(0.2f);
    body.SetDrag(1.5f);
    body.SetAngularDrag(4);
    ball.GetComponent<engine::SphereCollider>()->SetMaterial(
        {0.4f, 0.4f, 0.7f, engine::PhysicMaterialCombine::Average, engine::PhysicMaterialCombine::Maximum});
    // The name "collided" stands for the trigger, for the state it leads to and for the state the
    // event below listens to, so all three change together. The way back to "Rest" has no
    // condition: it is taken at the end of the state.
    auto& squash = Animate(
        ball, "Beach Ball", {{"Rest", 1, 1, true}, {"collided", 0.3f, 1, false}},
        {{"collided", engine::AnimatorParameterType::Trigger, 0}},
        {{"", "collided", {{"collided", engine::AnimatorConditionMode::If, 0}}, -1}, {"collided", "Rest", {}, 1}});
    (void)squash;
    ball.AddComponent<AnimateOnCollision>();
    Sound(ball, PadHitClip(0), 0.5f);
    ball.AddComponent<PlaySoundOnHit>();
    // Halfway through its squash the ball says so.
    engine::GameObject& voice = Empty(&ball.transform(), "Beach Ball Voice", {0, 0, 0});
    Sound(voice, nullptr, 0.8f);
    auto& boing = voice.AddComponent<RandomAudioSource>();
    boing.clips = BoingClips();
    auto& events = ball.AddComponent<AnimationEvent>();
    // The boing takes two steps: AnimatorEvents fires halfway through "collided" and runs the
    // AnimationEvent, which plays a random clip. Both callbacks hold a Ref and test it, as the
    // component may be gone when they are called. When nothing is drawn AnimatorEvents rests, so
    // the boing is silent and the thud is not.
    events.animationEvents.push_back([source = engine::Ref<RandomAudioSource>(&boing)] {
        if (source) source->Play();
    });
    ball.AddComponent<engine::AnimatorEvents>().Add("collided", 0.5f, [actions = engine::Ref<AnimationEvent>(&events)] {
        if (actions) actions->RunAnimationEvents();
    });
}

// The water cooler behind the player's bench, thudding when a ball hits it; it sits on the ground's
// layer while the teams line up and on the default one once the play is under way.
void BuildWaterCooler(engine::Transform* root) {
    engine::GameObject& cooler = AddMeshPart(root, "Water Cooler", CylinderMesh(0.3f, 0.7f),
                                             SolidMaterial("Water Cooler", {1, 0.5f, 0.05f, 1}), {{-31, 1.05f, 40}});
    // The table is a child 0.7 below the cooler's centre at 1.05, so it stands from the ground to
    // 0.7, just where the bottom of the cooler is.
    Box(&cooler.transform(), "Cooler Table", {1.2f, 0.7f, 0.6f}, {0, -0.7f, 0}, "Cooler Table", {0.3f, 0.3f, 0.32f, 1});
    cooler.AddComponent<engine::BoxCollider>().SetSize({0.6f, 1.4f, 0.6f});
    cooler.AddComponent<ToggleCollisions>();
    Sound(cooler, PadHitClip(2), 0.8f);
    cooler.AddComponent<PlaySoundOnHit>();
}

// The player's own chest, seen when he looks down; hidden while he crouches below it.
void BuildPlayerTorso() {
    engine::GameObject* rig = engine::Find("CameraRig");
    engine::GameObject* head = engine::FindWithTag("Head");
    // A scene without a rig or a tagged head gets no torso.
    if (!rig || !head) return;
    engine::GameObject& torso = Box(&rig->transform(), "Player Torso", {0.5f, 0.6f, 0.28f}, {0, 1.2f, -0.12f},
                                    "Player Torso", GameManager().primaryColor());
    engine::GameObject& point = Empty(&rig->transform(), "Torso Hide Point", {0, 1.35f, 0});
    // The toggle goes on the rig since the torso is what it hides. All of this hangs on the rig so
    // that it moves with the player, which also puts it outside the "Ambience" tree that
    // RestWhenUnseen goes through.
    auto& toggle = rig->AddComponent<ToggleBody>();
    toggle.eyes = &head->transform();
    toggle.disablePoint = &point.transform();
    toggle.body = &torso;
}

// Torches by the far goal posts, lit by the first touchdown, their flames flickering; a drum line
// behind the south end zone; a second screen over the east stand showing the live camera; a
// meter on the big screen's pillar that rises with the player's score.
void BuildShowProps(engine::Transform* root) {
    engine::GameObject& torches = Empty(root, "Touchdown Torches", {0, 0, 0});
    torches.AddComponent<ActivateOnTouchdown>();
    for (const float side : {-1.0f, 1.0f}) {
        // The stands hang on the root and the flames on `torches`, so the object with
        // ActivateOnTouchdown has nothing but the two hidden flames under it.
        AddMeshPart(root, "Torch Stand", CylinderMesh(0.25f, 3), SolidMaterial("Torch Stand", {0.25f, 0.25f, 0.28f, 1}),
                    {{side * 8, 1.5f, 112}});
        engine::GameObject& flame = Empty(&torches.transform(), "Torch Flame", {side * 8, 3.6f, 112});
        flame.SetActive(false);
        engine::GameObject& fire = AddMeshPart(&flame.transform(), "Flame", SphereMesh(0.5f),
                                               Glowing("Flame", {1, 0.5f, 0.1f, 1}), {{0, 0, 0}, {0, 0, 0}, {1, 2, 1}});
        // The shake is on the inner "Flame", so the "Torch Flame" object that gets switched on
        // keeps its place above the stand.
        auto& flicker = fire.AddComponent<ObjectShake>();
        flicker.linearIntensity = 0.08f;
        flicker.angularIntensity = 6;
    }

    // The band's yaw of -90 turns the drummers' spacing along local x into a row along z: offsets
    // of -4.5 to 4.5 put them between z 73.5 and 82.5 at x 31.
    engine::GameObject& band = Empty(root, "Drum Line", {31, 0, 78}, -90);
    for (int i = 0; i < 4; ++i) {
        // The drum hangs in front, the colour of his hands.
        engine::GameObject& drummer =
            Person(&band.transform(), "Drummer " + std::to_string(i + 1), {-4.5f + 3.0f * float(i), 0, 0}, 0,
                   {0.85f, 0.1f, 0.15f, 1}, 1.85f, {{CylinderMesh(0.3f, 0.4f), 1, {{0, 0.95f, 0.35f}}}}, " drum");
        engine::Transform* model = drummer.transform().Find("Model");
        Animate(drummer, "Drummer", {{"Drum", 0.5f, 1, true}});
        if (model) Moves(drummer, *model, {{"Drum", {1, 0, 0}, 4, 0.08f, 0, 2}});
        drummer.AddComponent<AnimationRandomFrameTime>();
    }
    // The band is music: it keeps quiet for a player who has turned the music off.
    Sound(band, DrumLineClip(), 0.35f, true, true).outputAudioMixerGroup = GameAudio().mixer->FindGroup("Music");
    band.AddComponent<MuteMusic>();

    engine::GameObject* board = engine::Find("JumboTron");
    auto* jumbo = board ? board->GetComponent<JumboTron>() : nullptr;
    // Each link may be missing: the board, its JumboTron, the camera object or its Camera. Any gap
    // leaves `live` null and the corner screen is not built.
    engine::Camera* live = jumbo && jumbo->jumboCam ? jumbo->jumboCam->GetComponent<engine::Camera>() : nullptr;
    if (live && live->targetTexture) {
        engine::GameObject& stand = Empty(root, "Corner Screen", {40, 16, 100}, 50);
        Box(&stand.transform(), "Corner Screen Frame", {10, 4, 0.4f}, {0, 0, 0.25f}, "Screen Frame",
            {0.12f, 0.12f, 0.14f, 1});
        auto picture = std::make_shared<engine::Material>("Corner Screen Picture");
        // The screen shows the texture the big screen's camera already draws into, so a second
        // picture costs no second camera.
        picture->SetMainTexture(live->targetTexture);
        engine::GameObject& screen =
            AddMeshPart(&stand.transform(), "Corner Screen Picture", BoxMesh({9.4f, 3.2f, 0.05f}), picture);
        stand.AddComponent<SmartDisplay>().jumboCamScreen = &screen;
    }

    if (board) {
        engine::GameObject& meter = Empty(root, "Score Meter", {13.5f, 4, 124.4f});
        Box(&meter.transform(), "Score Meter Face", {3, 3, 0.1f}, {0, 0, 0}, "Meter Face", {0.9f, 0.9f, 0.85f, 1});
        engine::GameObject& pivot = Empty(&meter.transform(), "Score Needle Pivot", {0, -1.2f, -0.1f});
        // The needle is 2.2 long and its centre is 1.1 above the pivot, so its foot is on the
        // pivot and a rotation swings the tip.
        Box(&pivot.transform(), "Score Needle", {0.12f, 2.2f, 0.05f}, {0, 1.1f, 0}, "Needle", {0.8f, 0.1f, 0.1f, 1});
        using Mode = engine::AnimatorConditionMode;
        // The score is whole, so "greater than 6" and "less than 7" are exact opposites, as are 20
        // and 21: no score satisfies both and the meter cannot flip back and forth. A jump from 0
        // to 21 passes through "Loud" on its way to "Wild".
        Animate(meter, "Score Meter", {{"Calm", 1, 1, true}, {"Loud", 1, 1, true}, {"Wild", 0.5f, 1, true}},
                {{"score", engine::AnimatorParameterType::Int, 0}},
                {{"Calm", "Loud", {{"score", Mode::Greater, 6}}, -1},
                 {"Loud", "Wild", {{"score", Mode::Greater, 20}}, -1},
                 {"Loud", "Calm", {{"score", Mode::Less, 7}}, -1},
                 {"Wild", "Loud", {{"score", Mode::Less, 21}}, -1}});
        // The three states swing the needle 3, 12 and 40 degrees either way. A state without a
        // move here would leave it where it last stood.
        Moves(meter, pivot.transform(),
              {{"Calm", {0, 0, 1}, 3, 0, 0, 1}, {"Loud", {0, 0, 1}, 12, 0, 0, 2}, {"Wild", {0, 0, 1}, 40, 0, 0, 2}});
        meter.AddComponent<AnimatorScore>();
    }
    root->gameObject().AddComponent<ScorePops>();
}

// ---- Locker room ----

// The dancer: in the far corner while the tutorial runs, then at the near end of the left bench, bobbing
// while music is on; a thumbstick press spins him.
void BuildDancer(engine::Transform* room) {
    // An empty object marking where he is to go; Bebop gets it as `swapTransform`. He is built at
    // the other end of the room.
    engine::GameObject& spot = Empty(room, "Dancer Spot", {-2.8f, 0, 0.4f}, 100);
    engine::GameObject& dancer = Person(room, "Bebop", {-2.6f, 0, 7.2f}, 160, GameManager().primaryColor());
    engine::Transform* model = dancer.transform().Find("Model");
    using Mode = engine::AnimatorConditionMode;
    // The trigger "start" takes him out of "Wait", and "MusicPlaying" moves him between "Idle" and
    // "Bob". No transition leads into the two spins, so they have to be played by name from
    // outside the graph; they return to "Idle" at their end by themselves, and from there to "Bob"
    // if music is on.
    auto& animator = Animate(dancer, "Bebop",
                             {{"Wait", 1, 1, true},
                              {"Idle", 2, 1, true},
                              {"Bob", 0.5f, 1, true},
                              {"Spin_Left", 0.8f, 1, false},
                              {"Spin_Right", 0.8f, 1, false}},
                             {{"start", engine::AnimatorParameterType::Trigger, 0},
                              {"MusicPlaying", engine::AnimatorParameterType::Bool, 0}},
                             {{"Wait", "Idle", {{"start", Mode::If, 0}}, -1},
                              {"Idle", "Bob", {{"MusicPlaying", Mode::If, 0}}, -1},
                              {"Bob", "Idle", {{"MusicPlaying", Mode::IfNot, 0}}, -1},
                              {"Spin_Left", "Idle", {}, 1},
                              {"Spin_Right", "Idle", {}, 1}});
    if (model) {
        // "Wait" has no move, so he stands still in it. The spins differ in the sign of their one
        // full turn, with a single hop of 0.15.
        Moves(dancer, *model,
              {{"Idle", {0, 0, 1}, 3, 0, 0, 1},
               {"Bob", {1, 0, 0}, 10, 0.06f, 0, 2},
               {"Spin_Left", {0, 0, 1}, 0, 0.15f, -1, 1},
               {"Spin_Right", {0, 0, 1}, 0, 0.15f, 1, 1}});
    }
    dancer.AddComponent<Bebop>().swapTransform = &spot.transform();
    dancer.AddComponent<BebopHeadBob>().bebopAnimator = &animator;
    dancer.AddComponent<Spin>().anim = &animator;
    // He joins in a moment after the player walks in.
    dancer.AddComponent<AnimationRandomStart>();
    auto& jersey = dancer.AddComponent<SetMaterialProperties>();
    // The name has to be the one Person makes up for his cloth, his own name followed by " Cloth".
    jersey.material = SolidMaterial("Bebop Cloth", GameManager().primaryColor());
    jersey.offense = true;
    jersey.swapForHomeGame = false;
}

// Pennants of the teams still to be won, each behind a padlock until the career has unlocked it.
void BuildLockedPennants(engine::Transform* room) {
    engine::GameObject& row = Empty(room, "Team Pennants", {-3.9f, 2.5f, 4.2f}, -90);
    const auto& teams = Conference().teams;
    for (int slot = LogoSlider::FIRST_UNLOCKED; slot < LogoSlider::TRACK_SLOTS; ++slot) {
        const int team = LogoSlider::teams[std::size_t(slot)];
        // The remainder keeps the index within the conference's list, which must therefore not be
        // empty.
        const Team& shown = teams.at(std::size_t(team) % teams.size());
        const float x = -1.2f + 0.8f * float(slot - LogoSlider::FIRST_UNLOCKED);
        engine::GameObject& pennant = Box(&row.transform(), "Pennant " + shown.name, {0.6f, 0.4f, 0.02f}, {x, 0, 0},
                                          "Pennant " + shown.name, shown.color);
        AddText(&pennant.transform(), "Pennant Name", {0, 0, -0.02f}, engine::Uppercase(shown.name), 7, shown.color2);
        // The pennant and its lock share one place. The pennant starts hidden and the LockIcon is
        // handed it as `div`, so one of the two is seen at a time.
        pennant.SetActive(false);
        engine::GameObject& lock = Box(&row.transform(), "Pennant Lock", {0.6f, 0.4f, 0.02f}, {x, 0, 0},
                                       "Pennant Locked", {0.25f, 0.25f, 0.28f, 1});
        Box(&lock.transform(), "Padlock", {0.14f, 0.12f, 0.03f}, {0, -0.03f, -0.02f}, "Padlock", kGold);
        AddMeshPart(&lock.transform(), "Shackle", TorusMesh(0.05f, 0.012f), SolidMaterial("Padlock", kGold),
                    {{0, 0.05f, -0.02f}});
        auto& icon = lock.AddComponent<LockIcon>();
        // Counted from 1: the first slot that starts locked gets 1, the next 2, and so on along
        // the row.
        icon.unlockAt = slot - LogoSlider::FIRST_UNLOCKED + 1;
        icon.div = &pennant;
    }
}

// Things lying about: a towel, a bottle or a ball on the bench, one of the posters on the wall,
// the toy dog the player can pick up, and the team's colours on the wall's stripe.
void BuildRoomOddments(engine::Transform* room) {
    engine::GameObject& item = AddMeshPart(room, "Bench Item", BoxMesh({0.3f, 0.05f, 0.5f}),
                                           SolidMaterial("Bench Item", {0.9f, 0.9f, 0.92f, 1}), {{-2.4f, 0.55f, 2.2f}});
    item.AddComponent<RandomMesh>().meshes = {BoxMesh({0.3f, 0.05f, 0.5f}), CylinderMesh(0.05f, 0.22f),
                                              SphereMesh(0.1f)};

    // Like the fan banners, the posters share one place and RandomChild draws among the children
    // it finds.
    engine::GameObject& posters = Empty(room, "Posters", {-1.2f, 1.8f, -2.93f}, 180);
    for (const char* text : {"NO PAIN\nNO GAIN", "PLAY LIKE\nA CHAMPION", "ONE TEAM\nONE DREAM"}) {
        engine::GameObject& poster =
            Box(&posters.transform(), "Poster", {0.7f, 0.9f, 0.01f}, {0, 0, 0}, "Poster", {0.1f, 0.12f, 0.25f, 1});
        AddText(&poster.transform(), "Poster Text", {0, 0, -0.01f}, text, 9, kGold);
    }
    posters.AddComponent<RandomChild>();

    // The dog squeaks when picked up.
    engine::GameObject& dog = *engine::GameObject::Create("Pupper", room);
    dog.transform().SetLocalPosition({-2.3f, 0.6f, 3.8f});
    dog.transform().SetLocalEulerAngles({0, 30, 0});
    const auto fur = SolidMaterial("Pupper", {0.75f, 0.55f, 0.3f, 1});
    Box(&dog.transform(), "Pupper Body", {0.12f, 0.1f, 0.22f}, {0, 0, 0}, "Pupper", {0.75f, 0.55f, 0.3f, 1});
    AddMeshPart(&dog.transform(), "Pupper Head", SphereMesh(0.07f), fur, {{0, 0.07f, 0.12f}});
    for (const float x : {-0.05f, 0.05f})
        for (const float z : {-0.08f, 0.08f})
            Box(&dog.transform(), "Pupper Leg", {0.03f, 0.08f, 0.03f}, {x, -0.07f, z}, "Pupper",
                {0.75f, 0.55f, 0.3f, 1});
    auto& held = dog.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, the dog stays where it was put instead of being pushed about
    // or falling by physics.
    held.SetIsKinematic(true);
    held.SetUseGravity(false);
    dog.AddComponent<engine::BoxCollider>().SetSize({0.16f, 0.22f, 0.3f});
    auto& toy = dog.AddComponent<Pupper>();
    toy.highlight = &dog.transform();
    toy.pickupSound = &Sound(dog, SqueakClip(), 0.7f);

    // The stripe belongs to the room and not to these props, so it is looked up, and left alone if
    // the room has none.
    if (engine::GameObject* stripe = engine::Find("Stripe")) {
        auto& colours = stripe->AddComponent<SetMaterialProperties>();
        colours.material = SolidMaterial("Locker Stripe", {0.7f, 0.1f, 0.1f, 1});
        colours.offense = true;
        colours.swapForHomeGame = false;
    }
}

// The kickoff clock over the left lockers, and a screen over the right ones showing the room from
// the corner camera five times a second.
void BuildRoomScreens(engine::Transform* room) {
    engine::GameObject& clock = Empty(room, "Kickoff Clock", {-3.92f, 2.6f, 0.2f}, -90);
    Box(&clock.transform(), "Kickoff Clock Face", {1.1f, 0.4f, 0.04f}, {0, 0, 0.03f}, "Clock Face",
        {0.02f, 0.02f, 0.03f, 1});
    AddText(&clock.transform(), "Kickoff Label", {0, 0.12f, -0.01f}, "KICKOFF IN", 5, kGold);
    AddText(&clock.transform(), "Kickoff Time", {0, -0.05f, -0.01f}, "10:00:00", 12, {1, 0.2f, 0.15f, 1})
        .gameObject()
        .AddComponent<SC_CountdownTimer>();

    // The same texture is the corner camera's target and the TV's picture; that is the whole link
    // between the two.
    auto view = std::make_shared<engine::Texture>("Locker Cam", 160, 120);
    view->repeat = false;
    engine::GameObject& corner = Empty(room, "Locker Cam", {3.6f, 2.7f, -2.6f});
    corner.transform().SetLocalEulerAngles({20, -30, 0});
    Box(&corner.transform(), "Locker Cam Body", {0.15f, 0.12f, 0.25f}, {0, 0, 0}, "Camera Body",
        {0.08f, 0.08f, 0.1f, 1});
    auto& camera = corner.AddComponent<engine::Camera>();
    camera.targetTexture = view;
    camera.fieldOfView = 80;
    camera.depth = -3;
    // Switched off so that it does not draw the room every frame. The rendercam on the TV gets the
    // camera instead and sets its pace.
    camera.SetEnabled(false);
    engine::GameObject& tv = Empty(room, "Locker TV", {3.9f, 2.45f, 2.4f}, 90);
    Box(&tv.transform(), "Locker TV Frame", {0.9f, 0.56f, 0.06f}, {0, 0, 0.04f}, "Screen Frame",
        {0.12f, 0.12f, 0.14f, 1});
    auto picture = std::make_shared<engine::Material>("Locker TV Picture");
    picture->SetMainTexture(view);
    AddMeshPart(&tv.transform(), "Locker TV Picture", BoxMesh({0.8f, 0.48f, 0.01f}), picture);
    auto& pace = tv.AddComponent<rendercam>();
    pace.renderCam = &camera;
}

}  // namespace

// ---- Components ----

const PropMotion::Move* PropMotion::MoveOf(const std::string& state) const {
    for (const Move& move : moves) {
        if (move.state == state) return &move;
    }
    return nullptr;
}

void PropMotion::LateUpdate() {
    auto* animator = GetComponent<engine::Animator>();
    if (!animator || !part) return;
    const Move* move = MoveOf(animator->currentStateName(0));
    // A state without a move leaves the part in the pose it had last; it is not reset.
    if (!move) return;
    const float t = animator->normalizedTime(0);
    // Whole numbers of cycles bring the sine back to zero at the end of a pass, so a looping state
    // joins up without a jump. "Bob" has 2 cycles and a swing of 10: at a quarter of the way the
    // phase is half a circle, the body upright and at its full 0.06 height; at an eighth it leans
    // 10 degrees at about 0.042.
    const float phase = 2 * kPi * move->cycles * t;
    const engine::Quaternion swing = engine::math::AngleAxis(move->swing * std::sin(phase), move->axis);
    // The cap at 1 stops a spin after its full turn, where the part faces as it did at the start,
    // even if the state's time runs on past its end.
    const engine::Quaternion turn = engine::math::AngleAxis(360 * move->turns * std::min(t, 1.0f), {0, 1, 0});
    // The swing is applied first and the turn after it, so the lean goes round with the body. The
    // rotation is replaced outright, so one given to the part when it was built is lost.
    part->SetLocalRotation(turn * swing);
    Vector3 at = part->localPosition();
    // Half the phase under an absolute value gives one rise and fall for each cycle and never goes
    // below zero. The height is set, not added; x and z are kept.
    at.y = move->bob * std::abs(std::sin(phase / 2));
    part->SetLocalPosition(at);
}

void FlagWave::LateUpdate() {
    const auto* cloth = GetComponent<engine::Cloth>();
    if (!cloth || strips.empty()) return;
    // The gust's strength eases in; the strips hang from one another, so small bends add up.
    const float push = std::min(glm::length(cloth->externalAcceleration) / 12.0f, 1.0f);
    // The strength closes a share of the gap each frame, about 3 percent at 72 frames a second.
    // The cap at 1 keeps a frame longer than half a second from overshooting.
    blow += (push - blow) * std::min(engine::Time::deltaTime * 2, 1.0f);
    const float ripple = engine::Time::time * 6;
    for (std::size_t i = 0; i < strips.size(); ++i) {
        if (!strips[i]) continue;
        // Lift is given to the first strip alone, up to 70 degrees, as the others inherit it from
        // their parent. At half strength that is 35 degrees, with the later strips bending up to 5
        // degrees either way.
        const float lift = i == 0 ? 70 * blow : 0;
        // Each strip lags the one before by a radian, so the ripple travels from the pole to the
        // free edge.
        const float bend = 10 * blow * std::sin(ripple - float(i));
        strips[i]->SetLocalEulerAngles({0, i == 0 ? 0 : bend, -lift});
        // Hangs the strip on the far edge of the one before, 0.9 being the cloth's width. The
        // first keeps its place at the pole.
        if (i > 0) strips[i]->SetLocalPosition({0, 0, 0.9f});
    }
}

// Each pop is a new object of its own at `at`, outside the "Ambience" tree. The text sits on a
// child so that PlusIcon has a number to handle apart from the pop itself.
void ScorePops::Pop(const std::string& text) const {
    engine::GameObject& pop = *engine::GameObject::Create("Score Pop");
    pop.transform().SetPosition(at);
    pop.transform().SetEulerAngles({0, 0, 0});
    engine::GameObject& number = *engine::GameObject::Create("Score Pop Number", &pop.transform());
    auto& label = number.AddComponent<engine::TextLabel>();
    label.text = text;
    label.fontSize = 200;
    label.color = kGold;
    auto& icon = pop.AddComponent<PlusIcon>();
    icon.number = &number.transform();
    icon.duration = 1.2f;
}

// ---- Builders ----

void BuildStadiumAmbience() {
    // Made without a parent and left at the origin, so the positions in the stadium's builders can
    // be read as places in the world.
    engine::GameObject& props = *engine::GameObject::Create("Ambience");
    engine::Transform* root = &props.transform();
    engine::GameObject* eye = engine::FindWithTag("MainCamera");
    BuildBlimp(root);
    BuildFloodlights(root, eye ? eye->GetComponent<engine::Camera>() : nullptr);
    BuildAdTower(root);
    BuildCameras(root, Ball());
    BuildStandProps(root);
    BuildShowProps(root);
    BuildWaterCooler(root);
    BuildPlayerTorso();
    // Comes last because it reaches only the components that exist under the root at this moment.
    RestWhenUnseen(props);
}

void BuildLockerRoomAmbience(engine::Transform* room) {
    // A child of the room, so the positions in the locker room's builders are the room's own and
    // move with it.
    engine::GameObject& props = *engine::GameObject::Create("Ambience", room);
    engine::Transform* at = &props.transform();
    BuildDancer(at);
    BuildLockedPennants(at);
    BuildRoomOddments(at);
    BuildRoomScreens(at);
    RestWhenUnseen(props);
}

void BuildTitleAmbience(engine::Transform& head) {
    // The hint hangs below the view wherever the player looks, catching up with the head slowly.
    engine::GameObject& props = *engine::GameObject::Create("Ambience");
    engine::GameObject& follow = *engine::GameObject::Create("Title Hint", &props.transform());
    // The board is a child set 0.8 below and 1.6 ahead of this object, so following the head here
    // carries it along. `head` is kept by address and must last as long as the hint.
    follow.AddComponent<FloatingTitle>().target = &head;
    follow.GetComponent<FloatingTitle>()->rotateSpeed = 1.5f;
    engine::GameObject& board =
        AddBoard(&follow.transform(), "Title Hint Board", {0, -0.8f, 1.6f}, {0.62f, 0.1f}, {0.03f, 0.05f, 0.1f, 1});
    AddText(&board.transform(), "Title Hint Text", {0, 0, -0.01f}, "PULL A TRIGGER TO PLAY", 3, kGold);

    // The title's theme, which stays quiet for a player who has turned the music off.
    engine::GameObject& theme = *engine::GameObject::Create("Title Theme", &props.transform());
    // The spatial blend of 0 makes the theme flat, the same wherever the head is or turns, unlike
    // the props' sounds. It takes the first track's locker room clip, so the list of tracks must
    // not be empty.
    Sound(theme, MusicTracks().front().lockerClip, 0.6f, true, true, 0).outputAudioMixerGroup =
        GameAudio().mixer->FindGroup("Music");
    theme.AddComponent<MuteMusic>();
    RestWhenUnseen(props);
}

}  // namespace content
