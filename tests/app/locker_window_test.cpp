// The locker room's whiteboard and knob board in the window, as pictures: a route on the board, and
// the knobs on their tracks once the head has turned to them (Tab + mouse).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/io/folders.h"
#include "engine/runtime/desktop_runtime.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/lockerroom/team_display.h"
#include "game/lockerroom/whiteboard.h"
#include "game/plays/playbook.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/virtual_display.h"

namespace {

class LockerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        const std::string display = testing_support::TestDisplay(why);
        if (display.empty()) GTEST_SKIP() << why;
        scope_ = std::make_unique<testing_support::DisplayScope>(display);
        ::setenv("GRIDIRON_DATA_DIR", data_.path().c_str(), 1);
        engine::io::SetDataFolderOverride(data_.path());
        ResetGlobalsForTesting();
        engine::Random::InitState(5);
        engine::DesktopSettings settings;
        settings.window.hidden = true;
        settings.window.vsync = false;
        settings.frameCap = 0;
        settings.sound = false;
        settings.showHelp = false;
        std::string error;
        runtime_ = engine::DesktopRuntime::Open(content::StoreCatalog(), settings,
                                                std::make_unique<engine::HeadlessClock>(), error);
        if (!runtime_) GTEST_SKIP() << error;
        content::RegisterScenes(runtime_->engine().scenes());
    }
    void TearDown() override {
        runtime_.reset();
        scope_.reset();
        ResetGlobalsForTesting();
        engine::io::SetDataFolderOverride({});
        ::unsetenv("GRIDIRON_DATA_DIR");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime_->Frame();
    }
    void Post(Uint32 type, SDL_Keycode key = 0, int dx = 0, int dy = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.xrel = dx;
            e.motion.yrel = dy;
            e.motion.windowID = runtime_->window().id();
        } else {
            e.key.windowID = runtime_->window().id();
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        }
        SDL_PushEvent(&e);
        Frames(1);
    }
    testing_support::Picture Shoot(const char* name) {
        const std::string path = (pictures_.path() / name).string();
        EXPECT_TRUE(runtime_->render().CaptureNow(path, 1));
        if (const char* keep = std::getenv("GRIDIRON_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return testing_support::LoadPicture(path);
    }

    testing_support::TempDir data_, pictures_;
    std::unique_ptr<testing_support::DisplayScope> scope_;
    std::unique_ptr<engine::DesktopRuntime> runtime_;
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
    Post(SDL_KEYDOWN, SDLK_TAB);
    Post(SDL_MOUSEMOTION, 0, -240, 150);
    Post(SDL_KEYUP, SDLK_TAB);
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
    Post(SDL_KEYDOWN, SDLK_TAB);
    Post(SDL_MOUSEMOTION, 0, static_cast<int>(std::lround(yaw / perPixel)), static_cast<int>(std::lround(down / perPixel)));
    Post(SDL_KEYUP, SDLK_TAB);
    Frames(3);
    const testing_support::Picture body = Shoot("league-body.png");
    ASSERT_GT(body.width, 0);
    const auto jersey = [](testing_support::Rgb c) { return c.r > 80 && c.b > 80 && c.g < 60 && std::abs(c.r - c.b) < 70; };
    EXPECT_GT(Share(body, jersey, 0.4, 0.3, 0.6, 0.7), 0.15) << "the jersey in the middle of the view";
}

}  // namespace
