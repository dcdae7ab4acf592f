// The locker room's whiteboard and knob board in the window, as pictures: a route on the board, and
// the knobs on their tracks once the head has turned to them (Tab + mouse).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/io/folders.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/lockerroom/team_display.h"
#include "game/lockerroom/whiteboard.h"
#include "game/platform/leaderboard.h"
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
    // Turns the head to look straight at `target` from where the player stands.
    void LookAt(const engine::Vector3& target) {
        const engine::Vector3 to = target - engine::Vector3{0, runtime_->xr().eyeHeight, 0};
        const float yaw = std::atan2(to.x, to.z) * 57.29578f;
        const float down = -std::atan2(to.y, std::hypot(to.x, to.z)) * 57.29578f;
        const float perPixel = runtime_->xr().degreesPerPixel;
        const long dx = std::lround((yaw - lookYaw_) / perPixel), dy = std::lround((down - lookDown_) / perPixel);
        TurnHead(static_cast<int>(dx), static_cast<int>(dy));
        lookYaw_ += float(dx) * perPixel;
        lookDown_ += float(dy) * perPixel;
    }
    void LoadLockerRoom() {
        ASSERT_TRUE(runtime_->engine().scenes().LoadScene("LockerRoom"));
        for (int i = 0; i < 300 && !SceneLoader::doneFading(); ++i) Frames(1);
    }

private:
    float lookYaw_ = 0, lookDown_ = 0;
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
    LookAt(chest);
    Frames(3);
    const testing_support::Picture body = Shoot("league-body.png");
    ASSERT_GT(body.width, 0);
    const auto jersey = [](testing_support::Rgb c) { return c.r > 80 && c.b > 80 && c.g < 60 && std::abs(c.r - c.b) < 70; };
    EXPECT_GT(Share(body, jersey, 0.4, 0.3, 0.6, 0.7), 0.05) << "the jersey in the middle of the view";
}

// A new player's first prompt stands in front of the whiteboard he faces, not behind it.
TEST_F(LockerWindowTest, ANewPlayerSeesTheTutorialPromptInFrontOfTheBoards) {
    ASSERT_EQ(Tutorial().stage(), TutorialRecord::FIRST_STAGE);
    ASSERT_NO_FATAL_FAILURE(LoadLockerRoom());
    Frames(10);
    const auto panel = [](testing_support::Rgb c) { return c.r < 40 && c.g < 45 && c.b < 70 && c.b > c.r; };
    const auto gold = [](testing_support::Rgb c) { return c.r > 150 && c.g > 110 && c.b < 90; };
    const testing_support::Picture ahead = Shoot("tutorial-prompt.png");
    ASSERT_GT(ahead.width, 0);
    EXPECT_GT(Share(ahead, panel, 0.38, 0.33, 0.62, 0.39), 0.6) << "the prompt's panel over the whiteboard";
    EXPECT_GT(Share(ahead, gold, 0.38, 0.33, 0.62, 0.39), 0.01) << "its words";
}

// The head turned left to the leaderboard screen on the side wall (the tutorial done, so no prompt
// stands in front of it): its gold title, the player's score on the first row, the rows below.
TEST_F(LockerWindowTest, AHeadTurnedToTheLeaderboardScreenSeesItsTitleAndThePlayersRow) {
    Tutorial().SetStage(TutorialRecord::COMPLETE_STAGE);
    ASSERT_NO_FATAL_FAILURE(LoadLockerRoom());
    for (int i = 0; i < 300 && !Leaderboard().IsInitialized(); ++i) Frames(1);
    ASSERT_TRUE(Leaderboard().IsInitialized()) << "the local board answers";
    Leaderboard().UpdateScore(4321);
    Leaderboard().GetLeaderboardResults();
    LookAt(engine::Find("Leaderboard Screen")->transform().position());
    Frames(30);
    const testing_support::Picture screen = Shoot("leaderboard.png");
    ASSERT_GT(screen.width, 0);
    const auto gold = [](testing_support::Rgb c) { return c.r > 150 && c.g > 110 && c.b < 90; };
    const auto light = [](testing_support::Rgb c) { return c.r > 150 && c.g > 150 && c.b > 150; };
    // The player's row in his team's second colour (the default team's purple).
    const auto purple = [](testing_support::Rgb c) { return c.b > c.g + 25 && c.r > c.g + 10; };
    EXPECT_GT(Share(screen, gold, 0.42, 0.36, 0.58, 0.41), 0.02) << "the title, in the middle at the top";
    EXPECT_GT(Share(screen, purple, 0.41, 0.41, 0.59, 0.45), 0.3) << "the player's row below the header";
    EXPECT_GT(Share(screen, light, 0.41, 0.46, 0.59, 0.62), 0.4) << "the rows below it, nobody's yet";
    EXPECT_LT(Share(screen, light, 0.41, 0.46, 0.59, 0.62), 0.95) << "with the screen's dark lines between";

    // Down, below the knob board: the tutorial button and the two quality set-ups.
    LookAt(engine::Find("Quest Quality Button")->transform().position());
    Frames(5);
    const testing_support::Picture buttons = Shoot("quality_buttons.png");
    ASSERT_GT(buttons.width, 0);
    const auto blue = [](testing_support::Rgb c) { return c.b > 120 && c.b > c.r + 50 && c.g > c.r; };
    EXPECT_GT(Share(buttons, blue, 0.4, 0.35, 0.6, 0.6), 0.02) << "the quality buttons";
}

// Once the tutorial is done the teammate stands by the left bench in the team's colour, and the TV
// over the right lockers shows the room from the corner camera.
TEST_F(LockerWindowTest, TheDancerByTheBenchAndTheRoomsTvAreInSight) {
    Tutorial().SetStage(TutorialRecord::COMPLETE_STAGE);
    GameManager().SetPrimaryColor({1, 0, 1, 1});
    ASSERT_NO_FATAL_FAILURE(LoadLockerRoom());
    LookAt(engine::Find("Bebop")->transform().position() + engine::Vector3{0, 1.1f, 0});
    Frames(5);
    const testing_support::Picture dancer = Shoot("dancer.png");
    ASSERT_GT(dancer.width, 0);
    const auto jersey = [](testing_support::Rgb c) { return c.r > 80 && c.b > 80 && c.g < 60 && std::abs(c.r - c.b) < 70; };
    EXPECT_GT(Share(dancer, jersey, 0.45, 0.4, 0.55, 0.6), 0.3) << "his shirt in the middle of the view";

    LookAt(engine::Find("Locker TV")->transform().position());
    Frames(30);
    const testing_support::Picture tv = Shoot("locker_tv.png");
    ASSERT_GT(tv.width, 0);
    // The room as the corner camera sees it: the league body's shirt among its walls.
    EXPECT_GT(Share(tv, jersey, 0.47, 0.45, 0.53, 0.52), 0.003) << "the room on the screen";
}

// F9 slows the game to half speed and back over a second; F12 writes a screenshot at twice the
// window's size into the data folder. The game's own "Fire1" (Left Ctrl) does neither.
TEST_F(LockerWindowTest, TheDeveloperAidsAreOnTheirOwnKeys) {
    ASSERT_NO_FATAL_FAILURE(LoadLockerRoom());
    const auto folder = engine::io::DataFolder() / "Assets" / "Screenshots";
    Key(SDLK_LCTRL);
    Frames(2);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_FALSE(std::filesystem::exists(folder));

    KeyState(SDLK_F9, true);
    Frames(1);
    EXPECT_LT(engine::Time::timeScale, 0.52f);
    KeyState(SDLK_F9, false);
    Frames(90);
    EXPECT_EQ(engine::Time::timeScale, 1.0f) << "back to full speed within a second and a half";

    Key(SDLK_F12);
    Frames(3);
    ASSERT_TRUE(std::filesystem::exists(folder));
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0].filename().string().starts_with("Screenshot_")) << shots[0];
    const testing_support::Picture shot = testing_support::LoadPicture(shots[0].string());
    EXPECT_EQ(shot.width, 2 * runtime_->window().drawableWidth());
    EXPECT_EQ(shot.height, 2 * runtime_->window().drawableHeight());
}

}  // namespace
