#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/png_info.h"
#include "tests/support/subprocess.h"
#include "tests/support/virtual_display.h"

namespace {

using testing_support::RunProgram;

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        const std::string display = testing_support::TestDisplay(why);
        if (display.empty()) GTEST_SKIP() << why;
        scope_ = std::make_unique<testing_support::DisplayScope>(display);
    }

    testing_support::ProgramResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"--data-dir", data_.path().string()});
        return RunProgram(GRIDIRON_EXE, arguments);
    }

    std::string Path(const char* name) const { return (files_.path() / name).string(); }

private:
    std::unique_ptr<testing_support::DisplayScope> scope_;
    testing_support::TempDir data_, files_;
};

TEST_F(ScreenshotTest, WritesAPictureOfTheWindowAfterTheFrames) {
    const std::string path = Path("title.png");
    const auto run = Run({"--screenshot", path, "--frames", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("frames=5 scene=Title"), std::string::npos) << run.out;
    const testing_support::PngInfo png = testing_support::ReadPngInfo(path);
    ASSERT_TRUE(png.valid) << png.problem;
    EXPECT_EQ(png.width, 1280u);
    EXPECT_EQ(png.height, 720u);
    // A picture for a bug report shows the scene, not the controls help.
    const testing_support::Picture picture = testing_support::LoadPicture(path);
    EXPECT_EQ(testing_support::Share(picture, [](testing_support::Rgb c) { return c.r > 200 && c.g > 200; }), 0.0);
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

TEST_F(ScreenshotTest, StatsPrintFrameRateDrawCallsAndTriangles) {
    const auto run = Run({"--stats", "--frames", "20"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* figure : {"fps=", "draw_calls=", "triangles=", "scene=Title"})
        EXPECT_NE(run.out.find(figure), std::string::npos) << figure << " in " << run.out;
}

}  // namespace
