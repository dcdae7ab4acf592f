#include <gtest/gtest.h>

#include <filesystem>

#include "app/sim/sim.h"
#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "tests/support/scene_fixture.h"

using BotQuarterbackTest = testing_support::SceneTest;

// The bot throws only by moving the tracked hand: replaying its recorded hand path on a fresh
// field through the hands and the release gives the pass it planned.
TEST_F(BotQuarterbackTest, ItsThrowIsAHandMotionTheReleaseTurnsIntoThePlannedPass) {
    app::SimMatchOptions options;
    options.seed = 4;
    options.timeLimit = 90;
    const app::MatchReport report = app::PlayMatch(options, runtime());
    ASSERT_FALSE(report.throws.empty()) << "the bot threw no pass in 90 s";
    const app::BotThrow planned = report.throws.front();
    ASSERT_GT(planned.releaseFrame, app::BotQuarterback::ThrowFrames(options.skill) - 2);

    RestartRuntime(std::make_unique<engine::HeadlessClock>());
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(Conference().fieldName()));
    auto& right = xr().input(engine::xr::Side::Right);
    right.tracked = true;
    right.position = planned.handPath.front();
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 10));
    Step(72 * 3);
    right.indexTrigger = 1;
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Snapped; }, 5));
    Step(36);  // the grip settles as it did while the bot read the field

    engine::GameObject* ball = engine::FindWithTag("Football");
    for (std::size_t i = 0; i < planned.handPath.size() && GameManager().state == PlayState::Snapped; ++i) {
        right.position = planned.handPath[i];
        if (static_cast<int>(i) == planned.releaseFrame) right.indexTrigger = 0;
        Step();
    }
    ASSERT_EQ(GameManager().state, PlayState::Thrown);
    const engine::Vector3 launched = ball->GetComponent<engine::Rigidbody>()->velocity();
    // Standing still here, the replay carries nothing of the run the bot may have been making.
    const engine::Vector3 expected = planned.ballVelocity - planned.carry;
    EXPECT_NEAR(launched.x, expected.x, 0.02f * engine::math::Magnitude(expected));
    EXPECT_NEAR(launched.z, expected.z, 0.02f * engine::math::Magnitude(expected));
    // The launch has fallen for the few frames since the samples' weighted moment.
    EXPECT_LT(launched.y, expected.y + 0.05f);
    EXPECT_GT(launched.y, expected.y - 9.81f * 8 / 72);
}

TEST_F(BotQuarterbackTest, TheSameSeedPlaysTheSameMatch) {
    app::SimMatchOptions options;
    options.seed = 11;
    options.timeLimit = 60;
    const std::string first = app::MatchJson(app::PlayMatch(options, runtime()));
    RestartRuntime(std::make_unique<engine::HeadlessClock>());
    // The first match saved its career and its last play selection: start the second from scratch.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) std::filesystem::remove_all(entry.path());
    const std::string second = app::MatchJson(app::PlayMatch(options, runtime()));
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("\"plays\": [\n"), std::string::npos) << first;
}

// With the catch setting on the player is put into the targeted receiver while the pass flies: the
// bot runs him to the catch area and grabs the ball with its hand.
TEST_F(BotQuarterbackTest, AsTheReceiverItRunsToThePassAndCatchesIt) {
    GameManager().saveGame.playCatch = true;
    app::SimMatchOptions options;
    options.seed = 3;
    options.timeLimit = 200;
    const app::MatchReport report = app::PlayMatch(options, runtime());
    int caughtByThePlayer = 0;
    for (const app::PlayReport& play : report.plays) caughtByThePlayer += play.thrown && play.caughtBy == "QB";
    EXPECT_GE(caughtByThePlayer, 1) << app::PlayByPlay(report);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}
