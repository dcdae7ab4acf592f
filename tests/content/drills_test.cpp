// Each drill as a player meets it: a hand presses its button in the locker room, the drill's field
// loads through the scene loaders, and the drill ends as it should.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/lockerroom/drill_buttons.h"
#include "game/modes/conference.h"
#include "game/modes/drills.h"
#include "game/presentation/jumbotron.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"

namespace {

constexpr int FPS = 72;
using engine::xr::Side;

class DrillTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        auto& right = xr().input(Side::Right);
        right.tracked = true;
        right.position = REST;
    }

    std::string Active() { return engine().scenes().activeSceneName(); }

    // The player's right hand reaches the drill's button and pulls and releases the trigger.
    void PressButton(Drill drill) {
        const DrillButton* button = FindDrillButton(drill);
        ASSERT_NE(button, nullptr) << "the locker room has a button for " << DrillName(drill);
        engine::GameObject* rig = engine::Find("CameraRig");
        ASSERT_NE(rig, nullptr);
        auto& right = xr().input(Side::Right);
        right.position = rig->transform().InverseTransformPoint(button->transform().position());
        Step(3);
        right.indexTrigger = 1;
        Step(2);
        right.indexTrigger = 0;
        Step();
        right.position = REST;
    }

    // Waits for the drill's field to take over from the locker room.
    bool ReachField(Drill drill) {
        const std::string field = DrillSetupOf(drill).scene;
        return StepUntil([&] { return Active().rfind(field, 0) == 0; }, FPS * 5);
    }

    static constexpr engine::Vector3 REST{0.3f, 1.3f, 0.2f};
};

}  // namespace

TEST_F(DrillTest, APressStartsTheDrillHalfASecondLaterAndItsFieldLoads) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
    Step(FPS);
    ASSERT_NO_FATAL_FAILURE(PressButton(Drill::Practice));
    EXPECT_FALSE(GameManager().practiceMode) << "nothing changes before the half second";
    Step(FPS / 2);
    EXPECT_TRUE(GameManager().practiceMode);
    EXPECT_EQ(GameManager().state, PlayState::BonusTime);
    ASSERT_TRUE(ReachField(Drill::Practice)) << Active();
    EXPECT_EQ(Active(), "FieldPractice");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}
