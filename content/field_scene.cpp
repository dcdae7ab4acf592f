#include "content/field_scene.h"

#include "content/award_ceremony.h"
#include "content/team_flag.h"
#include "content/bonus_round.h"
#include "content/big_screen.h"
#include "content/exhibition.h"
#include "content/helmets.h"
#include "content/meshes.h"
#include "content/league_bodies.h"
#include "content/locker_stations.h"
#include "content/player_model.h"
#include "content/presentation.h"
#include "content/scene_kit.h"
#include "content/screens.h"
#include "content/sounds.h"
#include "content/view_blink.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/text_case.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/xr/tracked_head.h"
#include "game/ai/defense.h"
#include "game/ai/draw_route.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/ai/player_animation_controller.h"
#include "game/core/field_markers.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/core/resetable.h"
#include "game/interaction/hand_steamvr.h"
#include "game/interaction/pickupable.h"
#include "game/modes/award.h"
#include "game/modes/bonus_round.h"
#include "game/play/football.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"
#include "game/presentation/heads_up.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/play_review.h"
#include "game/presentation/team_colors.h"
#include "game/scenes/scene_flow.h"
#include "game/scenes/scene_loader.h"

namespace content {
namespace {

using engine::Color;
using engine::Vector3;

// The ball: a brown prolate solid with white laces, on the ball layer so it falls through the
// ground, caught by its capsule.
void BuildBall() {
    // It rests a yard above the ball-spot marker, so the field reset brings it back over the new
    // spot for every snap, not to where the first play began.
    engine::GameObject* spot = engine::Find("Ball Spot");
    engine::GameObject& ball = *engine::GameObject::Create("Football", spot ? &spot->transform() : nullptr);
    ball.tag = "Football";
    ball.layer = layers::Ball;
    if (spot) {
        ball.transform().SetLocalPosition({0, 1, 0});
    } else {
        ball.transform().SetPosition({0, 1, 20});
    }
    // Held on its spot until the throw hands it to the physics; the field reset restores this.
    engine::GameObject& model = AddFootballBody(ball, "Leather", {0.45f, 0.24f, 0.1f, 1});
    auto& football = ball.AddComponent<Football>();
    football.isBonusBall = false;
    football.model = &model;
    auto& pickupable = ball.AddComponent<Pickupable>();
    // The ball goes back to its spot by the field reset, not by drifting home on its own.
    pickupable.resets = false;
    const auto skin = SolidMaterial("Glove", {0.9f, 0.9f, 0.92f, 1});
    for (const bool right : {true, false}) {
        // A passer's grip: the hand over the laces, fingers closed round the ball, so the ball
        // sits under the hand and out of the middle of the view.
        engine::GameObject& hold =
            BuildGlove(ball.transform(), right ? "Right Hand Hold" : "Left Hand Hold", right, 70, skin);
        hold.transform().SetLocalPosition({right ? 0.02f : -0.02f, 0.1f, -0.03f});
        hold.SetActive(false);
        (right ? pickupable.rightHandHold : pickupable.leftHandHold) = &hold;
    }
    ball.AddComponent<Resetable>();
}

// A player on his feet is held this far above the turf: clear of the contact distance and of the
// margin the physics keeps around a moving body, so the ground is not even a candidate pair.
constexpr float STANDING_CLEARANCE = 0.1f;

// The player's rig: the tracking space, the headset inside it, and the body the thumbsticks drive.
void BuildRig() {
    engine::GameObject& rig = *engine::GameObject::Create("QB");
    rig.transform().SetPosition({0, 0, 17});
    auto& qb = rig.AddComponent<QB>();
    engine::GameObject& cameraRig = *engine::GameObject::Create("CameraRig", &rig.transform());
    qb.cameraRig = &cameraRig.transform();
    engine::GameObject& head = *engine::GameObject::Create("Head", &cameraRig.transform());
    head.tag = "Head";
    head.transform().SetLocalPosition({0, 1.85f, 0});
    head.AddComponent<engine::xr::TrackedHead>();
    engine::GameObject& eye = *engine::GameObject::Create("Eye", &head.transform());
    eye.tag = "MainCamera";
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.fieldOfView = 70;
    camera.backgroundColor = {0.45f, 0.62f, 0.85f, 1};
    // The player hears the stadium from where he looks at it.
    eye.AddComponent<engine::AudioListener>();
    // The view's blink while the player jumps into a receiver: the catch transitions set its
    // "Teleport" parameter, on real time while the game stands still.
    eye.AddComponent<engine::Animator>().updateMode = engine::AnimatorUpdateMode::UnscaledTime;
    eye.AddComponent<ViewBlink>().fadeTime = Football::blinkTime;
    BuildFieldHelmet(head);

    engine::GameObject& body = *engine::GameObject::Create("QB_MoveTarget");
    body.layer = layers::QuarterbackBody;
    body.transform().SetPosition({0, 0, 17});
    auto& rb = body.AddComponent<engine::Rigidbody>();
    rb.SetMass(90);
    rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionY);
    rb.SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
    rb.SetUseGravity(false);
    auto& capsule = body.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.35f);
    capsule.SetHeight(1.9f - STANDING_CLEARANCE);
    capsule.SetCenter({0, (1.9f + STANDING_CLEARANCE) / 2, 0});
    capsule.SetMaterial({0, 0, 0, engine::PhysicMaterialCombine::Minimum, engine::PhysicMaterialCombine::Minimum});
    auto& stats = body.AddComponent<PlayerStats>();
    stats.offense = true;
    stats.speed = 2;
    auto& mover = body.AddComponent<QB_MoveTarget>();
    mover.stats = &stats;
    mover.qbScript = &qb;
    qb.moveTarget = &body.transform();

    BuildHands(cameraRig.transform());
    for (const char* name : {"Right Hand", "Left Hand"}) {
        if (engine::GameObject* hand = engine::Find(name)) {
            if (auto* steering = hand->GetComponent<Hand>()) steering->bonusFootball = "BonusFootball";
        }
    }

    // The player's body as the others meet it: it follows his head.
    engine::GameObject& hitBox = *engine::GameObject::Create("HitBox");
    hitBox.tag = "QB";
    hitBox.layer = layers::Quarterback;
    hitBox.transform().SetPosition({0, 0, 17});
    auto& hitBody = hitBox.AddComponent<engine::Rigidbody>();
    hitBody.SetIsKinematic(true);
    auto& hitCapsule = hitBox.AddComponent<engine::CapsuleCollider>();
    hitCapsule.SetRadius(0.35f);
    hitCapsule.SetHeight(1.9f);
    hitCapsule.SetCenter({0, 0.95f, 0});
    auto& box = hitBox.AddComponent<HitBox>();
    box.head = &head.transform();
    box.qbRB = &rb;

    // The passer as the spectator's camera sees him, in the player's colours; his own eyes do not.
    PlayerLook look;
    look.jersey = look.helmet = GameManager().primaryColor();
    look.trim = GameManager().secondaryColor();
    look.number = 12;
    auto& passer = *BuildPasserModel(hitBox.transform(), look, layers::PasserModel).GetComponent<PasserPose>();
    for (const int side : {kLeft, kRight}) {
        if (engine::GameObject* hand = engine::Find(side == kLeft ? "Left Hand" : "Right Hand"))
            passer.hands[side] = &hand->transform();
    }
    camera.cullingMask &= ~(1u << layers::PasserModel);
}

// The line of scrimmage, the line to gain, the chain and the down box.
void BuildMarkers() {
    engine::GameObject& scrimmage = AddMeshPart(nullptr, "Scrimmage Line", BoxMesh({53.3f, 0.02f, 0.15f}),
                                                SolidMaterial("Scrimmage", {0.1f, 0.3f, 0.9f, 1}), {{0, 0.02f, 20}});
    scrimmage.AddComponent<ScrimmageLine>();

    engine::GameObject& chain = *engine::GameObject::Create("Yard Sticks");
    chain.AddComponent<YardSticksMarker>();
    const auto yellow = SolidMaterial("First Down Line", {1, 0.85f, 0.1f, 1});
    engine::GameObject& line =
        AddMeshPart(&chain.transform(), "First Down Line", BoxMesh({53.3f, 0.02f, 0.15f}), yellow, {{0, 0.02f, 0}});
    auto& color = line.AddComponent<Set1stDownLineColor>();
    color.regularMaterial = yellow;
    color.fourthDownMaterial = SolidMaterial("Fourth Down Line", {0.9f, 0.15f, 0.1f, 1});
    const auto orange = SolidMaterial("Chain Stick", {1, 0.45f, 0.05f, 1});
    AddMeshPart(&chain.transform(), "Chain Stick", CylinderMesh(0.05f, 2.5f), orange, {{-28, 1.25f, 0}});

    engine::GameObject& downBox = *engine::GameObject::Create("Down Marker");
    downBox.transform().SetPosition({-28.5f, 0, 20});
    auto& marker = downBox.AddComponent<CurrentDownMarker>();
    for (int down = 1; down <= 4; ++down) {
        engine::GameObject& stick = AddMeshPart(&downBox.transform(), "Down " + std::to_string(down),
                                                BoxMesh({0.3f, 0.3f, 0.05f}), orange, {{0, 2.4f, 0}});
        marker.sticks.push_back(&stick);
    }
    engine::GameObject& spot = *engine::GameObject::Create("Ball Spot");
    spot.AddComponent<FieldPositionMarker>();
}

// Strength, size and speed of a position, as a coach would pick them: linemen big and slow, tight
// ends and linebackers in between, receivers and the secondary fast.
struct Build {
    int strength, size, speed;
    float height, bulk;
};

Build OffenseBuild(int index) {
    if (index == 0 || index == 6) return {3, 3, 2, 2.05f, 1.1f};  // tight ends
    if (index < 7) return {6, 6, -2, 2.1f, 1.3f};                 // the line
    return {0, 0, 6, 1.95f, 0.9f};                                // wide receivers
}

Build DefenseBuild(int index) {
    if (index <= 3) return {6, 6, -1, 2.1f, 1.3f};  // linemen
    if (index <= 5) return {3, 3, 2, 2.05f, 1.1f};  // linebackers
    if (index <= 7) return {0, 0, 5, 1.95f, 0.9f};  // corners
    return {1, 1, 4, 2.0f, 0.95f};                  // safeties
}

void BuildPlayer(bool offense, int index, const engine::Color& jersey, const engine::Color& trim,
                 const Vector3& position, LeagueType league) {
    const Build build = offense ? OffenseBuild(index) : DefenseBuild(index);
    const Player& rosterEntry = Conference().GetPlayer(offense, index);
    engine::GameObject& body =
        *engine::GameObject::Create(std::string(offense ? "Offense " : "Defense ") + std::to_string(index));
    body.tag = "Player";
    body.layer = offense ? layers::Player : layers::Opponent;
    body.transform().SetPosition(position);
    if (!offense) body.transform().SetRotation(engine::math::Euler(0, 180, 0));
    auto& rb = body.AddComponent<engine::Rigidbody>();
    // Standing, a player is held upright at his height, as getting up leaves him; only a fall
    // releases him to topple onto the turf.
    rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionY);
    // A runner moves a few centimetres a step against bodies half a metre thick: nothing to sweep.
    rb.SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
    auto& stats = body.AddComponent<PlayerStats>();
    stats.offense = offense;
    stats.strength = build.strength;
    stats.size = build.size;
    stats.speed = build.speed;

    PlayerLook look;
    look.jersey = jersey;
    look.helmet = jersey;
    look.trim = trim;
    look.number = rosterEntry.number;
    look.height = build.height;
    look.bulk = build.bulk;
    look = LeagueLook(look, league);
    BuildPlayerModel(body.transform(), look);
    // The body carries the collider, so the layer the play sets on the player is the one his
    // contacts go by.
    // Its foot clears the turf, so a player on his feet costs the physics nothing against the
    // ground; the top stays at his height.
    auto& capsule = body.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.3f * build.bulk);
    capsule.SetHeight(build.height - STANDING_CLEARANCE);
    capsule.SetCenter({0, (build.height + STANDING_CLEARANCE) / 2, 0});

    // A player of the passer's team reaches out for a handoff from the passer's hand.
    if (offense) {
        engine::GameObject& reach = *engine::GameObject::Create("Handoff Reach", &body.transform());
        reach.layer = layers::Trigger;
        auto& reachSphere = reach.AddComponent<engine::SphereCollider>();
        reachSphere.SetIsTrigger(true);
        reachSphere.SetRadius(1.2f);
        reachSphere.SetCenter({0, 1, 0});
    }

    // His own source thumps when he blocks (and grunts when the passer's hand shoves him); the
    // tackle sound has a source of its own.
    auto& pads = body.AddComponent<engine::AudioSource>();
    pads.spatialBlend = 1;
    pads.minDistance = 4;
    pads.clip = PadHitClip(index);
    pads.outputAudioMixerGroup = GameVolumeGroup();
    engine::GameObject& tackleSound = *engine::GameObject::Create("Tackle Sound", &body.transform());
    auto& tackle = tackleSound.AddComponent<engine::AudioSource>();
    tackle.clip = TackleClip();
    tackle.spatialBlend = 1;
    tackle.minDistance = 6;
    tackle.outputAudioMixerGroup = GameVolumeGroup();

    auto& pac = body.AddComponent<PlayerAnimationController>();
    pac.takesStanceBeforeSnap = offense ? index < 7 : index <= 3;
    auto& ai = body.AddComponent<PlayerAI>();
    ai.index = index;
    ai.isOffense = offense;
    ai.stats = &stats;
    ai.model = &body.transform();
    ai.blockSounds = {PadHitClip(0), PadHitClip(1), PadHitClip(2)};
    ai.tackleAudioSource = &tackle;
    if (offense) {
        auto& route = body.AddComponent<DrawRoute>();
        route.routeLine = FIELD_ROUTE_LINE;
        route.routeJoint = FIELD_ROUTE_JOINT;
    }
    body.AddComponent<Resetable>().followsSpot = true;
    // The award ceremony has the field to itself.
    auto& toggle = engine::GameObject::Create(body.name + " Award Toggle")->AddComponent<AwardToggle>();
    toggle.enable = false;
    toggle.target = &body;
}

// Ten players of the player's team in their formation and eleven opponents facing them.
void BuildTeams(LeagueType league) {
    const auto& gm = GameManager();
    const Team& opponent = Conference().opponent();
    const engine::Color home = gm.primaryColor(), homeTrim = gm.secondaryColor();
    const bool clash = !ColorDiff(opponent.color, home);
    const engine::Color away = clash ? opponent.color2 : opponent.color;
    const engine::Color awayTrim = clash ? opponent.color : opponent.color2;
    const Vector3 spot{FieldPosition().x(), 0, FieldPosition().z};
    for (int i = 0; i < PlayerAIGlobals::OFFENSE_PLAYERS; ++i) {
        const FieldPoint& start = Playbook().GetAssignment(i).start;
        BuildPlayer(true, i, home, homeTrim, spot + Vector3{start.x(), 0, start.y}, league);
    }
    for (int i = 0; i < Team::ROSTER_SIZE; ++i) {
        const float across = (float(i % 6) - 2.5f) * 4.0f;
        const float depth = i <= 3 ? 1.5f : i <= 5 ? 5 : 9 + float(i - 6);
        BuildPlayer(false, i, away, awayTrim, spot + Vector3{across, 0, depth}, league);
    }
}

// The coordinators, and the ring that shows the human receiver where the pass comes down.
void BuildCoordinators() {
    engine::GameObject& offense = *engine::GameObject::Create("Offense");
    auto& coordinator = offense.AddComponent<Offense>();
    engine::GameObject& area =
        AddMeshPart(nullptr, "Catch Area", TorusMesh(1.2f, 0.06f), SolidMaterial("Catch Area", {1, 0.9f, 0.2f, 1}),
                    {{0, 0.05f, 0}, {90, 0, 0}});
    area.SetActive(false);
    coordinator.catchAreaDisplay = &area;
    engine::GameObject::Create("Defense")->AddComponent<Defense>();
}

// What appears for the bonus round after a win: its clock starts as it does.
// Where the bonus round's skip button waits, in the tracking space: at the right hand's reach.
constexpr Vector3 SKIP_BUTTON_AT{0.45f, 1.15f, 0.45f};

// A button at the player's right that ends the bonus round at once; shown only during it.
void BuildSkipButton(engine::Transform& round) {
    engine::GameObject& button =
        AddButton(&round, "Skip Button", {0, 0, 0}, {0.16f, 0.08f, 0.04f}, {0.75f, 0.15f, 0.1f, 1});
    AddText(&button.transform(), "Skip Label", {0, 0.08f, 0}, "SKIP", 3);
    button.AddComponent<SkipButton>().highlight = &button.transform();
    if (engine::GameObject* rig = engine::Find("CameraRig")) {
        auto& follow = button.AddComponent<FollowInFront>();
        follow.target = &rig->transform();
        follow.offset = SKIP_BUTTON_AT;
    }
    button.SetActive(false);
}

void BuildBonusRound(bool practice) {
    engine::GameObject& round = *engine::GameObject::Create("Bonus Round");
    round.AddComponent<ActivateBonusRings>();
    BuildBonusTargets(round.transform(), practice);
    engine::GameObject& start = *engine::GameObject::Create("Bonus Round Start", &round.transform());
    start.AddComponent<BonusRoundStart>();
    start.SetActive(false);
    BuildSkipButton(round.transform());
}

// Keeps the play camera over the line of scrimmage, looking straight down, the offense at the bottom.
class OverTheBall : public engine::Component {
public:
    float height = 30;
    float ahead = 8;

    void LateUpdate() override { transform().SetPosition({0, height, FieldPosition().z + ahead}); }
};

// The play around the ball seen from above, on a screen held in front of the head while the pause
// is held.
engine::GameObject& BuildPlayCam(engine::GameObject* head) {
    engine::GameObject& playCam = *engine::GameObject::Create("PlayCam");
    auto view = std::make_shared<engine::Texture>("PlayCam", 512, 384);
    auto screenMaterial = std::make_shared<engine::Material>("PlayCam Screen");
    screenMaterial->SetMainTexture(view);
    engine::GameObject& screen = AddMeshPart(&playCam.transform(), "PlayCam Screen", BoxMesh({0.64f, 0.48f, 0.01f}),
                                             screenMaterial);
    if (head) {
        auto& follow = screen.AddComponent<FollowInFront>();
        follow.target = &head->transform();
        follow.offset = {0.36f, -0.05f, 1.2f};
    }
    engine::GameObject& eye = *engine::GameObject::Create("PlayCam Camera", &playCam.transform());
    eye.transform().SetRotation(engine::math::Euler({90, 0, 0}));
    eye.AddComponent<OverTheBall>();
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.targetTexture = view;
    camera.fieldOfView = 75;
    camera.depth = -1;
    return playCam;
}

// The field's loader (the locker room unless a request names another scene) and the pause
// display: the controls and the play camera over the line of scrimmage.
void BuildSceneFlow() {
    AddSceneLoader({.scene = "LockerRoom", .autoActivate = false, .autoActivateTime = 0, .preload = false});
    engine::GameObject* head = engine::FindWithTag("Head");
    engine::GameObject& pause = *engine::GameObject::Create("Pause Menu");
    auto& menu = pause.AddComponent<PauseMenuField>();
    if (head) menu.ControlDisplay = &BuildControlDisplay(head->transform(), {-0.45f, -0.05f, 1.2f});
    menu.PlayCam = &BuildPlayCam(head);
}

// What the player is told of his plays: the result and the window's strip, and the throw coach on a
// panel low in the view, near enough that the linemen in front never stand between.
void BuildPlayReview() {
    engine::GameObject& review = *engine::GameObject::Create("Play Review");
    review.AddComponent<PlayReviewer>();
    review.AddComponent<HeadsUpStrip>();
    engine::GameObject* head = engine::FindWithTag("Head");
    if (!head) return;
    engine::GameObject& board =
        AddBoard(&head->transform(), "Coach Panel", {0.16f, -0.16f, 0.6f}, {0.34f, 0.11f}, {0.03f, 0.05f, 0.1f, 0.85f});
    // The panel hides itself, so what shows it lives beside it.
    auto& coach = review.AddComponent<CoachPanel>();
    coach.board = &board;
    coach.text = &AddText(&board.transform(), "Coach Text", {0, 0, -0.005f}, "", 1.3f, {1, 0.95f, 0.7f, 1});
}

// The drills' fields: the play test and the four practice fields.
bool DrillField(FieldKind kind) { return kind != FieldKind::League && kind != FieldKind::ExhibitionGame; }

// A drill's end, its clock run out or its match over, leads back to the locker room and leaves the
// season where it was.
void LeadDrillEndToLockerRoom() {
    constexpr const char* LOCKER_ROOM = "LockerRoom";
    if (engine::GameObject* screen = engine::Find("JumboTron")) {
        if (auto* jumbo = screen->GetComponent<JumboTron>()) jumbo->drillEndScene = LOCKER_ROOM;
    }
    if (engine::GameObject* ball = engine::FindWithTag("Football")) {
        if (auto* football = ball->GetComponent<Football>()) football->drillEndScene = LOCKER_ROOM;
    }
}

StadiumLook LookOf(const FieldSceneParams& params) {
    const auto& teams = Conference().teams;
    const Team& home = teams.at(static_cast<std::size_t>(params.homeTeam) % teams.size());
    StadiumLook look{params.stadium, engine::Uppercase(home.name), home.color, home.color2};
    // The player's own ground, its end zones saying what it is for today.
    if (DrillField(params.kind)) look.homeName = "PRACTICE";
    if (params.stadium != StadiumKind::Home) {
        look.homeName = params.stadium == StadiumKind::ChampBowl ? "CHAMP BOWL" : "BONUS";
        look.homeColor =
            params.stadium == StadiumKind::ChampBowl ? Color{0.7f, 0.55f, 0.1f, 1} : Color{0.15f, 0.15f, 0.2f, 1};
        look.homeColor2 = {1, 1, 1, 1};
    }
    return look;
}

}  // namespace

std::string FieldSceneName(const FieldSceneParams& params) {
    const std::string league(LeagueSceneWord(params.league));
    switch (params.kind) {
        case FieldKind::League: break;
        case FieldKind::PlayTest: return "FieldPlayTest" + league;
        case FieldKind::ExhibitionGame: return "FieldExhibitionGame" + league;
        case FieldKind::Practice: return "FieldPractice";
        case FieldKind::PracticeQBChallenge: return "FieldPracticeQBChallenge";
        case FieldKind::PracticeFieldGoalChallenge: return "FieldPracticeFieldGoalChallenge";
        case FieldKind::PracticeReceiverChallenge: return "FieldPracticeReceiverChallenge";
    }
    std::string base;
    switch (params.stadium) {
        case StadiumKind::Home:
            base = "Field" + Conference().teams.at(static_cast<std::size_t>(params.homeTeam)).name;
            break;
        case StadiumKind::BonusStadium1: base = "FieldBonusStadium1"; break;
        case StadiumKind::BonusStadium2: base = "FieldBonusStadium2"; break;
        case StadiumKind::ChampBowl: base = "FieldChampBowl"; break;
    }
    return base + league;
}

void BuildFieldScene(const FieldSceneParams& params) {
    RegisterRouteMarks();
    RegisterBonusPrefabs();
    FieldSceneParams field = params;
    // The fields outside the league are the player's own team's.
    if (field.kind != FieldKind::League) field.homeTeam = Conference().userIndex();
    BuildStadium(LookOf(field));
    BuildMarkers();
    BuildBall();
    BuildRig();
    // The practice fields are one scene for every league: the chosen league's players practise there.
    const bool perLeague = params.kind == FieldKind::League || params.kind == FieldKind::PlayTest ||
                           params.kind == FieldKind::ExhibitionGame;
    BuildTeams(perLeague ? params.league : static_cast<LeagueType>(GameManager().saveGame.leagueType));
    ClearFieldForBonusTime(params.kind == FieldKind::PracticeFieldGoalChallenge);
    BuildBigScreenPictures();
    BuildCoordinators();
    BuildBonusRound(DrillField(field.kind));
    BuildStadiumPresentation();
    BuildFireworksAndPopUps();
    BuildAwardCeremony();
    BuildTeamFlag(GameManager().primaryColor());
    BuildSceneFlow();
    BuildPlayReview();
    if (engine::GameObject* head = engine::FindWithTag("Head")) BuildFieldScreens(head->transform());
    BuildSpecialTeams();
    if (DrillField(field.kind)) {
        LeadDrillEndToLockerRoom();
    } else {
        BuildExhibitionGame();
    }
}

std::vector<FieldSceneParams> AllFieldScenes() {
    std::vector<FieldSceneParams> fields;
    for (int league = 0; league <= static_cast<int>(LeagueType::American); ++league) {
        const auto type = static_cast<LeagueType>(league);
        for (int team = 0; team < ConferenceRecord::TEAM_COUNT; ++team) fields.push_back({StadiumKind::Home, team, type});
        for (const StadiumKind kind : {StadiumKind::BonusStadium1, StadiumKind::BonusStadium2, StadiumKind::ChampBowl})
            fields.push_back({kind, 0, type});
        fields.push_back({StadiumKind::Home, 0, type, FieldKind::PlayTest});
        fields.push_back({StadiumKind::Home, 0, type, FieldKind::ExhibitionGame});
    }
    for (const FieldKind kind : {FieldKind::Practice, FieldKind::PracticeQBChallenge,
                                 FieldKind::PracticeFieldGoalChallenge, FieldKind::PracticeReceiverChallenge})
        fields.push_back({StadiumKind::Home, 0, LeagueType::Bot, kind});
    return fields;
}

}  // namespace content
