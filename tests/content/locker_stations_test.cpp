// The locker room's whiteboard and knobs as a player meets them: a scripted right hand grabs the
// real tokens, pen and knobs and drags them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/xr/desktop_xr.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/lockerroom/knob.h"
#include "game/lockerroom/logo_slider.h"
#include "game/lockerroom/whiteboard.h"
#include "game/plays/playbook.h"
#include "content/field_scene.h"
#include "content/player_model.h"
#include "engine/render/renderer.h"
#include "game/ai/defense.h"
#include "game/lockerroom/team_display.h"
#include "game/platform/leaderboard.h"
#include "game/ai/draw_route.h"
#include "game/ai/player_ai.h"
#include "game/modes/conference.h"
#include "game/scenes/scene_loader.h"
#include "engine/render/sprite.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr int FPS = 72;
using engine::Vector3;
using engine::xr::Side;

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LockerStationsTest : public testing_support::SceneTest {
protected:
    // Runs before the room is loaded: another VR device, say.
    virtual void BeforeRoom() {}

    void SetUp() override {
        SceneTest::SetUp();
        BeforeRoom();
        auto& right = xr().input(Side::Right);
        right.tracked = true;
        right.position = REST;
        ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 5));
    }

    void HandAt(const Vector3& world) { RightHandAt(world); }
    void Trigger(bool held) { xr().input(Side::Right).indexTrigger = held ? 1.0f : 0.0f; }

    // Reaches the object, pulls the trigger, moves the hand along `path` one point a frame, lets go.
    void Drag(const engine::GameObject& object, const std::vector<Vector3>& path) { DragWithRightHand(object, path, REST); }

    static engine::GameObject& Named(const std::string& name) {
        engine::GameObject* object = engine::Find(name);
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }
    static Drawing& Board() { return *engine::FindObjectOfType<Drawing>(); }

    static constexpr Vector3 REST{0.3f, 1.3f, 0.2f};
};

TEST_F(LockerStationsTest, ARouteDrawnWithThePenIsStoredAndAMovedTokenBlocksAgain) {
    Drawing& board = Board();
    engine::Transform& place = board.transform();
    PlayerSlider& token = *board.playerSliders[8];
    const Vector3 start = token.transform().position();
    // The pen touches the board at the token, then draws up the board and across.
    std::vector<Vector3> stroke;
    const Vector3 in{0, 0, 0.01f};
    stroke.push_back(start + in);
    for (int i = 1; i <= 30; ++i) stroke.push_back(start + in + Vector3{0, 0.01f * i, 0});
    for (int i = 1; i <= 20; ++i) stroke.push_back(start + in + Vector3{-0.01f * i, 0.3f, 0});
    stroke.push_back(start - Vector3{0, 0, 0.1f});
    Drag(Named("Marker"), stroke);

    const Assignment& drawn = Playbook().GetAssignment(8);
    ASSERT_EQ(drawn.type, AssignmentType::Route);
    ASSERT_GE(drawn.route.size(), 3u);
    EXPECT_NEAR(drawn.route.back().y, 0.3f * PlayerSlider::whiteBoardScale, 1.0f);
    EXPECT_NEAR(drawn.route.back().x(), -0.2f * PlayerSlider::whiteBoardScale, 1.0f);
    for (size_t i = 1; i + 1 < drawn.route.size(); ++i) {
        const float dx = drawn.route[i].x() - drawn.route[i - 1].x(), dy = drawn.route[i].y - drawn.route[i - 1].y;
        EXPECT_GE(std::hypot(dx, dy), board.minRouteSegmentLength - 0.01f) << "segment " << i << " was replaced";
    }
    // Stored in the plays file.
    EXPECT_NE(ReadText(dataDir() / "plays.xml").find("Route"), std::string::npos);
    EXPECT_EQ(token.pieces().size(), 2 * drawn.route.size());

    // Moved with its handle, the token blocks again with no route, from where it was let go.
    const Vector3 to = place.TransformPoint({-0.1f, -0.06f, 0});
    Drag(Named("Token Handle 8"), {to, to});
    const Assignment& moved = Playbook().GetAssignment(8);
    EXPECT_EQ(moved.type, AssignmentType::Block);
    EXPECT_TRUE(moved.route.empty());
    EXPECT_NEAR(moved.start.x(), -5, 0.01f);
    EXPECT_NEAR(moved.start.y, -3, 0.01f);
}

TEST_F(LockerStationsTest, KnobsWriteTheSaveGameAndTheFileKeepsItsFormat) {
    SaveGame& save = GameManager().saveGame;
    const auto knobNamed = [](const std::string& name) -> engine::GameObject& { return Named(name); };
    // The receiver-mode knob to its middle point.
    engine::GameObject& receiver = knobNamed("QB | RECEIVER | CATCH Knob");
    engine::Transform& track = *receiver.transform().parent();
    Drag(receiver, {track.TransformPoint({0.09f, 0, -0.012f})});
    EXPECT_TRUE(save.playAsReceiver);
    EXPECT_FALSE(save.playCatch);
    EXPECT_NEAR(receiver.transform().localPosition().x, 0.08f, 1e-4f) << "snapped to the middle point";
    const std::string file = ReadText(dataDir() / "ZEB.xml");
    EXPECT_NE(file.find("<playAsReceiver>true</playAsReceiver>"), std::string::npos);
    EXPECT_EQ(file, save.ToXml()) << "the file is the record as the save game writes it";

    // The team knob cannot pass the fourth slot while nothing is unlocked.
    engine::GameObject& team = knobNamed("Team Knob");
    Drag(team, {team.transform().parent()->TransformPoint({0.2f, 0, -0.012f})});
    EXPECT_EQ(save.team, LogoSlider::teams[3]);

    // The reset button restores the throwing settings and the knobs follow.
    save.throwPower = 3;
    Drag(knobNamed("Settings Reset Button"), {});
    EXPECT_FLOAT_EQ(save.throwPower, 2.2f);
    EXPECT_TRUE(save.playAsReceiver) << "other settings stay";
}


// The knob-to-value mappings, each by dragging the real knob: where it rests on the stored value,
// and what dragging it to a place stores.
TEST_F(LockerStationsTest, EachKnobRestsOnItsValueAndStoresWhereItIsDragged) {
    SaveGame& save = GameManager().saveGame;
    struct Case {
        const char* knob;
        std::function<void()> before;  // a stored value, then the scene is started again
        float restsAt;                 // local x
        float dragTo;                  // local x the hand takes it to
        float releasedAt;              // local x after the release (snapping)
        std::function<bool()> stored;
        const char* what;
    };
    const std::vector<Case> cases = {
        {"PRIMARY RED Knob", [&] { save.primaryR = 0.75f; }, 0.04f, -0.2f, -0.08f, [&] { return save.primaryR == 0; },
         "red 0.75 rests at half the half-track; dragged past the low end, 0"},
        {"EXHIBITION LENGTH Knob", [&] { save.exhibitionModeLength = 2400; }, 0.08f, 0.3f, 0.16f,
         [&] { return save.exhibitionModeLength == 3600; }, "2400 s on the middle point; the top point stores 3600"},
        {"THROW TIMING Knob", [] {}, 0.08f, 0.12f, 0.12f, [&] { return save.throwTiming == -6; },
         "towards the high end throwTiming falls (it stores the negated value)"},
        {"QB | RECEIVER | CATCH Knob", [] {}, 0, 0.21f, 0.16f, [&] { return !save.playAsReceiver && save.playCatch; },
         "the top point is play catch"},
        {"League Knob", [&] { save.leagueType = 2; }, 2 * (0.2381f / 7) - 0.1181f, 0.3f * 0.2381f / 7 * 10 - 0.1181f,
         3 * (0.2381f / 7) - 0.1181f, [&] { return save.leagueType == 3; },
         "let go between options 3 and 4 (nearer 3) it snaps onto 3"},
        {"TRIGGER | GRIP Knob", [] {}, 0.16f, -0.1f, 0, [&] { return save.useGrip; }, "the low end is the grip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 5));
        engine::GameObject& knob = Named(c.knob);
        EXPECT_NEAR(knob.transform().localPosition().x, c.restsAt, 1e-3f);
        Drag(knob, {knob.transform().parent()->TransformPoint({c.dragTo, 0.05f, -0.1f})});
        EXPECT_NEAR(knob.transform().localPosition().x, c.releasedAt, 1e-3f);
        EXPECT_NEAR(knob.transform().localPosition().y, 0, 1e-5f) << "kept on its track";
        EXPECT_TRUE(c.stored());
    }
}

TEST_F(LockerStationsTest, TheTeamKnobReachesOnlyUnlockedTeamsAndTheResetMovesTheThrowingKnobs) {
    SaveGame& save = GameManager().saveGame;
    for (const int unlocked : {0, 4}) {
        save.teams = unlocked;
        engine::GameObject& team = Named("Team Knob");
        Drag(team, {team.transform().parent()->TransformPoint({0.3f, 0, 0})});
        EXPECT_EQ(save.team, LogoSlider::teams[unlocked == 0 ? 3 : 7]) << unlocked << " unlocked";
    }
    engine::GameObject& power = Named("THROW POWER Knob");
    Drag(power, {power.transform().parent()->TransformPoint({0.2f, 0, 0})});
    EXPECT_FLOAT_EQ(save.throwPower, 3.4f);
    save.heightAdjustment = 0.25f;
    Drag(Named("Settings Reset Button"), {});
    EXPECT_FLOAT_EQ(save.throwPower, 2.2f);
    EXPECT_FLOAT_EQ(save.throwTiming, -4);
    EXPECT_FLOAT_EQ(save.heightAdjustment, 0.25f) << "only the throwing settings";
    EXPECT_NEAR(power.transform().localPosition().x, 0.08f, 1e-4f) << "the knob followed untouched";
    EXPECT_NEAR(Named("HEIGHT Knob").transform().localPosition().x, 0.12f, 1e-4f);
}

// The pen's strokes: clipped at the borders, at most 13 points, no fresh stroke within 0.5 s.
TEST_F(LockerStationsTest, StrokesAreClippedLimitedAndPaused) {
    Drawing& board = Board();
    PlayerSlider& token = *board.playerSliders[3];
    const Vector3 start = token.transform().position() + Vector3{0, 0, 0.01f};
    const Vector3 topRight{board.rightBorder->position().x, board.topBorder->position().y, start.z};

    // Past the top-right corner: the end lies on the border line along the stroke.
    const Vector3 beyond = start + Vector3{1.0f, 0.6f, 0};
    Drag(Named("Marker"), {start, start + (beyond - start) * 0.5f, beyond, start - Vector3{0, 0, 0.2f}});
    const Assignment& clipped = Playbook().GetAssignment(3);
    ASSERT_FALSE(clipped.route.empty());
    const FieldPoint end = clipped.route.back();
    const float scale = PlayerSlider::whiteBoardScale;
    const Vector3 tokenAt = token.transform().position();
    const float endX = tokenAt.x + end.x() / scale, endY = tokenAt.y + end.y / scale;
    EXPECT_TRUE(std::fabs(endX - topRight.x) < 1e-3f || std::fabs(endY - topRight.y) < 1e-3f)
        << "on a border: " << endX << ", " << endY;
    EXPECT_LE(endX, topRight.x + 1e-3f);
    EXPECT_LE(endY, topRight.y + 1e-3f);
    // On the line of the stroke.
    const float along = (endY - (start.y)) * (beyond.x - start.x) - (endX - start.x) * (beyond.y - start.y);
    EXPECT_NEAR(along, 0, 1e-3f);

    // Snapped again at once: nothing is drawn.
    const Assignment before = Playbook().GetAssignment(2);
    const Vector3 other = board.playerSliders[2]->transform().position() + Vector3{0, 0, 0.01f};
    HandAt(Named("Marker").transform().position());
    Step(2);
    Trigger(true);
    Step();
    HandAt(other);
    Step();
    HandAt(other + Vector3{0, 0.1f, 0});
    Step();
    Trigger(false);
    Step(3);
    EXPECT_EQ(Playbook().GetAssignment(2), before) << "within 0.5 s of lifting the pen";
    xr().input(Side::Right).position = REST;
    // The dropped pen goes back to its tray.
    Step(FPS * 5);

    // A long zigzag: 13 points at most.
    std::vector<Vector3> zigzag{other};
    for (int i = 1; i <= 40; ++i) zigzag.push_back(other + Vector3{(i % 2) * 0.08f - 0.04f, 0.007f * i, 0});
    zigzag.push_back(other - Vector3{0, 0, 0.2f});
    Drag(Named("Marker"), zigzag);
    EXPECT_EQ(Playbook().GetAssignment(2).route.size(), 13u);
    EXPECT_EQ(board.playerSliders[2]->pieces().size(), 26u);

    // The eraser restores the play.
    Drag(Named("Eraser"), {board.transform().TransformPoint({0, 0.1f, 0.005f}), board.transform().TransformPoint({0, 0.1f, 0.005f})});
    Step(2);
    EXPECT_EQ(Playbook().GetAssignment(2), before) << "the eraser touched the board";
}

// A token let go while the play is mirrored stores the unmirrored start.
TEST_F(LockerStationsTest, AMirroredTokenStoresTheOtherSide) {
    GameManager().saveGame.playFlipped = true;
    Step(2);
    Drawing& board = Board();
    const Vector3 to = board.transform().TransformPoint({-0.1f, -0.04f, 0});
    Drag(Named("Token Handle 1"), {to, to});
    const Assignment& moved = Playbook().GetAssignment(1);
    EXPECT_NEAR(moved.start.storedX(), 5, 0.01f);
    EXPECT_NEAR(moved.start.x(), -5, 0.01f);
    GameManager().saveGame.playFlipped = false;
    Step(3);
    EXPECT_NEAR(board.playerSliders[1]->transform().localPosition().x, 0.1f, 1e-4f) << "shown on the other side";
}

// The defender tokens answer the formation, and the diagram shows the selected play.
TEST_F(LockerStationsTest, DefendersAnswerTheFormationAndTheDiagramLightsThePlay) {
    Drawing& board = Board();
    const float box = Defense::tackleboxWidth();
    // The right wide receiver 2 yards from the centre, inside the box (when it is wider than 2).
    ASSERT_GT(box, 2.0f);
    const Vector3 to = board.transform().TransformPoint({2.0f / 50, -0.04f, 0});
    Drag(Named("Token Handle 9"), {to, to});
    Step(FPS * 2);
    EXPECT_NEAR(Named("Cornerback Right").transform().localPosition().x * 50, 2.75f, 0.05f);
    GameManager().saveGame.playFlipped = true;
    Step(FPS * 2);
    EXPECT_NEAR(Named("Cornerback Right").transform().localPosition().x * 50, -2 - 0.75f, 0.05f)
        << "mirrored: the receiver shows at -2 and the cornerback shifts to the other side";
    GameManager().saveGame.playFlipped = false;

    Playbook().index = 6;
    Step();
    const auto lit = [](const std::string& name) {
        return Named(name).GetComponent<engine::SpriteRenderer>()->color == DPadHighlight::LIT;
    };
    const engine::Transform& right = Named("Right Stick").transform();
    EXPECT_TRUE(lit("Left Stick"));
    EXPECT_FALSE(lit("Right Stick"));
    EXPECT_EQ(right.GetChild(2)->gameObject().GetComponent<engine::SpriteRenderer>()->color, DPadHighlight::LIT);
    EXPECT_EQ(right.GetChild(1)->gameObject().GetComponent<engine::SpriteRenderer>()->color, DPadHighlight::DARK);
}


// A route drawn on the board is shown on the field before the snap and is the route the receiver
// runs after it.
TEST_F(LockerStationsTest, ARouteDrawnInTheLockerRoomIsRunInTheNextMatch) {
    Drawing& board = Board();
    const Vector3 start = board.playerSliders[8]->transform().position() + Vector3{0, 0, 0.01f};
    std::vector<Vector3> stroke{start};
    for (int i = 1; i <= 24; ++i) stroke.push_back(start + Vector3{0, 0.01f * i, 0});      // 12 yards up
    for (int i = 1; i <= 16; ++i) stroke.push_back(start + Vector3{-0.01f * i, 0.24f, 0});  // 8 across
    stroke.push_back(start - Vector3{0, 0, 0.2f});
    Drag(Named("Marker"), stroke);
    const std::vector<FieldPoint> drawn = Playbook().GetAssignment(8).route;
    ASSERT_GE(drawn.size(), 3u);

    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bruiser})));
    PlayerAI* receiver = nullptr;
    for (engine::GameObject* body : engine::FindObjectsWithTag("Player")) {
        PlayerAI* ai = body->GetComponent<PlayerAI>();
        if (ai && ai->isOffense && ai->index == 8) receiver = ai;
    }
    ASSERT_NE(receiver, nullptr);
    Step(FPS * 3);
    const DrawRoute* shown = receiver->GetComponent<DrawRoute>();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->route(), nullptr);
    EXPECT_TRUE(shown->route()->activeSelf());
    EXPECT_EQ(shown->route()->transform().GetChild(0)->childCount(), static_cast<int>(2 * drawn.size()))
        << "a line and a joint per waypoint on the ground before the snap";

    const Vector3 snapAt = receiver->transform().position();
    GameManager().state = PlayState::Snapped;
    GameManager().clockStopped = false;
    // He passes each corner of the drawn route (the turn at 12 yards, the end 8 yards across).
    const Vector3 corner = snapAt + drawn[drawn.size() / 2].ToFieldVector();
    float nearest = 1e9f;
    for (int frame = 0; frame < FPS * 5 && GameManager().state == PlayState::Snapped; ++frame) {
        Step();
        const Vector3 at = receiver->transform().position();
        nearest = std::min(nearest, std::hypot(at.x - corner.x, at.z - corner.z));
    }
    EXPECT_LT(nearest, 1.5f) << "the receiver ran the drawn route";
    EXPECT_FALSE(shown->route()->activeSelf()) << "the route vanishes at the snap";
}


// The team on show follows the knobs: the logos and cap of the chosen team, the body of the chosen
// league type in the chosen colours.
TEST_F(LockerStationsTest, TheShowcaseFollowsTheTeamLeagueAndColourKnobs) {
    SaveGame& save = GameManager().saveGame;
    engine::GameObject& team = Named("Team Knob");
    engine::Transform& track = *team.transform().parent();
    // Slot 1 of the track: team 3.
    HandAt(team.transform().position());
    Step(3);
    Trigger(true);
    Step();
    HandAt(track.TransformPoint({-0.08f + 0.02f * 1.5f, 0, 0}));
    Step();
    ASSERT_EQ(save.team, LogoSlider::teams[1]);
    const auto materialOf = [](const std::string& name) {
        return Named(name).GetComponent<engine::Renderer>()->sharedMaterial()->name;
    };
    Step();
    EXPECT_EQ(materialOf("Team Banner"), "Logo 3") << "within a frame";
    EXPECT_EQ(materialOf("Cap Crown"), "Hat Logo 3");
    const auto* logo = Named("Team Logo").GetComponent<engine::SpriteRenderer>();
    Step();
    ASSERT_NE(logo->sprite, nullptr);
    EXPECT_EQ(logo->sprite->name, "3") << "the load is done a frame after it began";
    Step();
    EXPECT_EQ(Named("Team Logo Alternate").GetComponent<engine::SpriteRenderer>()->sprite->name, "3a");
    Trigger(false);
    Step(2);

    // The league knob to its last option: the American body shows, alone.
    engine::GameObject& league = Named("League Knob");
    Drag(league, {league.transform().parent()->TransformPoint({0.2f, 0, 0})});
    ASSERT_EQ(save.leagueType, static_cast<int>(LeagueType::American));
    int shown = 0;
    for (const auto& body : Named("League Showcase").GetComponent<PlayerTypeFlipper>()->bodies) shown += body->activeSelf();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(engine::Find("League Body American")->activeSelf());
    Step(FPS);
    EXPECT_EQ(Leaderboard().currentLB, LeaderboardRecord::BoardName(static_cast<int>(LeagueType::American)))
        << "the boards switched to the new league's";

    // A colour knob repaints the shown body.
    engine::GameObject& red = Named("PRIMARY RED Knob");
    Drag(red, {red.transform().parent()->TransformPoint({-0.2f, 0, 0})});
    EXPECT_FLOAT_EQ(save.primaryR, 0);
    engine::Transform* model = engine::Find("League Body American")->transform().Find("Model");
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(content::KitColor(model->gameObject(), content::Swatch::Jersey).r, 0);
    EXPECT_GT(content::KitColor(model->gameObject(), content::Swatch::Jersey).a, 0) << "the kit is painted";
}


// The desktop's mouse hand reaches 0.9 yd out from the eyes (1.8 up) and 0.8 below them: every
// knob at either end of its track, every token handle and both tools are within it.
TEST_F(LockerStationsTest, EveryKnobTokenAndToolIsInTheDesktopHandsReach) {
    const Vector3 eyes{0, 1.8f, 0};
    std::vector<std::pair<std::string, Vector3>> points;
    for (const auto& object : engine().objects()) {
        if (object->destroyed()) continue;
        if (auto* knob = object->GetComponent<Knob>()) {
            const engine::Transform& track = *knob->transform().parent();
            for (const float x : {-0.12f, 0.0f, 0.16f})
                points.emplace_back(object->name, track.TransformPoint({x, 0, 0}));
        }
        if (object->GetComponent<PlayerSliderTarget>() || object->GetComponent<Pickupable>() ||
            object->GetComponent<SettingsResetButton>())
            points.emplace_back(object->name, object->transform().position());
    }
    ASSERT_GE(points.size(), 20u * 3 + 10 + 2);
    for (const auto& [name, at] : points) {
        const Vector3 to = at - eyes;
        EXPECT_LE(std::hypot(to.x, to.z), 0.9f) << name;
        EXPECT_GE(to.y, -0.8f) << name;
    }
}


// In the window: the mouse hand drags a knob, moves a token and draws with the pen. The head turns
// (Tab + mouse) until the hand, at its rest height under the eyes, is on the object; the wheel sets
// how far out it is.
class DesktopLockerTest : public LockerStationsTest {
protected:
    using Event = engine::xr::DesktopEvent;

    void BeforeRoom() override {
        desktop_ = std::make_unique<engine::xr::DesktopXr>();
        desktop_->Install(engine());
    }
    void SetUp() override {
        LockerStationsTest::SetUp();
        // The hand across to the middle, under the eyes.
        Queue(Event::Kind::MouseMotion, {}, -0.22f / desktop_->handPerPixel);
        Step();
    }
    void TearDown() override {
        desktop_.reset();
        LockerStationsTest::TearDown();
    }

    void Queue(Event::Kind kind, const std::string& key = {}, float dx = 0, float dy = 0) {
        Event e;
        e.kind = kind;
        e.key = key;
        e.button = 1;
        e.dx = dx;
        e.dy = dy;
        desktop_->Queue(e);
    }
    // Turns the head so the hand (0.2 under the eyes' line) points at `world`, and sets the reach.
    void AimAt(const Vector3& world) {
        const Vector3 eyes = engine::Find("CameraRig")->transform().TransformPoint({0, desktop_->eyeHeight, 0});
        const Vector3 to = world - eyes;
        const float length = glm::length(to);
        const float reach = std::sqrt(length * length - 0.04f);
        const float yaw = std::atan2(to.x, to.z) * 57.29578f;
        const float up = (std::atan2(to.y, std::hypot(to.x, to.z)) + std::atan2(0.2f, reach)) * 57.29578f;
        Queue(Event::Kind::KeyDown, "Tab");
        Queue(Event::Kind::MouseMotion, {}, (yaw - yaw_) / desktop_->degreesPerPixel, (-up - pitch_) / desktop_->degreesPerPixel);
        Queue(Event::Kind::KeyUp, "Tab");
        const int notches = static_cast<int>(std::round((reach - reach_) / 0.05f));
        Queue(Event::Kind::MouseWheel, {}, 0, static_cast<float>(notches));
        yaw_ = yaw;
        pitch_ = -up;
        reach_ += 0.05f * static_cast<float>(notches);
        Step(2);
    }
    void Button(bool down) {
        Queue(down ? Event::Kind::MouseButtonDown : Event::Kind::MouseButtonUp);
        Step(2);
    }

    std::unique_ptr<engine::xr::DesktopXr> desktop_;
    float yaw_ = 0, pitch_ = 0, reach_ = 0.45f;
};

TEST_F(DesktopLockerTest, TheMouseHandDragsAKnobMovesATokenAndDraws) {
    SaveGame& save = GameManager().saveGame;
    engine::GameObject& power = Named("THROW POWER Knob");
    AimAt(power.transform().position());
    Button(true);
    ASSERT_TRUE(power.GetComponent<SettingSlider>()->activated()) << "the mouse hand holds the knob";
    // Left along the track, a few centimetres.
    for (int i = 0; i < 10; ++i) {
        Queue(Event::Kind::MouseMotion, {}, -1.5f);
        Step();
    }
    Button(false);
    EXPECT_LT(save.throwPower, 2.1f);

    // A token: grabbed and put down 2 yards to its right.
    Drawing& board = Board();
    engine::GameObject& handle = Named("Token Handle 7");
    AimAt(handle.transform().position());
    Button(true);
    ASSERT_TRUE(handle.GetComponent<PlayerSliderTarget>()->activated());
    const float before = Playbook().GetAssignment(7).start.x();
    for (int i = 0; i < 10; ++i) {
        Queue(Event::Kind::MouseMotion, {}, 0.004f / desktop_->handPerPixel);
        Step();
    }
    Button(false);
    // The token goes where the hand took it, which the aim puts within a yard or so of the token.
    const Assignment& moved = Playbook().GetAssignment(7);
    EXPECT_GT(std::fabs(moved.start.x() - before), 0.3f);
    EXPECT_NEAR(moved.start.x(), board.playerSliders[7]->transform().localPosition().x * 50, 1e-3f);
    EXPECT_EQ(moved.type, AssignmentType::Block);

    // The pen: taken from its tray, pressed into the board by token 8 with the wheel, drawn upwards
    // by lifting the hand's aim, and lifted off with the wheel.
    AimAt(Named("Marker").transform().position());
    Button(true);
    ASSERT_TRUE(Named("Marker").GetComponent<Pickupable>()->activated());
    AimAt(board.playerSliders[8]->transform().position() + Vector3{0, 0, 0.03f});
    ASSERT_TRUE(Named("Marker").GetComponent<Pickupable>()->snapped);
    for (int i = 0; i < 30; ++i) {
        Queue(Event::Kind::KeyDown, "Tab");
        Queue(Event::Kind::MouseMotion, {}, 0, -0.5f / desktop_->degreesPerPixel);
        Queue(Event::Kind::KeyUp, "Tab");
        Step();
    }
    Queue(Event::Kind::MouseWheel, {}, 0, -4);
    Step(2);
    Button(false);
    const Assignment& drawn = Playbook().GetAssignment(8);
    EXPECT_EQ(drawn.type, AssignmentType::Route);
    ASSERT_FALSE(drawn.route.empty());
    EXPECT_GT(drawn.route.back().y, 8) << "up the board";
}


// The tutorial's stages that the board teaches: moving a token (3) and drawing a route (5); the
// other action at each stage leaves it where it is.
TEST_F(LockerStationsTest, TheBoardAdvancesTheTutorialAtItsStages) {
    Drawing& board = Board();
    const Vector3 to = board.transform().TransformPoint({-0.1f, -0.06f, 0});
    const Vector3 start = board.playerSliders[8]->transform().position() + Vector3{0, 0, 0.01f};
    const std::vector<Vector3> stroke{start, start + Vector3{0, 0.1f, 0}, start + Vector3{0, 0.2f, 0},
                                      start - Vector3{0, 0, 0.2f}};
    Tutorial().SetStage(5);
    Drag(Named("Token Handle 1"), {to, to});
    EXPECT_EQ(Tutorial().stage(), 5) << "a moved token does not teach drawing";
    Drag(Named("Marker"), stroke);
    EXPECT_EQ(Tutorial().stage(), 6);
    Tutorial().SetStage(3);
    Step(FPS * 5);
    Drag(Named("Marker"), stroke);
    EXPECT_EQ(Tutorial().stage(), 3) << "a drawn route does not teach moving a token";
    Drag(Named("Token Handle 1"), {to, to});
    EXPECT_EQ(Tutorial().stage(), 4);
}

}  // namespace
