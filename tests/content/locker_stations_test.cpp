// The locker room's whiteboard and knobs as a player meets them: a scripted right hand grabs the
// real tokens, pen and knobs and drags them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/engine.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/knob.h"
#include "game/lockerroom/logo_slider.h"
#include "game/lockerroom/whiteboard.h"
#include "game/plays/playbook.h"
#include "game/scenes/scene_loader.h"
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
    void SetUp() override {
        SceneTest::SetUp();
        auto& right = xr().input(Side::Right);
        right.tracked = true;
        right.position = REST;
        ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 5));
    }

    // The right hand at a world point (the rig's tracking space is the room's).
    void HandAt(const Vector3& world) {
        xr().input(Side::Right).position = engine::Find("CameraRig")->transform().InverseTransformPoint(world);
    }
    void Trigger(bool held) { xr().input(Side::Right).indexTrigger = held ? 1.0f : 0.0f; }

    // Reaches the object, pulls the trigger, moves the hand along `path` one point a frame, lets go.
    void Drag(const engine::GameObject& object, const std::vector<Vector3>& path) {
        HandAt(object.transform().position());
        Step(3);
        Trigger(true);
        Step(2);
        for (const Vector3& p : path) {
            HandAt(p);
            Step();
        }
        Trigger(false);
        Step(2);
        xr().input(Side::Right).position = REST;
        Step();
    }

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
    Drag(receiver, {track.TransformPoint({0.11f, 0, -0.012f})});
    EXPECT_TRUE(save.playAsReceiver);
    EXPECT_FALSE(save.playCatch);
    EXPECT_NEAR(receiver.transform().localPosition().x, 0.1f, 1e-4f) << "snapped to the middle point";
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

}  // namespace
