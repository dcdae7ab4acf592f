/*
 * Builds the kicking game and the exhibition match: goal-post triggers, the opponent's drive, the
 * kick controls, the result banners and the locker-room button and switch. The drive and the kicks
 * are each run by an animator graph whose states have callbacks attached by name, so a state's
 * name must be the same in the graph and in the events. BuildSpecialTeams has to come before
 * BuildExhibitionGame, which looks up the "Special Teams" object it creates and uses the pass
 * prefab it registers. The banners need the object tagged "Head" to exist already, and the kick
 * controls need the right hand.
 */
#include "content/exhibition.h"

#include <fmt/format.h>

#include <array>
#include <memory>
#include <string>

#include "content/meshes.h"
#include "content/scene_kit.h"
#include "content/stadium.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_events.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/text_label.h"
#include "game/ai/opponent_offense.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/lockerroom/exhibition_mode.h"
#include "game/modes/exhibition_object_toggle.h"
#include "game/specialteams/special_teams.h"

namespace content {
namespace {

using engine::AnimatorConditionMode;
using engine::AnimatorParameterType;
using engine::Color;
using engine::Vector3;

// Prefabs are found by these names, so the registration and the components that spawn them share
// the constants.
constexpr const char* POINTS_PREFAB = "FieldGoalPoints";
constexpr const char* PASS_PREFAB = "OpponentPass";
// The goal posts the player's team kicks at.
constexpr float FAR_POSTS_Z = 110;
// In yards: the bar is 10 feet up and the uprights stand 18 feet 6 inches apart. The solid parts
// and the scoring zone are both sized from these values, so they move together.
constexpr float CROSSBAR_HEIGHT = 3.333f;
constexpr float POST_HALF_SPAN = 3.083f;
constexpr float UPRIGHT_HEIGHT = 10;
constexpr float UPRIGHT_RADIUS = 0.06f;

// Text on a dark board that follows the head; hidden until shown.
engine::GameObject& AddBanner(engine::Transform* head, const std::string& name, const std::string& text,
                              const Vector3& offset, const Color& color) {
    engine::GameObject& banner = *engine::GameObject::Create(name);
    // Without a head the banner is still built, but nothing makes it follow the player.
    if (head) {
        auto& follow = banner.AddComponent<FollowInFront>();
        follow.target = head;
        follow.offset = offset;
    }
    AddBoard(&banner.transform(), name + " Board", {0, 0, 0.01f}, {0.9f, 0.16f}, {0.02f, 0.03f, 0.08f, 0.85f});
    AddText(&banner.transform(), name + " Text", {0, 0, -0.005f}, text, 5, color);
    // Hidden only after its board and text are in place. Code that looks for the label afterwards
    // must include inactive objects.
    banner.SetActive(false);
    return banner;
}

engine::Transform* Head() {
    engine::GameObject* head = engine::FindWithTag("Head");
    return head ? &head->transform() : nullptr;
}

// The "3" that rises from where a field goal passed the posts.
class RiseAndFade : public engine::Component {
public:
    // Moves by frame time, so the speed does not depend on the frame rate: 1.5 yards a second over
    // the marker's 2-second life lifts it 3 yards.
    void Update() override {
        transform().SetPosition(transform().position() + Vector3{0, 1.5f, 0} * engine::Time::deltaTime);
    }
};

void RegisterKickPrefabs() {
    // What is registered is a function that builds a fresh object on each run. Both prefabs set
    // their own destruction as they are built, so whoever spawns one need not remove it.
    engine::RegisterPrefab(POINTS_PREFAB, [] {
        engine::GameObject& marker = *engine::GameObject::Create("Field Goal Points");
        auto& label = marker.AddComponent<engine::TextLabel>();
        label.text = "3";
        label.fontSize = 60;
        label.color = {1, 0.85f, 0.1f, 1};
        marker.AddComponent<RiseAndFade>();
        engine::Destroy(&marker, 2.0f);
        return &marker;
    });
    engine::RegisterPrefab(PASS_PREFAB, [] {
        engine::GameObject& ball = *engine::GameObject::Create("Opponent Pass");
        ball.tag = "Projectile";
        ball.layer = layers::Ball;
        auto& body = ball.AddComponent<engine::Rigidbody>();
        body.SetMass(0.45f);
        // The ball collides as a plain sphere; the long football shape belongs to the model alone.
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.12f);
        AddMeshPart(&ball.transform(), "Opponent Pass Model", SphereMesh(0.5f),
                    SolidMaterial("Leather", {0.45f, 0.24f, 0.1f, 1}), {{0, 0, 0}, {0, 0, 0}, {0.19f, 0.19f, 0.31f}});
        engine::Destroy(&ball, 3.0f);
        return &ball;
    });
}

void MakeSolid(engine::GameObject& part, const Vector3& size) {
    part.tag = "Stadium";
    part.layer = layers::Stadium;
    part.AddComponent<engine::BoxCollider>().SetSize(size);
}

// The far posts: solid uprights and crossbar, and the triggers between the uprights above the bar.
void BuildGoalPostTriggers() {
    engine::GameObject* posts = nullptr;
    for (const auto& object : engine::Engine::Get().objects()) {
        // The z test picks the far posts from objects of the same name. If several match, the last
        // one in the engine's list is used; if none does, neither the solid parts nor the zone are
        // made.
        if (!object->destroyed() && object->name == "Goal Post" && object->transform().position().z > 100)
            posts = object.get();
    }
    if (!posts) return;
    for (int i = 0; i < posts->transform().childCount(); ++i) {
        engine::GameObject& part = posts->transform().GetChild(i)->gameObject();
        if (part.name == "Upright") {
            MakeSolid(part, {2 * UPRIGHT_RADIUS, UPRIGHT_HEIGHT, 2 * UPRIGHT_RADIUS});
        } else if (part.name == "Crossbar") {
            // The crossbar's length lies along its own y axis, as an upright's height does, so the
            // long side of the box is y here too.
            MakeSolid(part, {0.16f, 2 * POST_HALF_SPAN, 0.16f});
        }
    }
    engine::GameObject& zone = *engine::GameObject::Create("Field Goal Zone", &posts->transform());
    // Just behind the posts and a ball's width inside them: a ball that hits an upright or the bar
    // bounces off before it gets there, so only a clean kick is good. Deep enough that the fastest
    // kick cannot step over it.
    constexpr float BALL_RADIUS = 0.1f, DEPTH = 0.6f;
    // Set in world space although the zone is a child of the posts. The centre is at height 3.333
    // + 5 + 0.05 = 8.383; with a box 9.9 high the zone runs from 3.433, a ball's radius above the
    // bar, to 13.333, the top of the uprights. In depth it runs from 110.22 to 110.82.
    zone.transform().SetPosition(
        {0, CROSSBAR_HEIGHT + UPRIGHT_HEIGHT / 2 + BALL_RADIUS / 2, FAR_POSTS_Z + 0.12f + BALL_RADIUS + DEPTH / 2});
    auto& box = zone.AddComponent<engine::BoxCollider>();
    // 2 * (3.083 - 0.06 - 0.1) = 5.846 wide: the inner faces of the uprights less a ball's radius
    // on each side.
    box.SetSize({2 * (POST_HALF_SPAN - UPRIGHT_RADIUS - BALL_RADIUS), UPRIGHT_HEIGHT - BALL_RADIUS, DEPTH});
    box.SetIsTrigger(true);
    zone.AddComponent<FieldGoalZone>().numberDisplay = POINTS_PREFAB;
    zone.AddComponent<Kicker>();
}

// One graph, built on the first call and shared after that. A drive goes from Waiting to Defense,
// then to one of six outcomes, through DriveOver and back to Waiting.
engine::AnimatorControllerPtr DriveController() {
    static const engine::AnimatorControllerPtr controller = [] {
        auto graph = std::make_shared<engine::AnimatorController>();
        graph->name = "Opponent Drive";
        engine::AnimatorLayer layer;
        layer.name = "Drive";
        layer.defaultState = "Waiting";
        layer.states = {{"Waiting", 1, 1, true}, {"Defense", 2, 1, false},    {"FieldGoal", 2.5f, 1, false},
                        {"Touchdown", 3, 1, false}, {"Conversion", 3.5f, 1, false}, {"Turnover", 2, 1, false},
                        {"Punt", 2, 1, false},      {"GameOver", 2, 1, false},     {"DriveOver", 0.5f, 1, false}};
        graph->parameters.push_back({"IsDefense", AnimatorParameterType::Trigger});
        layer.transitions.push_back({"Waiting", "Defense", {{"IsDefense"}}});
        // An outcome's name is both its trigger and its state. Defense has no timed way out: it
        // lasts until one of these triggers is set. The outcomes have no condition and move on
        // once they have played through.
        for (const char* outcome : {"FieldGoal", "Touchdown", "Conversion", "Turnover", "Punt", "GameOver"}) {
            graph->parameters.push_back({outcome, AnimatorParameterType::Trigger});
            layer.transitions.push_back({"Defense", outcome, {{outcome}}});
            layer.transitions.push_back({outcome, "DriveOver", {}, 1.0f});
        }
        layer.transitions.push_back({"DriveOver", "Waiting", {}, 1.0f});
        graph->layers.push_back(layer);
        return graph;
    }();
    return controller;
}

// Each button is a bool that stays true while held. Letting go during the charge returns to Idle;
// a charge that plays through goes on to the kick. The punt's charge is twice as long as the field
// goal's.
engine::AnimatorControllerPtr KickController() {
    static const engine::AnimatorControllerPtr controller = [] {
        auto graph = std::make_shared<engine::AnimatorController>();
        graph->name = "Kick Controls";
        graph->parameters = {{"ChargePunt", AnimatorParameterType::Bool}, {"ChargeFieldGoal", AnimatorParameterType::Bool}};
        engine::AnimatorLayer layer;
        layer.name = "Kicks";
        layer.defaultState = "Idle";
        // Held for a moment, so a brush of the button does not give the ball away.
        layer.states = {{"Idle", 1, 1, true},
                        {"ChargingPunt", 0.6f, 1, false},
                        {"Punt", 0.2f, 1, false},
                        {"ChargingFieldGoal", 0.3f, 1, false},
                        {"FieldGoal", 0.2f, 1, false}};
        for (const auto& [parameter, charging, kick] :
             std::array<std::array<const char*, 3>, 2>{{{"ChargePunt", "ChargingPunt", "Punt"},
                                                        {"ChargeFieldGoal", "ChargingFieldGoal", "FieldGoal"}}}) {
            layer.transitions.push_back({"Idle", charging, {{parameter}}});
            layer.transitions.push_back({charging, "Idle", {{parameter, AnimatorConditionMode::IfNot}}});
            // The kick state is entered once per press: it has no timed exit, so holding the
            // button on does not start another charge.
            layer.transitions.push_back({charging, kick, {}, 1.0f});
            // Let go before the next.
            layer.transitions.push_back({kick, "Idle", {{parameter, AnimatorConditionMode::IfNot}}});
        }
        graph->layers.push_back(layer);
        return graph;
    }();
    return controller;
}

std::string OwnLineText(float yards) {
    // Adding a half before the cast rounds to the nearest yard. 72.6 becomes 73 and reads "AT YOUR
    // 27"; 30 reads "AT THEIR 30", and exactly 50 counts as theirs.
    const int line = static_cast<int>(yards + 0.5f);
    return line > 50 ? fmt::format("AT YOUR {}", 100 - line) : fmt::format("AT THEIR {}", line);
}

// The drive on the field: the banner says what happens, a pass flies, the points count up one by
// one and the drive ends.
engine::GameObject& BuildOpponentDrive(engine::Transform* parent) {
    engine::GameObject& drive = *engine::GameObject::Create("Opponent Offense", parent);
    auto& animator = drive.AddComponent<engine::Animator>();
    animator.SetController(DriveController());
    auto& offense = drive.AddComponent<OpponentOffense>();
    auto& events = drive.AddComponent<engine::AnimatorEvents>();
    auto& passer = drive.AddComponent<AIPasser>();
    passer.projectile1 = PASS_PREFAB;

    engine::GameObject& banner =
        AddBanner(Head(), "Opponent Drive Banner", "", {0, 0.28f, 1.6f}, {1, 0.9f, 0.6f, 1});
    // `true` includes inactive objects. AddBanner has already hidden the banner, so a search of
    // active objects alone would miss the label.
    engine::TextLabel* text = banner.GetComponentInChildren<engine::TextLabel>(true);
    // The callbacks run long after this function returns. They hold the banner and the components
    // themselves, not locals, so those objects must last as long as the drive's events do.
    const auto say = [&banner, text](std::string line) {
        banner.SetActive(true);
        if (text) text->text = std::move(line);
    };
    OpponentOffense* drives = &offense;
    AIPasser* pass = &passer;
    // The field position is read when the state is entered, not when the callback is added, so
    // each drive announces its own starting line.
    events.Add("Defense", 0, [say] {
        say("OPPONENT'S BALL " + OwnLineText(OpponentOffenseStatics().startingFieldPosition));
    });
    events.Add("Defense", 0.1f, [pass] {
        // Their quarterback throws downfield from where they have the ball.
        const float z = 100 - OpponentOffenseStatics().startingFieldPosition;
        pass->transform().SetPosition({0, 1.8f, z + 3});
        pass->FireCannonAtPoint({8, 0.5f, z - 20});
    });
    // Comes after the banner and the pass, so both are seen before the possession is played.
    events.Add("Defense", 0.5f, [drives] { drives->OpponentPossession(); });
    const std::array<std::pair<const char*, const char*>, 6> sayings{{{"FieldGoal", "THEY KICK A FIELD GOAL"},
                                                                      {"Touchdown", "THEY SCORE A TOUCHDOWN"},
                                                                      {"Conversion", "TOUCHDOWN AND TWO"},
                                                                      {"Turnover", "TURNOVER! YOUR BALL"},
                                                                      {"Punt", "THEY PUNT"},
                                                                      {"GameOver", "THEY PUNT AND RUN OUT THE CLOCK"}}};
    for (const auto& [state, line] : sayings) {
        events.Add(state, 0, [say, line] { say(line); });
    }
    // The points the presentation shows, one call per point.
    for (const auto& [state, points] : std::array<std::pair<const char*, int>, 3>{
             {{"FieldGoal", 3}, {"Touchdown", 7}, {"Conversion", 8}}}) {
        // The calls are 0.05 apart from 0.3 on: a conversion's eight end at 0.65, before the state
        // is left. Turnover, Punt and GameOver add no points.
        for (int point = 0; point < points; ++point) {
            events.Add(state, 0.3f + 0.05f * static_cast<float>(point), [drives] { drives->IncrementScore(); });
        }
    }
    // All six outcomes pass through this state, so hiding the banner and ending the drive are
    // written once.
    events.Add("DriveOver", 0, [drives, &banner] {
        banner.SetActive(false);
        drives->EndOpponentDrive();
    });
    return drive;
}

// The right hand's kick buttons: held, the first punts, the second sets up (or calls off) a
// field-goal try.
void BuildKickControls(engine::Transform* parent, SpecialTeams& specialTeams) {
    engine::GameObject& controls = *engine::GameObject::Create("Kick Controls", parent);
    auto& animator = controls.AddComponent<engine::Animator>();
    animator.SetController(KickController());
    auto& events = controls.AddComponent<engine::AnimatorEvents>();
    SpecialTeams* teams = &specialTeams;
    events.Add("Punt", 0, [teams] {
        // The play state is checked when the charge completes, not when the button goes down. If
        // the play has left Start in the meantime, the kick does nothing; the field goal below
        // follows the same rule.
        if (GameManager().state == PlayState::Start) teams->PerformPunt();
    });
    events.Add("FieldGoal", 0, [teams] {
        if (GameManager().state == PlayState::Start) teams->FieldGoalSetup();
    });
    // The hand gets this one animator for both kicks. With no right hand set at this point the
    // controls are still built, but no hand is connected to them.
    if (Hand* right = HandStatics().RightHand.get()) right->puntController = &animator;
}

}  // namespace

void BuildSpecialTeams() {
    // Registered before the zone below, which keeps only the prefab's name, and before the
    // opponent's drive, which does the same with the pass.
    RegisterKickPrefabs();
    engine::GameObject::Create("Special Teams")->AddComponent<SpecialTeams>();
    BuildGoalPostTriggers();
    engine::GameObject& display = *engine::GameObject::Create("Kick Good Display");
    auto& good = display.AddComponent<KickGoodDisplay>();
    good.displayObject = &AddBanner(Head(), "Kick Good Banner", "IT'S GOOD!", {0, 0.1f, 1.4f}, {1, 0.85f, 0.1f, 1});
}

void BuildExhibitionGame() {
    engine::GameObject& game = *engine::GameObject::Create("Exhibition Game");
    // The referee object, the drive and the kick controls are children of this one and so come
    // under its toggle. The banners are created without a parent and are not among them.
    game.AddComponent<ExhibitionObjectToggle>(VisibleMode::Exhibition);
    engine::GameObject& referee = *engine::GameObject::Create("Exhibition", &game.transform());
    referee.tag = "Exhibition";
    auto& mode = referee.AddComponent<ExhibitionMode>();
    engine::Transform* head = Head();
    // These four banners share one offset from the head, so two shown together would overlap. The
    // drive's banner sits higher and farther away.
    mode.winOverlay = &AddBanner(head, "Win Overlay", "YOU WIN!", {0, 0.15f, 1.4f}, {0.4f, 1, 0.4f, 1});
    mode.loseOverlay = &AddBanner(head, "Lose Overlay", "YOU LOSE", {0, 0.15f, 1.4f}, {1, 0.4f, 0.4f, 1});
    mode.tieOverlay = &AddBanner(head, "Tie Overlay", "TIE GAME", {0, 0.15f, 1.4f}, {1, 1, 1, 1});
    mode.delayOverlay = &AddBanner(head, "Delay Overlay", "DELAY OF GAME", {0, 0.15f, 1.4f}, {1, 0.8f, 0.2f, 1});
    BuildOpponentDrive(&game.transform());
    engine::GameObject* teamsObject = engine::Find("Special Teams");
    // When the special teams were not built first, the game goes on without kick controls instead
    // of failing.
    if (SpecialTeams* specialTeams = teamsObject ? teamsObject->GetComponent<SpecialTeams>() : nullptr)
        BuildKickControls(&game.transform(), *specialTeams);
}

void BuildExhibitionButton(engine::Transform* place) {
    const Vector3 size{0.16f, 0.045f, 0.03f};
    engine::GameObject& button = *engine::GameObject::Create("Exhibition Mode Button", place);
    // Moved out by half its depth, so its back lies in the plane of the place and its face stands
    // 0.03 in front.
    button.transform().SetLocalPosition({0, -0.01f, -size.z / 2});
    auto& body = button.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    button.AddComponent<engine::BoxCollider>().SetSize(size);
    AddMeshPart(&button.transform(), "Cap", BoxMesh(size), SolidMaterial("Exhibition Button", {0.8f, 0.35f, 0.05f, 1}));
    // A separate ExhibitionMode from the one on the "Exhibition" object: it is given a highlight
    // but no overlays.
    button.AddComponent<ExhibitionMode>().highlight = &button.transform();
}

void BuildExhibitionSwitch(engine::Transform* place) {
    // The track runs from the single-game end to the series end, left of the place so the knob
    // stays clear of the buttons beside it.
    engine::GameObject& track = *engine::GameObject::Create("Exhibition Switch", place);
    track.transform().SetLocalPosition({-0.06f, -0.01f, -0.005f});
    const float length = ExhibitionModeSlider::SERIES_POSITION - ExhibitionModeSlider::SINGLE_POSITION;
    // The extra 0.04 is the knob's width, half at each end, so the knob is flush with the track's
    // end at either stop. The box is centred midway between the stops, since both are measured
    // from the track's origin rather than its middle.
    AddMeshPart(&track.transform(), "Track", BoxMesh({length + 0.04f, 0.012f, 0.01f}),
                SolidMaterial("Switch Track", {0.1f, 0.1f, 0.1f, 1}),
                {{(ExhibitionModeSlider::SERIES_POSITION + ExhibitionModeSlider::SINGLE_POSITION) / 2, 0, 0}});
    AddText(&track.transform(), "Single Label", {ExhibitionModeSlider::SINGLE_POSITION, -0.035f, -0.01f}, "SINGLE", 1.6f);
    AddText(&track.transform(), "Series Label", {ExhibitionModeSlider::SERIES_POSITION, -0.035f, -0.01f}, "SERIES", 1.6f);
    const Vector3 size{0.04f, 0.04f, 0.03f};
    engine::GameObject& knob = *engine::GameObject::Create("Exhibition Switch Knob", &track.transform());
    // The knob is a child of the track, so the stops serve directly as its local x. It is placed
    // at the single-game end.
    knob.transform().SetLocalPosition({ExhibitionModeSlider::SINGLE_POSITION, 0, -0.015f});
    auto& body = knob.AddComponent<engine::Rigidbody>();
    // Kinematic, so neither gravity nor a collision pushes the knob off the track; it moves only
    // when its position is set.
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    knob.AddComponent<engine::BoxCollider>().SetSize(size);
    AddMeshPart(&knob.transform(), "Knob", BoxMesh(size), SolidMaterial("Switch Knob", {0.85f, 0.85f, 0.9f, 1}));
    knob.AddComponent<ExhibitionModeSlider>().highlight = &knob.transform();
}

}  // namespace content
