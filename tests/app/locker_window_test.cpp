// The locker room's whiteboard and knob board in the window, as pictures: a route on the board, and
// the knobs on their tracks once the head has turned to them (Tab + mouse).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/team_display.h"
#include "game/lockerroom/whiteboard.h"
#include "game/plays/playbook.h"
#include "game/scenes/scene_loader.h"
#include "tests/app/window_fixture.h"
#include "tests/support/picture.h"

namespace {

class LockerWindowTest : public testing_support::WindowGameTest {
protected:
    // Tab held, the mouse moved: the head turns by (dx, dy) pixels.
    void TurnHead(int dx, int dy) {
        KeyState(SDLK_TAB, true);
        Frames(1);
        Motion(dx, dy);
        Frames(1);
        KeyState(SDLK_TAB, false);
        Frames(1);
    }
};

TEST_F(LockerWindowTest, TheWhiteboardShowsADrawnRouteAndTheKnobsStandOnTheirTracks) {
    ASSERT_TRUE(runtime_->engine().scenes().LoadScene("LockerRoom"));
    for (int i = 0; i < 300 && !SceneLoader::doneFading(); ++i) Frames(1);
    // A route as the pen stores one: the right wide receiver 12 yards up, then 10 across the field.
    Assignment& receiver = Playbook().GetAssignment(9);
    receiver.type = AssignmentType::Route;
    receiver.route = {FieldPoint(0, 12), FieldPoint(-10, 12), FieldPoint(-10, 20)};
    for (const auto& token : engine::FindObjectOfType<Drawing>()->playerSliders) token->ReDrawRoute();
    Frames(10);
    const testing_support::Picture board = Shoot("whiteboard.png");
    ASSERT_GT(board.width, 0);
    const auto ink = [](testing_support::Rgb c) { return c.b > c.r + 40 && c.b > c.g + 40 && c.r < 90; };
    EXPECT_GT(Share(board, ink, 0.32, 0.15, 0.7, 0.5), 0.005) << "the routes in ink";

    // The head turns left and down to the knob board.
    TurnHead(-240, 150);
    Frames(5);
    const testing_support::Picture knobs = Shoot("knobs.png");
    ASSERT_GT(knobs.width, 0);
    const auto gold = [](testing_support::Rgb c) { return c.r > 200 && c.g > 150 && c.b < 90; };
    const auto green = [](testing_support::Rgb c) { return c.g > 150 && c.r < 90 && c.b < 110; };
    EXPECT_GT(Share(knobs, gold, 0.2, 0.2, 0.8, 0.95), 0.003) << "labels and the settings knobs";
    EXPECT_GT(Share(knobs, green, 0.2, 0.1, 0.8, 0.9), 0.0005) << "the green knob";
}

// The body of the chosen league stands where the player sees it when he turns to it, not hidden
// behind another board.
TEST_F(LockerWindowTest, TheChosenLeaguesBodyIsInSightWhenThePlayerTurnsToIt) {
    // A jersey colour nothing else in that part of the room wears.
    GameManager().SetPrimaryColor({1, 0, 1, 1});
    ASSERT_TRUE(runtime_->engine().scenes().LoadScene("LockerRoom"));
    for (int i = 0; i < 300 && !SceneLoader::doneFading(); ++i) Frames(1);
    const PlayerTypeFlipper* flipper = engine::FindObjectOfType<PlayerTypeFlipper>();
    ASSERT_NE(flipper, nullptr);
    const engine::GameObject* shown = nullptr;
    for (const auto& body : flipper->bodies) {
        if (body && body->activeSelf()) shown = body.get();
    }
    ASSERT_NE(shown, nullptr) << "one body on show";
    // His chest, a yard above his feet.
    const engine::Vector3 chest = shown->transform().position() + engine::Vector3{0, 1, 0};
    const engine::Vector3 eyes{0, runtime_->xr().eyeHeight, 0};
    const engine::Vector3 to = chest - eyes;
    const float yaw = std::atan2(to.x, to.z) * 57.29578f;
    const float down = -std::atan2(to.y, std::hypot(to.x, to.z)) * 57.29578f;
    const float perPixel = runtime_->xr().degreesPerPixel;
    TurnHead(static_cast<int>(std::lround(yaw / perPixel)), static_cast<int>(std::lround(down / perPixel)));
    Frames(3);
    const testing_support::Picture body = Shoot("league-body.png");
    ASSERT_GT(body.width, 0);
    const auto jersey = [](testing_support::Rgb c) { return c.r > 80 && c.b > 80 && c.g < 60 && std::abs(c.r - c.b) < 70; };
    EXPECT_GT(Share(body, jersey, 0.4, 0.3, 0.6, 0.7), 0.15) << "the jersey in the middle of the view";
}

}  // namespace
