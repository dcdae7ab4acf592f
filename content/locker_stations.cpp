/*
 * Builds the things the player handles or looks at in the locker room: the board for drawing
 * plays, the rows of sliding knobs for appearance and settings, and the display of the team's
 * body, banner, cap and logos. Each builder creates plain objects under the place it is given,
 * adds the game's components and fills in their references and limits; what happens during play is
 * left to those components. The knobs share one track and knob layout, and the bodies are rebuilt
 * through a callback when the team is repainted. Within the board the order counts, since the
 * defenders look up player tokens that must already exist.
 */
#include "content/locker_stations.h"

#include <array>
#include <string>

#include "content/league_bodies.h"
#include "content/logos.h"
#include "content/meshes.h"
#include "content/voices.h"
#include "engine/audio/audio_source.h"
#include "game/presentation/announcer.h"
#include "content/player_model.h"
#include "content/scene_kit.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/interaction/pickupable.h"
#include "game/lockerroom/knob.h"
#include "game/lockerroom/logo_slider.h"
#include "game/lockerroom/team_display.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/whiteboard.h"
#include "game/modes/conference.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// Shared by the pen and the board's line and joint marks, so what is drawn has the colour of the
// pen.
constexpr Color INK{0.1f, 0.15f, 0.55f, 1};
constexpr Color LABEL{1, 0.9f, 0.5f, 1};
// The board's drawable half-width and its top and bottom, in board units from the line of scrimmage.
constexpr float BOARD_HALF_WIDTH = 0.38f;
// Top and bottom are not symmetric about the line of scrimmage: their middle is (0.33 - 0.13) / 2
// = 0.1 and their distance 0.46. The panel and the side lines are centred on that 0.1, which is
// written out as a number there, so a change here has to be carried over by hand.
constexpr float BOARD_TOP = 0.33f;
constexpr float BOARD_BOTTOM = -0.13f;

engine::GameObject& Solid(engine::Transform* parent, const std::string& name, const Vector3& size, const Vector3& at,
                          const Color& color) {
    PartPose pose;
    pose.position = at;
    return AddMeshPart(parent, name, BoxMesh(size), SolidMaterial(name, color), pose);
}

// A kinematic body with a box: what a hand's touch finds.
void MakeTouchable(engine::GameObject& object, const Vector3& size) {
    auto& body = object.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, so the object stays where it is placed or moved to instead of
    // being pushed away or falling.
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    object.AddComponent<engine::BoxCollider>().SetSize(size);
}

// Made on the first call and shared from then on, so a colour belongs on the renderer and not in
// the texture, where it would change every user of the sprite.
engine::SpritePtr WhiteSprite() {
    static engine::SpritePtr sprite = [] {
        auto texture = std::make_shared<engine::Texture>("White", 8, 8);
        texture->Fill({1, 1, 1, 1});
        texture->Apply();
        auto s = std::make_shared<engine::Sprite>();
        s->name = "White";
        s->texture = texture;
        // Eight pixels at 8 / 0.03 pixels per unit make a square 0.03 wide at scale 1; at the 0.6
        // used for the directions it is 0.018.
        s->pixelsPerUnit = 8 / 0.03f;
        return engine::SpritePtr(s);
    }();
    return sprite;
}

engine::GameObject& SpriteAt(engine::Transform* parent, const std::string& name, const Vector3& at,
                             const Vector3& scale) {
    engine::GameObject& object = *engine::GameObject::Create(name, parent);
    object.transform().SetLocalPosition(at);
    object.transform().SetLocalScale(scale);
    auto& renderer = object.AddComponent<engine::SpriteRenderer>();
    renderer.sprite = WhiteSprite();
    renderer.color = DPadHighlight::DARK;
    return object;
}

// The pen and the eraser: grabbed from a tray, back on it a while after they are dropped.
engine::GameObject& AddTool(const std::string& name, const Vector3& at, const Vector3& size, const Vector3& meshAt,
                            const Color& color) {
    // Tray and tool are created without a parent, so `at` is a world position. The tool is not a
    // child of its tray, and can be carried off without it.
    engine::GameObject& tray = *engine::GameObject::Create(name + " Tray");
    // The shelf's centre is 0.01 below the tool's underside and the shelf is 0.01 thick, which
    // leaves a gap of 0.005, so the two colliders do not start out overlapping. This counts on a
    // tool whose mesh has no vertical offset.
    tray.transform().SetPosition(at - Vector3{0, size.y / 2 + 0.01f, 0});
    Solid(&tray.transform(), name + " Tray Shelf", {0.14f, 0.01f, 0.08f}, {0, 0, 0}, {0.5f, 0.5f, 0.55f, 1});
    tray.AddComponent<engine::BoxCollider>().SetSize({0.14f, 0.01f, 0.08f});

    engine::GameObject& tool = *engine::GameObject::Create(name);
    tool.transform().SetPosition(at);
    auto& body = tool.AddComponent<engine::Rigidbody>();
    body.SetMass(0.1f);
    // Starts kinematic, so the tool hovers just over its shelf until something takes it.
    body.SetIsKinematic(true);
    auto& box = tool.AddComponent<engine::BoxCollider>();
    box.SetSize(size);
    // The collider gets the same offset as the visible body. That lets the origin be somewhere
    // other than the middle, as with the pen, whose origin is its tip.
    box.SetCenter(meshAt);
    Solid(&tool.transform(), name + " Body", size, meshAt, color);
    return tool;
}

}  // namespace

// Makes the four route prefabs known by name; the functions given here build a fresh object each
// time they run. The visible part is a child of an empty root, so the root can be scaled and
// turned while the child keeps its own size and offset. BuildWhiteboard calls this before it hands
// the board's two names to its components.
void RegisterRouteMarks() {
    // Unit length along y: the drawing scales it to the segment.
    engine::RegisterPrefab(BOARD_MARK, [] {
        engine::GameObject& mark = *engine::GameObject::Create(BOARD_MARK);
        // Minus z is the side the player sees. The ink is 0.002 thick and centred at -0.002, so it
        // covers -0.003 to -0.001 and lies in front of the panel.
        Solid(&mark.transform(), "Ink", {0.006f, 1, 0.002f}, {0, 0, -0.002f}, INK);
        return &mark;
    });
    engine::RegisterPrefab(BOARD_JOINT, [] {
        engine::GameObject& joint = *engine::GameObject::Create(BOARD_JOINT);
        // Wider than the line, 0.01 against 0.006, so it covers the notch where two segments meet
        // at an angle. The field's joint does the same with 0.45 against 0.25.
        Solid(&joint.transform(), "Ink Dot", {0.01f, 0.01f, 0.002f}, {0, 0, -0.002f}, INK);
        return &joint;
    });
    engine::RegisterPrefab(FIELD_ROUTE_LINE, [] {
        engine::GameObject& line = *engine::GameObject::Create(FIELD_ROUTE_LINE);
        Solid(&line.transform(), "Route Paint", {0.25f, 1, 0.01f}, {0, 0, 0}, {1, 0.85f, 0.1f, 1});
        return &line;
    });
    engine::RegisterPrefab(FIELD_ROUTE_JOINT, [] {
        engine::GameObject& joint = *engine::GameObject::Create(FIELD_ROUTE_JOINT);
        Solid(&joint.transform(), "Route Dot", {0.45f, 0.45f, 0.01f}, {0, 0, 0}, {1, 0.6f, 0.1f, 1});
        return &joint;
    });
}

// Everything hangs from `place`, whose origin is the middle of the line of scrimmage. The drawing
// component, the body and the trigger go on `place` itself, so build one board per place. The
// tools and the snapping surface are the exception: they stand free in the world and are tied to
// the board by references alone.
void BuildWhiteboard(engine::Transform* place) {
    RegisterRouteMarks();
    AddBoard(place, "Whiteboard Panel", {0, 0.1f, 0.012f}, {0.82f, 0.52f}, {0.96f, 0.96f, 0.94f, 1});
    Solid(place, "Line Of Scrimmage", {BOARD_HALF_WIDTH * 2, 0.003f, 0.002f}, {0, 0, 0.004f}, {0.6f, 0.6f, 0.65f, 1});
    AddText(place, "Whiteboard Sign", {0, 0.39f, 0}, "DRAW YOUR PLAY", 2.2f, LABEL);
    auto& board = place->gameObject().AddComponent<Drawing>();
    board.mark = BOARD_MARK;
    board.markJoint = BOARD_JOINT;
    // What the eraser touches.
    auto& body = place->gameObject().AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    auto& trigger = place->gameObject().AddComponent<engine::BoxCollider>();
    trigger.SetSize({0.82f, 0.52f, 0.03f});
    trigger.SetCenter({0, 0.1f, 0});
    // A trigger reports the touch without stopping anything, so pen, eraser and hand can reach the
    // board's surface.
    trigger.SetIsTrigger(true);

    // The limits are passed on as empty objects under the place, so they move and turn with the
    // board. The red lines further down only show them and have to be kept at the same values.
    const auto border = [&](const char* name, const Vector3& at) {
        engine::GameObject& b = *engine::GameObject::Create(name, place);
        b.transform().SetLocalPosition(at);
        return engine::Ref<engine::Transform>(&b.transform());
    };
    board.leftBorder = border("Left Border", {-BOARD_HALF_WIDTH, 0, 0});
    board.rightBorder = border("Right Border", {BOARD_HALF_WIDTH, 0, 0});
    board.topBorder = border("Top Border", {0, BOARD_TOP, 0});
    board.bottomBorder = border("Bottom Border", {0, BOARD_BOTTOM, 0});
    Solid(place, "Top Border Line", {BOARD_HALF_WIDTH * 2, 0.004f, 0.002f}, {0, BOARD_TOP, 0.004f}, {0.8f, 0.2f, 0.2f, 1});
    Solid(place, "Bottom Border Line", {BOARD_HALF_WIDTH * 2, 0.004f, 0.002f}, {0, BOARD_BOTTOM, 0.004f}, {0.8f, 0.2f, 0.2f, 1});
    Solid(place, "Left Border Line", {0.004f, BOARD_TOP - BOARD_BOTTOM, 0.002f}, {-BOARD_HALF_WIDTH, 0.1f, 0.004f},
          {0.8f, 0.2f, 0.2f, 1});
    Solid(place, "Right Border Line", {0.004f, BOARD_TOP - BOARD_BOTTOM, 0.002f}, {BOARD_HALF_WIDTH, 0.1f, 0.004f},
          {0.8f, 0.2f, 0.2f, 1});
    Solid(place, "Ball Mark", {0.012f, 0.012f, 0.004f}, {0, 0, 0.002f}, {0.5f, 0.3f, 0.1f, 1});

    // The ten offensive tokens, a handle each.
    const Vector3 tokenSize{0.028f, 0.028f, 0.008f};
    // Indices 7 to 9 are the receivers, with blue faces; 0 to 6 are dark. No position is set here,
    // so every token and handle begins at the board's origin.
    for (int i = 0; i < 10; ++i) {
        engine::GameObject& token = *engine::GameObject::Create("Token " + std::to_string(i), place);
        const bool receiver = i >= 7;
        Solid(&token.transform(), "Token Face", tokenSize, {0, 0, 0}, receiver ? Color{0.15f, 0.35f, 0.8f, 1} : Color{0.2f, 0.2f, 0.25f, 1});
        AddText(&token.transform(), "Token Number", {0, 0, -0.005f}, std::to_string(i), 1.1f, {1, 1, 1, 1});
        // Under the token, so whatever is put in the container follows the token when it moves.
        engine::GameObject& container = *engine::GameObject::Create("Route Container", &token.transform());
        auto& slider = token.AddComponent<PlayerSlider>();
        slider.playerIndex = i;
        slider.routeContainer = engine::Ref<engine::Transform>(&container.transform());
        slider.mark = BOARD_MARK;
        slider.markJoint = BOARD_JOINT;
        // Added in index order, so entry i is the token with playerIndex i. The defenders below
        // rely on this when they ask for receivers by number.
        board.playerSliders.emplace_back(&slider);

        // The handle is a sibling of the token, not its child, so moving one does not drag the
        // other along. It has no visible part, which is why the highlight is set to the token.
        engine::GameObject& handle = *engine::GameObject::Create("Token Handle " + std::to_string(i), place);
        MakeTouchable(handle, {0.03f, 0.03f, 0.03f});
        auto& target = handle.AddComponent<PlayerSliderTarget>();
        target.slider = engine::Ref<PlayerSlider>(&slider);
        target.highlight = engine::Ref<engine::Transform>(&token.transform());
    }

    // Defender tokens: two cornerbacks on the wide receivers, three deep backs, two linebackers.
    const auto defender = [&](const std::string& name, const Vector3& at) -> engine::GameObject& {
        engine::GameObject& token = *engine::GameObject::Create(name, place);
        token.transform().SetLocalPosition(at);
        Solid(&token.transform(), "Defender Face", {0.024f, 0.024f, 0.006f}, {0, 0, 0}, {0.75f, 0.15f, 0.15f, 1});
        return token;
    };
    // Valid only after the token loop has run, since the index is not checked.
    const auto slider = [&](int i) { return board.playerSliders[static_cast<size_t>(i)]; };
    auto& cbLeft = defender("Cornerback Left", {-0.3f, 0.06f, 0}).AddComponent<DefenseSliderCB>();
    cbLeft.receiver = slider(7);
    cbLeft.sign = -1;
    auto& cbRight = defender("Cornerback Right", {0.3f, 0.06f, 0}).AddComponent<DefenseSliderCB>();
    cbRight.receiver = slider(9);
    cbRight.sign = 1;
    for (const int sign : {-1, 0, 1}) {
        // The one sign gives name, side and place: -1, 0 and 1 become Deep Back 0, 1 and 2 at x
        // -0.1, 0 and 0.1.
        auto& db = defender("Deep Back " + std::to_string(sign + 1), {0.1f * sign, 0.15f, 0}).AddComponent<DefenseSliderDB>();
        db.sign = sign;
        db.receivers = {slider(7), slider(8), slider(9)};
    }
    for (const int sign : {-1, 1}) {
        auto& lb = defender(sign < 0 ? "Linebacker Left" : "Linebacker Right", {0.05f * sign, 0.08f, 0})
                       .AddComponent<DefenseSliderLB>();
        lb.sign = sign;
        // Unlike the deep backs, the linebackers also get tokens 0 and 6 besides the three
        // receivers.
        lb.receivers = {slider(0), slider(6), slider(7), slider(8), slider(9)};
    }

    // The pen (its tip is its origin, pointing at the board) and the eraser, on trays under the board.
    const Vector3 origin = place->position();
    // The body is 0.12 long and centred at -0.06, so it reaches from -0.12 to 0 and the tip lies
    // exactly on the pen's origin.
    engine::GameObject& pen = AddTool("Marker", origin + Vector3{0.3f, -0.21f, -0.08f}, {0.014f, 0.014f, 0.12f},
                                      {0, 0, -0.06f}, INK);
    auto& penGrab = pen.AddComponent<Pickupable>();
    penGrab.snapPosition = true;
    // Held, the pen's tip is where the hand is each frame: pressed past the board it stays snapped.
    for (const bool right : {true, false}) {
        // The hold gets no offset, so it coincides with the pen's origin, the tip.
        engine::GameObject& hold = *engine::GameObject::Create(right ? "Marker Right Hold" : "Marker Left Hold", &pen.transform());
        hold.SetActive(false);
        (right ? penGrab.rightHandHold : penGrab.leftHandHold) = engine::Ref<engine::GameObject>(&hold);
    }
    engine::GameObject& surface = *engine::GameObject::Create("Whiteboard Surface");
    surface.transform().SetPosition(place->TransformPoint({-0.0f, 0.1f, 0}));
    // The pen snaps in a window from half this scale left and below the centre to a whole scale
    // right and above.
    surface.transform().SetLocalScale({0.82f, 0.26f, 1});
    // With the scale above, the window starts at the panel's left edge, x = -0.41, and ends at its
    // top edge, y = 0.1 + 0.26 = 0.36. The snap point is the pen itself, since its origin is the
    // tip.
    penGrab.snapPlane = engine::Ref<engine::Transform>(&surface.transform());
    penGrab.snapPoint = engine::Ref<engine::Transform>(&pen.transform());
    penGrab.highlight = engine::Ref<engine::Transform>(&pen.transform());
    board.marker = engine::Ref<engine::GameObject>(&pen);
    board.markerPickupable = engine::Ref<Pickupable>(&penGrab);
    engine::GameObject& eraser = AddTool("Eraser", origin + Vector3{-0.3f, -0.21f, -0.05f}, {0.07f, 0.03f, 0.035f},
                                         {0, 0, 0}, {0.85f, 0.85f, 0.9f, 1});
    eraser.AddComponent<Pickupable>().highlight = engine::Ref<engine::Transform>(&eraser.transform());
    board.eraser = engine::Ref<engine::GameObject>(&eraser);
    AddText(place, "Tools Sign", {0, -0.22f, -0.06f}, "PEN: DRAW FROM A PLAYER   ERASER: RESET THE PLAY", 1.1f, LABEL);

    // The controller diagram of the selected play, right of the board.
    engine::GameObject& pad = *engine::GameObject::Create("Play Diagram", place);
    // The outermost square of the left stick ends at 0.5 - 0.05 - 0.03 - 0.009 = 0.411, just past
    // the panel's edge at 0.41.
    pad.transform().SetLocalPosition({0.5f, 0.1f, 0});
    auto& highlight = pad.AddComponent<DPadHighlight>();
    AddText(&pad.transform(), "Play Diagram Sign", {0, 0.1f, 0}, "SELECTED PLAY", 1.2f, LABEL);
    const auto stick = [&](const char* name, float x) {
        engine::GameObject& s = SpriteAt(&pad.transform(), name, {x, 0, 0}, {1, 1, 1});
        // The order of creation is the order of the children: 0 left, 1 up, 2 right, 3 down. The
        // GetChild calls below depend on it, so change both together.
        for (int d = 0; d < 4; ++d) {
            static constexpr std::array<const char*, 4> names{"Left", "Up", "Right", "Down"};
            static constexpr std::array<Vector3, 4> at{{{-0.03f, 0, 0}, {0, 0.03f, 0}, {0.03f, 0, 0}, {0, -0.03f, 0}}};
            SpriteAt(&s.transform(), names[static_cast<size_t>(d)], at[static_cast<size_t>(d)] - Vector3{0, 0, 0.001f},
                     {0.6f, 0.6f, 1});
        }
        return &s;
    };
    engine::GameObject* left = stick("Left Stick", -0.05f);
    engine::GameObject* right = stick("Right Stick", 0.05f);
    highlight.lJoy = engine::Ref<engine::GameObject>(left);
    highlight.rJoy = engine::Ref<engine::GameObject>(right);
    // Both sticks show the same direction lit: the lit stick tells which of them it is.
    engine::Transform& r = right->transform();
    highlight.left = engine::Ref<engine::GameObject>(&r.GetChild(0)->gameObject());
    highlight.up = engine::Ref<engine::GameObject>(&r.GetChild(1)->gameObject());
    highlight.right = engine::Ref<engine::GameObject>(&r.GetChild(2)->gameObject());
    highlight.down = engine::Ref<engine::GameObject>(&r.GetChild(3)->gameObject());
}

namespace {

constexpr float ROW = 0.05f;
constexpr float TRACK_HALF = 0.08f;
constexpr Vector3 KNOB_SIZE{0.024f, 0.024f, 0.02f};

// A track centred at `at` with its label above; the knob under the returned track object.
engine::Transform* AddTrack(engine::Transform* place, const std::string& label, const Vector3& at, float from, float to) {
    // `from` and `to` are the rail's ends along the track's own x, the same axis a knob's position
    // is measured on. Rail and label go to their midpoint: -0.08 to 0.08 puts them at 0, while 0
    // to 0.16 puts them at 0.08, away from the track's origin.
    engine::GameObject& track = *engine::GameObject::Create(label + " Track", place);
    track.transform().SetLocalPosition(at);
    Solid(&track.transform(), label + " Rail", {to - from, 0.006f, 0.004f}, {(from + to) / 2, 0, 0}, {0.6f, 0.62f, 0.66f, 1});
    AddText(&track.transform(), label + " Label", {(from + to) / 2, 0.022f, 0}, label, 1.2f, LABEL);
    return &track.transform();
}

// T must be a component with a `highlight` reference. The knob is moved 0.012 forward and its cap
// is 0.02 deep, so the cap's back meets the rail's front at -0.002. One size serves for both the
// touch box and the cap, so the hand finds what the eye sees.
template <typename T>
T& AddKnob(engine::Transform* track, const std::string& name, float x, const Color& color) {
    engine::GameObject& knob = *engine::GameObject::Create(name, track);
    knob.transform().SetLocalPosition({x, 0, -0.012f});
    MakeTouchable(knob, KNOB_SIZE);
    Solid(&knob.transform(), name + " Cap", KNOB_SIZE, {0, 0, 0}, color);
    T& component = knob.AddComponent<T>();
    component.highlight = engine::Ref<engine::Transform>(&knob.transform());
    return component;
}

// Rows count downwards from the place's origin and any column other than 0 is the right one:
// Cell(3, 1) is (0.1, -0.15, 0).
Vector3 Cell(int row, int column) { return {column == 0 ? -0.1f : 0.1f, -ROW * static_cast<float>(row), 0}; }

}  // namespace

// Rows 0 to 2 hold the colour channels, primary on the left and secondary on the right; row 3
// holds team and voice, row 4 the league.
void BuildAppearanceKnobs(engine::Transform* place) {
    static constexpr std::array<const char*, 3> channels{"RED", "GREEN", "BLUE"};
    static constexpr std::array<Color, 3> caps{{{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.8f, 0.3f, 1}, {0.25f, 0.4f, 0.95f, 1}}};
    for (int c = 0; c < 3; ++c) {
        for (const bool primary : {true, false}) {
            const std::string label = std::string(primary ? "PRIMARY " : "SECONDARY ") + channels[static_cast<size_t>(c)];
            engine::Transform* track = AddTrack(place, label, Cell(c, primary ? 0 : 1), -TRACK_HALF, TRACK_HALF);
            auto& knob = AddKnob<ColorSlider>(track, label + " Knob", TRACK_HALF, caps[static_cast<size_t>(c)]);
            knob.primary = primary;
            // The cast needs ColorType to be numbered in the order of the two arrays above: red,
            // green, blue.
            knob.type = static_cast<ColorType>(c);
        }
    }
    AddKnob<LogoSlider>(AddTrack(place, "TEAM", Cell(3, 0), -TRACK_HALF, TRACK_HALF), "Team Knob", TRACK_HALF,
                        {0.9f, 0.9f, 0.9f, 1});
    auto& voice = AddKnob<VoiceSlider>(AddTrack(place, "VOICE", Cell(3, 1), -TRACK_HALF, TRACK_HALF), "Voice Knob",
                                       TRACK_HALF, {0.9f, 0.9f, 0.9f, 1});
    // The quarterback's voice says a call in each voice the knob passes.
    engine::GameObject& sample = *engine::GameObject::Create("Voice Sample", place);
    sample.AddComponent<engine::AudioSource>();
    auto& mouth = sample.AddComponent<Mouth>();
    mouth.voices = QuarterbackVoices();
    voice.mouth = engine::Ref<Mouth>(&mouth);
    // Cell(4, 0) is at x -0.1, so adding 0.1 centres this single track below both columns. Its
    // ends come from the slider's own limits, and the eight options match the eight leagues that
    // LeagueLook tells apart.
    AddKnob<PlayerTypeSlider>(AddTrack(place, "LEAGUE", Cell(4, 0) + Vector3{0.1f, 0, 0}, PlayerTypeSlider::MIN_POSITION,
                                       PlayerTypeSlider::MAX_POSITION),
                              "League Knob", 0, {0.9f, 0.9f, 0.9f, 1})
        .numberOfOptions = 8;
}

namespace {

// A body per league type under the showcase, in the team's colours; the flipper shows one.
void BuildLeagueBodies(engine::Transform& showcase, PlayerTypeFlipper& flipper) {
    // Empty on the first build; on a repaint it holds the previous bodies, which have to go before
    // new ones are made. The check passes over references whose body no longer exists.
    for (auto& body : flipper.bodies) {
        if (body) engine::Destroy(body.get());
    }
    flipper.bodies.clear();
    const GameManagerRecord& game = GameManager();
    // Takes the league types to be numbered from 0 without gaps and American to be the highest, so
    // that a body's place in the list is its league's number.
    for (int type = 0; type <= static_cast<int>(LeagueType::American); ++type) {
        const auto league = static_cast<LeagueType>(type);
        engine::GameObject& body = *engine::GameObject::Create(std::string("League Body ") + LeagueTypeName(league), &showcase);
        PlayerLook look;
        // The colours go in before LeagueLook, because National copies the trim to the pants and
        // some marks are made in the trim colour.
        look.jersey = look.helmet = game.primaryColor();
        look.trim = game.secondaryColor();
        look.number = 12;
        look = LeagueLook(look, league);
        BuildPlayerModel(body.transform(), look);
        flipper.bodies.emplace_back(&body);
    }
    // Last, once the list is full again: the new bodies are all created active in the same spot,
    // and the flipper has to pick the one to show.
    flipper.Flip();
}

}  // namespace

void BuildTeamShowcase(engine::Transform* room, engine::Transform* logos) {
    // Ahead of the logo materials and the logo objects made below.
    RegisterLogoSprites();
    engine::GameObject& showcase = *engine::GameObject::Create("League Showcase", room);
    // Right of the mode board and clear of it, turned to the player: behind it the board hid the
    // body from where he stands.
    showcase.transform().SetLocalPosition({1.7f, 0, 0.8f});
    showcase.transform().SetLocalRotation(engine::math::Euler(0, 245, 0));
    auto& flipper = showcase.AddComponent<PlayerTypeFlipper>();
    BuildLeagueBodies(showcase.transform(), flipper);
    auto& repaint = showcase.AddComponent<TeamRepaint>();
    engine::Transform* at = &showcase.transform();
    PlayerTypeFlipper* shown = &flipper;
    // The callback outlives this function, so it keeps copies of two pointers and not references
    // to locals. Both point to parts of the showcase, the object that also carries the callback.
    repaint.repaint = [at, shown] { BuildLeagueBodies(*at, *shown); };

    engine::GameObject& banner = Solid(room, "Team Banner", {0.6f, 0.6f, 0.02f}, {2.3f, 2.3f, 3.2f}, {1, 1, 1, 1});
    banner.transform().SetLocalRotation(engine::math::Euler(0, 30, 0));
    banner.AddComponent<UpdateLogoMaterial>().materials = LogoMaterials(true);
    engine::GameObject& cap = *engine::GameObject::Create("Team Cap", room);
    // Beside the body, its brim to the player.
    cap.transform().SetLocalPosition({1.3f, 0.9f, 0.2f});
    cap.transform().SetLocalRotation(engine::math::Euler(0, 81, 0));
    PartPose crown;
    AddMeshPart(&cap.transform(), "Cap Crown", CylinderMesh(0.1f, 0.09f), SolidMaterial("Cap", {1, 1, 1, 1}), crown)
        .AddComponent<UpdateHatLogo>()
        .mats = LogoMaterials(false);
    Solid(&cap.transform(), "Cap Brim", {0.16f, 0.01f, 0.12f}, {0, -0.04f, -0.1f}, {0.2f, 0.2f, 0.2f, 1});
    // The stand's top is at 0.42 + 0.425 = 0.845, and the brim's underside at 0.9 - 0.04 - 0.005 =
    // 0.855, so the cap sits a hair above it without cutting into it.
    Solid(room, "Cap Stand", {0.06f, 0.85f, 0.06f}, {1.3f, 0.42f, 0.2f}, {0.15f, 0.15f, 0.17f, 1});

    for (const bool main : {true, false}) {
        engine::GameObject& logo = *engine::GameObject::Create(main ? "Team Logo" : "Team Logo Alternate", logos);
        logo.transform().SetLocalPosition({main ? 0.17f : 0.23f, 0.07f, -0.005f});
        logo.transform().SetLocalScale({0.4f, 0.4f, 1});
        // The renderer is given no sprite here. The two logos differ in the `main` flag and stand
        // 0.06 apart.
        logo.AddComponent<engine::SpriteRenderer>();
        logo.AddComponent<UpdateLogo>().main = main;
    }
}

void BuildSettingsKnobs(engine::Transform* place) {
    struct SettingKnob {
        Setting setting;
        const char* label;
        float min, max;
        int snapPoints;
    };
    // The order of the rows is the order on the wall, left to right and then down. A last number
    // of 0 stands with the plain ranges such as power or volume, while rows of choices give how
    // many there are, as in the three of QB | RECEIVER | CATCH. The eleventh entry falls on row 5,
    // left; a twelfth would land on the reset button.
    static constexpr std::array<SettingKnob, 11> knobs{{
        {Setting::timing, "THROW TIMING", 0, 8, 0},
        {Setting::power, "THROW POWER", 1, 3.4f, 0},
        {Setting::grab, "TRIGGER | GRIP", -3, 3, 2},
        {Setting::height, "HEIGHT", -0.5f, 0.5f, 0},
        {Setting::exModeLength, "EXHIBITION LENGTH", -3, 3, 3},
        {Setting::exModeDiff, "EXHIBITION DIFFICULTY", -3, 3, 7},
        {Setting::receiverMode, "QB | RECEIVER | CATCH", -3, 3, 3},
        {Setting::teleportTime, "TELEPORT TIME", 0.25f, 2, 0},
        {Setting::catchScheme, "CATCH SCHEME", -3, 3, 3},
        {Setting::language, "LANGUAGE", -3, 3, 5},
        {Setting::musicVolume, "MUSIC VOLUME", 0, 1, 0},
    }};
    for (size_t i = 0; i < knobs.size(); ++i) {
        // Taking TRACK_HALF off the cell moves the track's origin to its left end: in the left
        // column -0.1 - 0.08 = -0.18, with the rail running 0.16 from there. The rails thus line
        // up as in the appearance knobs, but positions count from 0.
        const SettingKnob& k = knobs[i];
        // The track runs from its left end (sliderMin 0) to the knob's built place.
        engine::Transform* track = AddTrack(place, k.label, Cell(static_cast<int>(i / 2), static_cast<int>(i % 2)) -
                                                                Vector3{TRACK_HALF, 0, 0},
                                            0, 2 * TRACK_HALF);
        auto& knob = AddKnob<SettingSlider>(track, std::string(k.label) + " Knob", 2 * TRACK_HALF, {0.95f, 0.75f, 0.2f, 1});
        knob.setting = k.setting;
        knob.min = k.min;
        knob.max = k.max;
        knob.numberOfSnapPoints = k.snapPoints;
        // Has to equal the `from` given to AddTrack, as both name the left end of the same rail.
        knob.sliderMin = 0;
    }
    engine::GameObject& reset = *engine::GameObject::Create("Settings Reset Button", place);
    // The cell left free by the odd number of settings, brought forward as far as the knobs are.
    reset.transform().SetLocalPosition(Cell(5, 1) + Vector3{0, 0, -0.012f});
    MakeTouchable(reset, {0.12f, 0.035f, 0.02f});
    Solid(&reset.transform(), "Reset Cap", {0.12f, 0.035f, 0.02f}, {0, 0, 0}, {0.7f, 0.2f, 0.2f, 1});
    // The cap's front is at -0.01, so the text floats 0.002 before it and is not hidden inside.
    AddText(&reset.transform(), "Reset Label", {0, 0, -0.012f}, "RESET THROWING", 1.1f, {1, 1, 1, 1});
    reset.AddComponent<SettingsResetButton>().highlight = engine::Ref<engine::Transform>(&reset.transform());
}

}  // namespace content
