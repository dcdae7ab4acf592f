/*
 * Builds the title, the locker room and the loading screen, each from a view rig, a set of boards
 * and solids, and a loader for what follows. The title leads to the locker room, the locker room
 * to the loading screen, and the loading screen to the scene named in its parameters. The locker
 * room is made in two steps: the room itself first, which hands back empty places, then the
 * working stations put on those places. Positions assume a player standing at the origin and
 * looking along +z, so a smaller z is nearer to him and signs and labels sit slightly on the -z
 * side of their boards.
 */
#include "content/front_scenes.h"

#include <array>

#include "content/ambient_props.h"
#include "content/drill_buttons.h"
#include "content/exhibition.h"
#include "content/helmets.h"
#include "content/locker_stations.h"
#include "content/meshes.h"
#include "content/presentation.h"
#include "content/scene_kit.h"
#include "content/screens.h"
#include "content/sounds.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/core/text_case.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/core/game_manager.h"
#include "game/interaction/interactable.h"
#include "game/modes/conference.h"
#include "game/modes/exhibition_object_toggle.h"
#include "game/scenes/scene_flow.h"
#include "game/scenes/scene_loader.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// Where the player's eyes are in the front scenes: standing at the origin, looking along +z.
constexpr float EYE_HEIGHT = 1.85f;
// The helmet's centre above the top of its stand.
constexpr float HELMET_REST_HEIGHT = 0.15f;

// The title's intro: once it has played, the next scene loads in the background.
class TitleIntro : public engine::Component {
public:
    // Seconds from the start of the title until loading begins.
    float beginLoadAfter = 1.0f;

    void Start() override { StartRoutine(BeginLoad()); }

private:
    engine::Routine BeginLoad() {
        // The routine gives control back here, so the title keeps running during the wait.
        co_await engine::WaitForSeconds{beginLoadAfter};
        SceneLoaderTitle::BeginLoad();
    }
};

void BuildPause(engine::GameObject& head) {
    engine::GameObject& pause = *engine::GameObject::Create("Pause Menu");
    // The control display is built on the head's transform, so the view rig has to exist before
    // the pause menu.
    pause.AddComponent<PauseMenu>().ControlDisplay = &BuildControlDisplay(head.transform());
}

// The size goes into the box mesh and the pose carries only a position, so children are placed in
// the same units as the room: a locker's vents sit at 0.28, just past half its width of 0.55. The
// object is returned so that callers can hang parts on it or add a collider.
engine::GameObject& AddSolid(engine::Transform* parent, const std::string& name, const Vector3& size,
                             const Vector3& position, const std::string& material, const Color& color) {
    PartPose pose;
    pose.position = position;
    return AddMeshPart(parent, name, BoxMesh(size), SolidMaterial(material, color), pose);
}

engine::MaterialPtr LampMaterial() {
    auto lamp = SolidMaterial("Lamp", {1, 0.97f, 0.88f, 1});
    lamp->SetColor("_EmissionColor", {1, 0.95f, 0.8f, 1});
    return lamp;
}

// An empty object where a station of the room goes, turned so its front (-z) faces the player.
engine::Transform* AddPlace(engine::Transform* room, const std::string& name, const Vector3& position,
                            float yaw = 0) {
    // The parent need not be the room: the buttons hang from the mode board, so their position and
    // yaw are relative to that board and turn with it.
    engine::GameObject& place = *engine::GameObject::Create(name, room);
    place.transform().SetLocalPosition(position);
    place.transform().SetLocalRotation(engine::math::Euler({0, yaw, 0}));
    return &place.transform();
}

// `facing` is the sign of x towards the middle of the room, 1 for the row on the left wall and -1
// for the right, and puts the vents and handles on the side the player sees.
void BuildLockers(engine::Transform* room, float x, float facing) {
    const Color steel{0.32f, 0.38f, 0.48f, 1};
    const Color vent{0.18f, 0.2f, 0.26f, 1};
    for (int i = 0; i < 9; ++i) {
        // Nine lockers from z = -1.5 to 3.7. Each is 0.6 deep in a step of 0.65, which leaves a
        // gap of 0.05 between neighbours.
        const float z = -1.5f + 0.65f * static_cast<float>(i);
        engine::Transform* locker =
            &AddSolid(room, "Locker " + std::to_string(i), {0.55f, 2.0f, 0.6f}, {x, 1.0f, z}, "Locker", steel)
                 .transform();
        AddSolid(locker, "Vents", {0.02f, 0.3f, 0.4f}, {facing * 0.28f, 0.6f, 0}, "Locker Vent", vent);
        AddSolid(locker, "Handle", {0.03f, 0.12f, 0.03f}, {facing * 0.29f, 0.05f, 0.2f}, "Locker Handle",
                 {0.8f, 0.8f, 0.82f, 1});
    }
}

// `at` is the middle of the seat and should have y = 0.45: the legs are then centred at 0.21 and,
// being 0.42 high, reach from the floor to the underside of the seat.
void BuildBench(engine::Transform* room, const std::string& name, const Vector3& at) {
    const Color wood{0.55f, 0.38f, 0.2f, 1};
    engine::Transform* bench = &AddSolid(room, name, {0.4f, 0.06f, 3.5f}, at, "Bench", wood).transform();
    for (const float z : {-1.5f, 1.5f})
        AddSolid(bench, "Leg", {0.3f, 0.42f, 0.06f}, {0, -0.24f, z}, "Bench Leg", {0.2f, 0.2f, 0.22f, 1});
}

// A sign over a station, facing the player.
void AddSign(engine::Transform* place, const std::string& text, const Vector3& at) {
    // The text is also part of the object's name, so two signs with the same words would share a
    // name.
    AddText(place, text + " Sign", at, text, 2.2f, {1, 0.9f, 0.5f, 1});
}

// The round is stored from 0, so round 0 reads "ROUND 1". The user's team is always named first.
std::string NextMatchText() {
    const ConferenceRecord& conference = Conference();
    const std::string home = engine::Uppercase(conference.userTeam().name);
    const std::string away = engine::Uppercase(conference.opponent().name);
    return "ROUND " + std::to_string(conference.round + 1) + "\n" + home + " VS " + away;
}

// A button on the loading screen within the right hand's reach: pressed, the next scene comes at
// once instead of after the wait.
class GoOnButton final : public Clickable {
public:
    void OnClick() override {
        // The event is looked up on the button's own object; without one there, a click does
        // nothing.
        if (auto* event = GetComponent<LoadSceneEvent>()) event->LoadNextScene();
    }
};

void BuildGoOnButton(engine::Transform& cameraRig) {
    // Hung from the camera rig and not from the board, so it stays within reach when the rig
    // moves.
    engine::GameObject& button =
        AddButton(&cameraRig, "Go On Button", {0.25f, 1.05f, 0.45f}, {0.16f, 0.08f, 0.04f}, {0.15f, 0.6f, 0.2f, 1});
    AddText(&button.transform(), "Go On Label", {0, 0.08f, 0}, "GO", 3);
    button.AddComponent<LoadSceneEvent>();
    button.AddComponent<GoOnButton>().highlight = &button.transform();
}

}  // namespace

void BuildTitle() {
    const ViewRig rig = BuildViewRig(nullptr, {0, 0, 0}, {0.04f, 0.06f, 0.12f, 1});
    engine::GameObject& loaderObject = *engine::GameObject::Create("Scene Loader");
    auto& chime = loaderObject.AddComponent<engine::AudioSource>();
    chime.clip = StartChimeClip();
    // The clip is only made ready here; it must not sound by itself as the scene opens.
    chime.playOnAwake = false;
    chime.outputAudioMixerGroup = GameVolumeGroup();
    auto& loader = loaderObject.AddComponent<SceneLoaderTitle>();
    // The loader is only set up here. The start of the loading comes from TitleIntro, a second
    // into the scene.
    loader.scene = "LockerRoom";
    loader.autoActivate = true;
    loader.autoActivateTime = 8;
    loaderObject.AddComponent<TitleIntro>();
    loaderObject.AddComponent<TitleSkip>().rightHand = true;

    engine::GameObject& wall = *engine::GameObject::Create("Title Wall");
    // The wall's origin is at eye height, so the heights below are offsets from the player's line
    // of sight.
    wall.transform().SetPosition({0, EYE_HEIGHT, 4});
    engine::Transform* w = &wall.transform();
    AddBoard(w, "Title Backdrop", {0, 0.1f, 0.05f}, {6.5f, 3.6f}, {0.08f, 0.16f, 0.3f, 1});
    AddSolid(w, "Goal Post Left", {0.12f, 1.6f, 0.05f}, {-2.6f, 0.9f, 0}, "Goal Post", {1, 0.85f, 0.2f, 1});
    AddSolid(w, "Goal Post Right", {0.12f, 1.6f, 0.05f}, {2.6f, 0.9f, 0}, "Goal Post", {1, 0.85f, 0.2f, 1});
    // As long as the distance between the post centres plus one post width, 2 × 2.6 + 0.12 = 5.32,
    // so it ends flush with their outer sides. Its height of 0.1 is where the posts begin.
    AddSolid(w, "Crossbar", {5.32f, 0.12f, 0.05f}, {0, 0.1f, 0}, "Goal Post", {1, 0.85f, 0.2f, 1});
    AddText(w, "Game Name", {0, 0.55f, -0.02f}, "GRIDIRON", 70, {1, 1, 1, 1});
    AddText(w, "Tagline", {0, -0.1f, -0.02f}, "YOU ARE THE QUARTERBACK", 12, {1, 0.85f, 0.3f, 1});
    AddLoadingBar(w, {0, -0.55f, -0.03f}, 2.6f, true);

    engine::GameObject& panel = AddBoard(w, "Start Panel", {0, -1.2f, -0.04f}, {3.4f, 0.7f}, {0.03f, 0.05f, 0.1f, 1});
    AddText(&panel.transform(), "Start Gesture", {0, 0.1f, -0.02f},
            "Once loading is done, pull the trigger of either hand to start", 8.5f);
    AddText(&panel.transform(), "Start Gesture Desktop", {0, -0.16f, -0.02f},
            "(in the window: left mouse button)", 7, {0.75f, 0.8f, 0.9f, 1});
    BuildPause(*rig.head);
    BuildMusicPlayer();
    BuildTitleAmbience(rig.head->transform());
}

LockerRoomPlaces BuildLockerRoomRoom() {
    // BuildLockerRoom finds the room again by this name, so the two must stay the same.
    engine::GameObject& roomObject = *engine::GameObject::Create("Locker Room");
    engine::Transform* room = &roomObject.transform();
    const Color wall{0.72f, 0.74f, 0.7f, 1};
    // What a dropped helmet lands on.
    AddSolid(room, "Floor", {8, 0.1f, 11}, {0, -0.05f, 2.5f}, "Locker Floor", {0.3f, 0.28f, 0.27f, 1})
        .AddComponent<engine::BoxCollider>()
        .SetSize({8, 0.1f, 11});
    // Floor and ceiling are 0.1 thick and centred half of that outside the room, which leaves a
    // clear height from 0 to 3. The walls close it at x = ±4 and at z = -3 and 8.
    AddSolid(room, "Ceiling", {8, 0.1f, 11}, {0, 3.05f, 2.5f}, "Locker Ceiling", {0.85f, 0.85f, 0.83f, 1});
    AddSolid(room, "Wall Left", {0.1f, 3, 11}, {-4, 1.5f, 2.5f}, "Locker Wall", wall);
    AddSolid(room, "Wall Right", {0.1f, 3, 11}, {4, 1.5f, 2.5f}, "Locker Wall", wall);
    AddSolid(room, "Wall Front", {8, 3, 0.1f}, {0, 1.5f, 8}, "Locker Wall", wall);
    AddSolid(room, "Wall Back", {8, 3, 0.1f}, {0, 1.5f, -3}, "Locker Wall", wall);
    // The front wall's inner face is at z = 7.95; the stripe lies from 7.93 to 7.95, in front of
    // it, so the two surfaces do not flicker through each other.
    AddSolid(room, "Stripe", {7.9f, 0.25f, 0.02f}, {0, 2.3f, 7.94f}, "Locker Stripe", {0.7f, 0.1f, 0.1f, 1});
    BuildLockers(room, -3.65f, 1);
    BuildLockers(room, 3.65f, -1);
    BuildBench(room, "Bench Left", {-2.4f, 0.45f, 3});
    BuildBench(room, "Bench Right", {2.4f, 0.45f, 3});
    BuildLockerRoomPresentation(room, {2.4f, 0.62f, 4.2f});
    for (const float z : {0.0f, 3.0f, 6.0f}) {
        PartPose pose;
        // The lamp's top is at 2.995, just under the ceiling's underside at 3.
        pose.position = {0, 2.97f, z};
        AddMeshPart(room, "Ceiling Light", BoxMesh({1.6f, 0.05f, 0.4f}), LampMaterial(), pose);
    }

    LockerRoomPlaces places;
    // In reach of a player standing at the centre (and in view of his eyes): the helmet straight
    // ahead, the mode buttons on the board to his right, the knobs on the board to his left, the
    // whiteboard above the helmet.
    const Color standColor{0.15f, 0.15f, 0.17f, 1};
    // Pillar and plate stack up: the pillar ends at 1.3 and the plate, 0.04 thick around 1.32,
    // ends at 1.34. That is the height of the place below, so changing one means changing all
    // three.
    AddSolid(room, "Helmet Stand Pillar", {0.1f, 1.3f, 0.1f}, {0, 0.65f, 0.8f}, "Stand", standColor);
    AddSolid(room, "Helmet Stand Top", {0.28f, 0.04f, 0.28f}, {0, 1.32f, 0.8f}, "Stand", standColor)
        .AddComponent<engine::BoxCollider>()
        .SetSize({0.28f, 0.04f, 0.28f});
    places.helmetStand = AddPlace(room, "Helmet Stand", {0, 1.34f, 0.8f});
    // The plate reaches 0.14 towards the player, so at -0.15 the sign hangs just clear of its
    // front edge.
    AddSign(places.helmetStand, "PUT THE HELMET ON TO PLAY THE SEASON", {0, -0.12f, -0.15f});

    const Color boardColor{0.16f, 0.2f, 0.3f, 1};
    // Near enough that every button is within the desktop hand's 0.9 yd reach of the eyes.
    engine::Transform* modeBoard = AddPlace(room, "Mode Board", {0.42f, 1.4f, 0.62f}, 32);
    AddBoard(modeBoard, "Mode Board Panel", {0, -0.05f, 0.02f}, {0.52f, 0.6f}, boardColor);
    AddSign(modeBoard, "MODES", {0, 0.2f, -0.01f});
    // `place` points at the field of `places` that the loop fills in, so adding a button takes one
    // row here, a field in LockerRoomPlaces and a builder call in BuildLockerRoom.
    struct ButtonPlace {
        engine::Transform** place;
        const char* name;
        const char* sign;
        Vector3 at;
    };
    // Two columns at x = ±0.13 with rows 0.13 apart, and the play test centred below them.
    const std::array<ButtonPlace, 7> buttons{{
        {&places.exhibitionButton, "Exhibition Button", "EXHIBITION", {-0.13f, 0.1f, -0.01f}},
        {&places.seriesButton, "Series Button", "ONE GAME OR SERIES", {-0.13f, -0.03f, -0.01f}},
        {&places.practiceButton, "Practice Button", "PRACTICE", {-0.13f, -0.16f, -0.01f}},
        {&places.qbChallengeButton, "QB Challenge Button", "QB CHALLENGE", {0.13f, 0.1f, -0.01f}},
        {&places.receiverChallengeButton, "Receiver Challenge Button", "RECEIVER\nCHALLENGE", {0.13f, -0.03f, -0.01f}},
        {&places.fieldGoalChallengeButton, "Field Goal Challenge Button", "FIELD GOAL\nCHALLENGE", {0.13f, -0.16f, -0.01f}},
        {&places.playTestButton, "Play Test Button", "PLAY TEST", {0, -0.27f, -0.01f}},
    }};
    for (const ButtonPlace& button : buttons) {
        *button.place = AddPlace(modeBoard, button.name, button.at);
        // Hung from the button's place and not from the board, so a sign moves along when its
        // button is moved.
        AddSign(*button.place, button.sign, {0, 0.045f, 0});
    }
    places.arcadeSign = AddPlace(modeBoard, "Arcade Sign", {0, -0.32f, -0.01f});

    // Turned opposite to the mode board so that both face the player. Seen from the origin this
    // board lies about 33 degrees to the left, atan(0.36 / 0.56), which the yaw of -32 nearly
    // matches.
    engine::Transform* knobBoard = AddPlace(room, "Knob Board", {-0.36f, 1.41f, 0.56f}, -32);
    AddBoard(knobBoard, "Knob Board Panel", {0, 0, 0.02f}, {0.44f, 0.68f}, boardColor);
    places.appearanceKnobs = AddPlace(knobBoard, "Appearance Knobs", {0, 0.26f, -0.01f});
    places.settingsKnobs = AddPlace(knobBoard, "Settings Knobs", {0, -0.05f, -0.01f});
    AddSign(places.appearanceKnobs, "TEAM", {0, 0.07f, 0});
    AddSign(places.settingsKnobs, "SETTINGS", {0, 0.05f, 0});

    // Above the helmet, upright and facing along the room's length as the pen's drawing expects.
    places.whiteboard = AddPlace(room, "Whiteboard", {0, 1.85f, 0.85f});
    // Centred 0.025 behind the whiteboard's place, so the drawing surface stays in front of the
    // frame.
    AddSolid(room, "Whiteboard Frame", {0.86f, 0.56f, 0.02f}, {0, 1.95f, 0.875f}, "Whiteboard Frame",
             {0.55f, 0.55f, 0.6f, 1});
    return places;
}

void BuildLockerRoom() {
    // The room comes first: the stations below need its places, and the later lookups of "Locker
    // Room" need the object to exist.
    const LockerRoomPlaces places = BuildLockerRoomRoom();
    const ViewRig rig = BuildViewRig(nullptr, {0, 0, 0}, {0.1f, 0.1f, 0.12f, 1});
    // The season starts by putting this helmet on.
    BuildLockerRoomHelmet(*rig.head, places.helmetStand->position() + Vector3{0, HELMET_REST_HEIGHT, 0});
    // From here on each station goes onto its own empty place, so moving one is done in
    // BuildLockerRoomRoom and not here.
    BuildExhibitionButton(places.exhibitionButton);
    BuildExhibitionSwitch(places.seriesButton);
    BuildDrillButton(places.practiceButton, Drill::Practice);
    BuildDrillButton(places.qbChallengeButton, Drill::QBChallenge);
    BuildDrillButton(places.fieldGoalChallengeButton, Drill::FieldGoalChallenge);
    BuildDrillButton(places.receiverChallengeButton, Drill::ReceiverChallenge);
    BuildDrillButton(places.playTestButton, Drill::PlayTest);
    BuildArcadeFreePlaySign(places.arcadeSign);
    BuildWhiteboard(places.whiteboard);
    BuildAppearanceKnobs(places.appearanceKnobs);
    BuildSettingsKnobs(places.settingsKnobs);
    BuildLockerRoomScreens(&engine::Find("Locker Room")->transform(), rig.head->transform());
    BuildTutorialStages(rig.head->transform(), false);
    BuildTeamShowcase(engine::Find("Locker Room") ? &engine::Find("Locker Room")->transform() : nullptr, places.appearanceKnobs);
    BuildLockerRoomAmbience(&engine::Find("Locker Room")->transform());
    // Putting the helmet on leads to the season's first match through its loading screen, which
    // resolves the field only once the season has been started. Not preloaded: a preloaded target
    // would override the field a drill's button asks for.
    AddSceneLoader({.scene = "LoadScreen", .autoActivate = false, .autoActivateTime = 0, .preload = false});
    BuildPause(*rig.head);
}

void BuildLoadScreen(const LoadScreenParams& params) {
    const ViewRig rig = BuildViewRig(nullptr, {0, 0, 0}, {0.02f, 0.02f, 0.04f, 1});
    if (params.newLeagueMatch) {
        // The next league round's match begins here. A series game, set up as an exhibition game
        // before its loading screen, keeps its own set-up: the object stays inactive for it.
        engine::GameObject& newGame = *engine::GameObject::Create("New Game");
        newGame.AddComponent<ExhibitionObjectToggle>(VisibleMode::Standard);
        newGame.AddComponent<NewGame>();
    }
    // The target is already settled by the parameters, so unlike in the locker room it can be
    // preloaded. It comes up by itself after the wait of 3 unless the go-on button is pressed
    // first.
    AddSceneLoader({.scene = params.scene, .autoActivate = true, .autoActivateTime = 3, .preload = true});
    engine::GameObject& board = *engine::GameObject::Create("Load Board");
    // At eye height, so the board's middle is straight ahead and the heading and loading bar sit
    // about evenly above and below the line of sight.
    board.transform().SetPosition({0, EYE_HEIGHT, 3});
    AddBoard(&board.transform(), "Load Backdrop", {0, 0, 0.05f}, {4, 2.2f}, {0.06f, 0.08f, 0.14f, 1});
    // An empty heading means a league match, whose round and teams are read from the conference as
    // the screen is built; a heading that is given replaces that text entirely.
    AddText(&board.transform(), "Next", {0, 0.45f, -0.02f}, params.heading.empty() ? NextMatchText() : params.heading,
            22);
    AddLoadingBar(&board.transform(), {0, -0.5f, -0.03f}, 2.4f, false);
    // Takes the rig and not the head: on the head, the button would swing away with every look
    // around.
    BuildGoOnButton(rig.cameraRig->transform());
    BuildRoundCall();
    BuildPause(*rig.head);
}

}  // namespace content
