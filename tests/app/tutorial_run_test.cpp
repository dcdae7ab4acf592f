// A new player's whole tutorial, played by a scripted player through the real scenes: the locker
// room's thumbstick flick, whiteboard token and pen, the practice button, the practice field's
// trigger and helmet, the locker room's helmet and the first league match; then the terminal's
// statistics say the tutorial is complete.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/core/tutorial.h"
#include "game/interaction/hand.h"
#include "game/lockerroom/drill_buttons.h"
#include "game/lockerroom/helmet.h"
#include "game/lockerroom/whiteboard.h"
#include "game/modes/drills.h"
#include "game/platform/achievement_manager.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr int FPS = 72;
using engine::Vector3;
using engine::xr::Side;

std::string StatsOf(const std::filesystem::path& data) {
    const std::string command = std::string(GRIDIRON_EXE) + " stats --data-dir " + data.string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    std::array<char, 4096> buffer;
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

class TutorialRunTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        auto& head = xr().headInput();
        head.tracked = true;
        head.position = HEAD;
        auto& right = xr().input(Side::Right);
        right.tracked = true;
        right.position = REST;
    }

    std::string Active() { return engine().scenes().activeSceneName(); }
    bool WaitForStage(int stage, float seconds) {
        return StepUntil([stage] { return Tutorial().stage() == stage; }, int(seconds * FPS));
    }
    bool Enter(const std::string& prefix) {
        return StepUntil([&] { return Active().rfind(prefix, 0) == 0 && SceneFadeDone(); }, FPS * 15);
    }
    engine::Transform& Rig() { return *HandStatics().RightHand->transform().parent(); }
    void HandAt(const Vector3& world) { RightHandAt(world); }
    void Trigger(bool held) { xr().input(Side::Right).indexTrigger = held ? 1.0f : 0.0f; }
    void Rest() {
        xr().input(Side::Right).position = REST;
        Step();
    }
    void Drag(const engine::GameObject& object, const std::vector<Vector3>& path) { DragWithRightHand(object, path, REST); }
    void Press(const engine::GameObject& button) { Drag(button, {}); }

    static constexpr Vector3 HEAD{0, 1.8f, 0};
    static constexpr Vector3 REST{0.3f, 1.3f, 0.2f};
};

TEST_F(TutorialRunTest, ANewPlayerGoesFromTheFirstStageToMadeVarsity) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
    const float begun = engine::Time::time;
    EXPECT_EQ(Tutorial().stage(), -1) << "a new player starts at the first stage";
    ASSERT_TRUE(Enter("LockerRoom"));

    // -1 and 0 play out; 1 waits for a play picked with a thumbstick flick.
    ASSERT_TRUE(WaitForStage(1, 20)) << Tutorial().stage();
    Step(FPS * 12);
    EXPECT_EQ(Tutorial().stage(), 1) << "a stage that teaches an action waits for it";
    xr().input(Side::Right).thumbstick = {1, 0};
    Step(3);
    xr().input(Side::Right).thumbstick = {0, 0};
    Step(3);
    ASSERT_EQ(Tutorial().stage(), 2) << "the flick picks a play";

    // 3: a player token moved on the whiteboard.
    ASSERT_TRUE(WaitForStage(3, 10));
    Drawing& board = *engine::FindObjectOfType<Drawing>();
    const Vector3 to = board.transform().TransformPoint({-0.1f, -0.06f, 0});
    ASSERT_NE(engine::Find("Token Handle 8"), nullptr);
    Drag(*engine::Find("Token Handle 8"), {to, to});
    ASSERT_EQ(Tutorial().stage(), 4) << "moving a token";

    // 5: a route drawn with the pen.
    ASSERT_TRUE(WaitForStage(5, 10));
    const Vector3 start = board.playerSliders[8]->transform().position();
    std::vector<Vector3> stroke;
    const Vector3 in{0, 0, 0.01f};
    stroke.push_back(start + in);
    for (int i = 1; i <= 30; ++i) stroke.push_back(start + in + Vector3{0, 0.01f * i, 0});
    stroke.push_back(start - Vector3{0, 0, 0.1f});
    ASSERT_NE(engine::Find("Marker"), nullptr);
    Drag(*engine::Find("Marker"), stroke);
    ASSERT_EQ(Tutorial().stage(), 6) << "drawing a route";

    // 7: the practice button.
    ASSERT_TRUE(WaitForStage(7, 10));
    const DrillButton* practice = FindDrillButton(Drill::Practice);
    ASSERT_NE(practice, nullptr);
    Press(practice->gameObject());
    ASSERT_EQ(Tutorial().stage(), 8);
    ASSERT_TRUE(Enter("FieldPractice")) << Active();

    // 8 plays out on the practice field; 9 waits for a ball taken with the trigger.
    ASSERT_TRUE(WaitForStage(9, 15)) << Tutorial().stage();
    Trigger(true);
    Step(3);
    Trigger(false);
    Step(FPS);
    ASSERT_EQ(Tutorial().stage(), 10) << "a bonus ball from the trigger";

    // 11: the helmet taken off leads back to the locker room.
    ASSERT_TRUE(WaitForStage(11, 10));
    HelmetField* fieldHelmet = engine::FindObjectOfType<HelmetField>();
    ASSERT_NE(fieldHelmet, nullptr);
    const Vector3 head = fieldHelmet->head->position();
    const Vector3 back = Rig().InverseTransformPoint(head);
    xr().input(Side::Right).position = back;
    Step(4);
    Trigger(true);
    Step(4);
    for (float z = 0; z <= 0.8f; z += 0.1f) {
        xr().input(Side::Right).position = back + Vector3{0, 0, z};
        Step(2);
    }
    ASSERT_TRUE(StepUntil([this] { return Active() == "LockerRoom"; }, FPS * 5)) << Active();
    Trigger(false);
    Rest();
    EXPECT_EQ(Tutorial().stage(), 12);
    ASSERT_TRUE(Enter("LockerRoom"));

    // 12 and 13 play out; 14 waits for the helmet to go on, which starts the season.
    ASSERT_TRUE(WaitForStage(14, 20)) << Tutorial().stage();
    HelmetLockerRoom* helmet = engine::FindObjectOfType<HelmetLockerRoom>();
    ASSERT_NE(helmet, nullptr);
    const Vector3 stand = helmet->transform().position();
    HandAt(stand);
    Step(10);
    Trigger(true);
    Step(4);
    const Vector3 eyes = engine::FindWithTag("Head")->transform().position();
    for (float t = 0; t <= 1; t += 0.1f) {
        HandAt(engine::math::Lerp(stand, eyes, t));
        Step(2);
    }
    ASSERT_TRUE(helmet->worn());
    Trigger(false);
    Step(4);
    EXPECT_EQ(Tutorial().stage(), 15);

    // 15 and 16 play out on the first league match's field.
    ASSERT_TRUE(Enter("Field")) << Active();
    ASSERT_TRUE(WaitForStage(17, 20)) << Tutorial().stage();
    Step(FPS);
    EXPECT_TRUE(Tutorial().complete());
    EXPECT_GT(engine::Time::time - begun, 71) << "every timed stage played its prompt out";
    EXPECT_TRUE(AchievementManager::IsUnlocked("MadeVarsity"));
    EXPECT_TRUE(Errors().empty()) << Errors().front();

    GameManager().saveGame.Save();
    const std::string stats = StatsOf(dataDir());
    EXPECT_NE(stats.find("Tutorial: complete\n"), std::string::npos) << stats;
}

}  // namespace
