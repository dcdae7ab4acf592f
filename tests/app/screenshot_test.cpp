/*
 * Runs the built game as a child process on a display and judges it from outside, by exit code,
 * printed lines and the pixels of the pictures it saves. The fixture finds the display, gives each
 * test its own save and picture folders, and adds the save folder to every command line. The
 * pictures are then measured as the share of a region's pixels that pass a colour test, so small
 * drawing differences do not fail them. The field test also asks the game's own globals, in the
 * test process, which two colours to look for.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "content/field_scene.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/modes/conference.h"
#include "game/presentation/team_colors.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/png_info.h"
#include "tests/support/subprocess.h"
#include "tests/support/virtual_display.h"

namespace {

using testing_support::RunProgram;

class ScreenshotTest : public ::testing::Test {
protected:
    // Skipping here also keeps the test body from running, so a machine without a display reports
    // a skip with its reason and scope_ stays null.
    void SetUp() override {
        std::string why;
        const std::string display = testing_support::TestDisplay(why);
        if (display.empty()) GTEST_SKIP() << why;
        scope_ = std::make_unique<testing_support::DisplayScope>(display);
    }

    // The list is taken by value, so the added data folder never shows up in the caller's. Runs
    // within one test share that folder.
    testing_support::ProgramResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--data-dir", data_.path().string()});
        return RunProgram(GRIDIRON_EXE, arguments);
    }

    // Creates no folder, which is what lets a test name a place that cannot be written.
    std::string Path(const char* name) const { return (files_.path() / name).string(); }

private:
    std::unique_ptr<testing_support::DisplayScope> scope_;
    testing_support::TempDir data_, files_;
};

TEST_F(ScreenshotTest, WritesAPictureOfTheWindowAfterTheFrames) {
    const std::string path = Path("match.png");
    const auto run = Run({"--screenshot", path, "--frames", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without a scene named, the window opens on the title.
    EXPECT_NE(run.out.find("frames=5 scene=Title"), std::string::npos) << run.out;
    const testing_support::PngInfo png = testing_support::ReadPngInfo(path);
    ASSERT_TRUE(png.valid) << png.problem;
    EXPECT_EQ(png.width, 1280u);
    EXPECT_EQ(png.height, 720u);
    // A picture for a bug report shows the scene, not the controls help over the sky.
    const testing_support::Picture picture = testing_support::LoadPicture(path);
    // The four numbers are left, top, right and bottom as fractions of the picture: here the top
    // left 768 by 180 pixels of 1280 by 720. Blue is not tested, so white and yellow both count,
    // and a single such pixel fails.
    EXPECT_EQ(testing_support::Share(
                  picture, [](testing_support::Rgb c) { return c.r > 200 && c.g > 200; }, 0, 0, 0.6, 0.25),
              0.0);
}

TEST_F(ScreenshotTest, UnknownSceneIsAnErrorAndWritesNothing) {
    const std::string path = Path("none.png");
    const auto run = Run({"--screenshot", path, "--frames", "2", "--scene", "Nowhere"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Nowhere"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ScreenshotTest, UnwritablePathIsAnError) {
    const auto run = Run({"--screenshot", Path("missing-folder/shot.png"), "--frames", "1"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("missing-folder"), std::string::npos) << run.err;
}

TEST_F(ScreenshotTest, WithADisplayTheGamePlaysInAWindow) {
    // With --frames the window closes itself after them and says what it played.
    const auto run = Run({"--frames", "20", "--scene", "FieldRockets"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("frames=20 scene=FieldRockets window=1280x720"), std::string::npos) << run.out;
    // Checked besides the exit code, so that an error logged during play fails the test even when
    // the game ends normally.
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
}

TEST_F(ScreenshotTest, StatsPrintFrameRateDrawCallsAndTriangles) {
    const auto run = Run({"--stats", "--frames", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* figure : {"fps=", "draw_calls=", "triangles=", "scene=Title"})
        EXPECT_NE(run.out.find(figure), std::string::npos) << figure << " in " << run.out;
}

// A pixel in a team's colour: the colour under some light, from shade to full sun.
std::function<bool(testing_support::Rgb)> InTeamColour(engine::Color team) {
    // The team colour must not be black, since its squared length is the divisor below.
    const glm::vec3 c{team.r, team.g, team.b};
    return [c](testing_support::Rgb rgb) {
        const glm::vec3 p = glm::vec3(rgb.r, rgb.g, rgb.b) / 255.0f;
        // k is the brightness at which the team colour comes closest to the pixel, and what is
        // left over is the difference in hue. For team (0.8, 0.2, 0.2), pixel (102, 26, 26) gives
        // k of about 0.5 and almost no remainder, so it matches; grey (102, 102, 102) gives k of
        // about 0.67 but a remainder near 0.4, and fails.
        const float k = glm::dot(p, c) / glm::dot(c, c);
        return k > 0.35f && k < 1.3f && glm::length(p - k * c) < 0.06f;
    };
}

TEST_F(ScreenshotTest, FieldSceneShowsTheFieldAndBothTeamsLinedUp) {
    // Two seconds in, the players stand at the line.
    const std::string path = Path("field.png");
    const auto run = Run({"--screenshot", path, "--frames", "144", "--scene", "FieldRockets"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const testing_support::Picture shot = testing_support::LoadPicture(path);
    ASSERT_EQ(shot.width, 1280);

    // Both teams' colours as the field dressed them, from the same fresh save.
    testing_support::TempDir fresh;
    ::setenv("GRIDIRON_DATA_DIR", fresh.path().c_str(), 1);
    // The folder variable is set before this reset, so the globals used next start from the empty
    // folder. The second reset keeps them from reaching later tests.
    ResetGlobalsForTesting();
    const engine::Color home = GameManager().primaryColor();
    const Team& opponent = Conference().opponent();
    // The second colour is expected when ColorDiff turns down the first against the home colour.
    const engine::Color away = ColorDiff(opponent.color, home) ? opponent.color : opponent.color2;
    ResetGlobalsForTesting();
    ::unsetenv("GRIDIRON_DATA_DIR");

    const double green = Share(shot, testing_support::Greenish, 0, 0.5, 1, 1);
    const double homeShare = Share(shot, InTeamColour(home), 0, 0.4, 1, 1);
    const double awayShare = Share(shot, InTeamColour(away), 0, 0.4, 1, 1);
    // The linemen in front of the passer hide much of it.
    EXPECT_GT(green, 0.2) << "field below the horizon";
    EXPECT_GT(homeShare, 0.01) << "the player's team";
    EXPECT_GT(awayShare, 0.01) << "the opponents";
    EXPECT_LT(Share(shot, testing_support::Greenish, 0, 0, 1, 0.3), 0.01) << "sky above";
    // The big screen with its score panel stands over the far end zone, dark against the sky.
    const auto dark = [](testing_support::Rgb c) { return c.r < 70 && c.g < 70 && c.b < 80; };
    EXPECT_GT(Share(shot, dark, 0.42, 0.33, 0.58, 0.5), 0.1) << "the score board beyond the field";
}

}  // namespace

TEST_F(ScreenshotTest, TheTitleAndTheLockerRoomAreSeen) {
    using testing_support::Share;
    const auto whiteish = [](testing_support::Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    // Blue must trail red by more than 70, which keeps white out: (200, 160, 60) passes, (255,
    // 255, 255) does not.
    const auto goldish = [](testing_support::Rgb c) { return c.r > 150 && c.g > 110 && c.b + 70 < c.r; };
    const auto steel = [](testing_support::Rgb c) { return c.b > c.r + 12 && c.b > c.g + 6 && c.b < 160; };
    // The scene's picture after its fade-in; empty when it could not be taken.
    const auto shoot = [this](const char* scene) {
        const std::string path = Path((std::string(scene) + ".png").c_str());
        const auto run = Run({"--screenshot", path, "--frames", "150", "--scene", scene});
        // An ASSERT cannot be used in a lambda that returns a value, so callers stop on the
        // picture's width instead.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return testing_support::LoadPicture(path);
    };
    const testing_support::Picture title = shoot("title");
    ASSERT_GT(title.width, 0);
    EXPECT_GT(Share(title, whiteish, 0.3, 0.3, 0.7, 0.45), 0.1) << "the game's name";
    EXPECT_GT(Share(title, goldish, 0.2, 0.15, 0.8, 0.5), 0.02) << "the goal posts";
    EXPECT_GT(Share(title, whiteish, 0.35, 0.66, 0.65, 0.72), 0.01) << "how to start";

    const testing_support::Picture room = shoot("LockerRoom");
    ASSERT_GT(room.width, 0);
    EXPECT_GT(Share(room, steel, 0, 0.45, 0.15, 0.8), 0.3) << "lockers";
    EXPECT_GT(Share(room, steel, 0.85, 0.45, 1, 0.8), 0.3) << "lockers";
    const auto ink = [](testing_support::Rgb c) { return c.b > c.r + 40 && c.b > c.g + 40 && c.r < 90; };
    const auto borderRed = [](testing_support::Rgb c) { return c.r > 120 && c.g < 70 && c.b < 70; };
    EXPECT_GT(Share(room, ink, 0.32, 0.15, 0.7, 0.5), 0.005) << "the whiteboard's routes";
    EXPECT_GT(Share(room, borderRed, 0.3, 0.15, 0.7, 0.6), 0.005) << "the whiteboard's borders and defenders";
    EXPECT_GT(Share(room, goldish, 0.65, 0.62, 0.9, 0.95), 0.005) << "the mode board's signs";
}
