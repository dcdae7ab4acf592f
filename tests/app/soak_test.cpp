// The soak's watch as the long run meets it: a fault planted in a match it plays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/sim/soak.h"
#include "engine/core/game_object.h"
#include "tests/support/engine_fixture.h"

namespace {

// An object whose position is no number, put into a match the soak plays, is found at the next
// look, named in the report, and fails the soak.
TEST(SoakTest, APositionThatIsNotANumberIsReportedAndFailsTheSoak) {
    testing_support::TempDir data;
    std::vector<testing_support::LogLine> log;
    testing_support::BeginTestSession(data.path(), log);
    app::SoakOptions options;
    options.matches = 1;
    options.seed = 5;
    int frames = 0;
    options.afterFrame = [&frames](engine::Engine&) {
        if (++frames != 200) return;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        engine::GameObject::Create("Stray")->transform().SetPosition({1, nan, 2});
    };
    const app::SoakReport report = app::RunSoak(options);
    testing_support::EndTestSession();

    EXPECT_GT(frames, 200) << "the match went on";
    EXPECT_EQ(report.unfinished, 0);
    EXPECT_GT(report.badPositions, 0);
    EXPECT_EQ(report.firstBad, "Stray");
    EXPECT_NE(report.Text().find("positions not a number (first: Stray)"), std::string::npos) << report.Text();
    EXPECT_EQ(report.ExitCode(), 1);
}

}  // namespace
