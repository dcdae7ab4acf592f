// Exhibition games played by the bot from the locker room's button, checked the way a rule checker
// would: the score and the clock recomputed from each game's record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/sim/exhibition_sim.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/subprocess.h"

namespace {

using ExhibitionSimTest = testing_support::SceneTest;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Points by the opponent's drive outcome. Touchdown and Conversion are each a whole drive's total,
// so a converted drive counts 8, not 7 + 8. Any other outcome, GameOver among them, is worth 0.
int DrivePoints(const std::string& result) {
    if (result == "FieldGoal") return 3;
    if (result == "Touchdown") return 7;
    if (result == "Conversion") return 8;
    return 0;
}

// The score from the record: 7 a touchdown, 3 a good kick, the opponent's 2 for a safety and
// whatever its drives showed; every drive's points match its outcome, and no drive uses more
// clock than there was.
void CheckAgainstTheRules(const app::ExhibitionGameReport& game) {
    // Running totals, which rely on the events being in the order they happened: each play must
    // show the score as it stood right after it. A touchdown followed by a good kick has to read
    // 7, then 10.
    int score = 0, opponent = 0;
    for (const app::GameEvent& event : game.events) {
        if (event.kind == "play") {
            // The index counts within the list for the event's kind: plays, drives or delays. A
            // fatal failure here leaves only this function, so callers wrap the call in
            // ASSERT_NO_FATAL_FAILURE to stop as well.
            ASSERT_LT(event.index, game.match.plays.size());
            const app::PlayReport& play = game.match.plays[event.index];
            if (play.flags.touchdown) score += 7;
            if (play.flags.safety) opponent += 2;
            if (event.fieldGoalGood) score += 3;
            EXPECT_EQ(play.after.score, score) << "play " << event.index;
            EXPECT_EQ(play.after.opponentScore, opponent) << "play " << event.index;
            EXPECT_LE(play.after.clock, play.before.clock);
            // The clock as the last frame before the snap showed it.
            EXPECT_NEAR(event.clock, play.before.clock, 0.05f) << "play " << event.index;
        } else if (event.kind == "drive") {
            const app::DriveReport& drive = game.drives[event.index];
            EXPECT_FLOAT_EQ(event.clock, drive.clockBefore) << "drive " << event.index;
            EXPECT_EQ(drive.points, DrivePoints(drive.result)) << drive.result;
            // Added once the points have been matched to the outcome, so the next play's
            // opponentScore is compared with a total that includes this drive.
            opponent += drive.points;
            EXPECT_GE(drive.clockAfter, 0);
            EXPECT_LE(drive.clockAfter, drive.clockBefore);
            const float k = 3;
            // A touchdown that leaves no time is not measured, since the clock running out may
            // have cut the drive's time short.
            if (drive.result == "Touchdown" && drive.clockAfter > 0) {
                // (100 - start) × 3 seconds, and 105 more when the opponent led without time for it.
                const float used = drive.clockBefore - drive.clockAfter;
                // From a start at 40 the drive takes (100 - 40) * 3 = 180 seconds, or 285 with the
                // extra 105. Either passes, because the record is not asked here which case
                // applied.
                const float full = (100 - drive.start) * k;
                EXPECT_TRUE(std::abs(used - full) < 0.01f || std::abs(used - full - 105) < 0.01f) << used;
            }
            if (drive.result == "GameOver") {
                EXPECT_FLOAT_EQ(drive.clockAfter, 0);
            }
        } else if (event.kind == "delay") {
            const app::DelayReport& delay = game.delays[event.index];
            // Beyond the 10 the penalty is five yards, at or inside it half the distance: 30 goes
            // to 25, 8 goes to 4. At exactly 10 both rules give 5.
            const float expected = delay.yardLineBefore > 10 ? delay.yardLineBefore - 5 : delay.yardLineBefore / 2;
            EXPECT_NEAR(delay.yardLineAfter, expected, 0.01f);
        }
    }
    // Compared again at the end, so points in the final score that no event accounts for are
    // caught too.
    EXPECT_EQ(game.match.score, score);
    EXPECT_EQ(game.match.opponentScore, opponent);
}

// Plays one game at each of three difficulties with a fixed seed (11, 14 and 17). Kicks, punts and
// drives are summed over the three, because a single game need not contain a fourth down that is
// kicked away.
TEST_F(ExhibitionSimTest, GamesPerDifficultyAddUpByTheRules) {
    int kicks = 0, punts = 0, drives = 0;
    for (const int difficulty : {0, 3, 6}) {
        SCOPED_TRACE(difficulty);
        RestartRuntime(app::SimClock());
        app::SimExhibitionOptions options;
        options.length = 1200;
        options.difficulty = difficulty;
        options.seed = static_cast<std::uint32_t>(11 + difficulty);
        const app::ExhibitionReport report = app::PlayExhibition(options, runtime());
        ASSERT_EQ(report.games.size(), 1u);
        const app::ExhibitionGameReport& game = report.games.front();
        // A single game reports the chosen difficulty as its round; in a series the round is the
        // game's place instead.
        EXPECT_EQ(game.round, difficulty);
        EXPECT_NE(game.result, "unfinished");
        EXPECT_EQ(report.endScene, "LockerRoom");
        ASSERT_NO_FATAL_FAILURE(CheckAgainstTheRules(game));
        kicks += game.fieldGoalsTried;
        punts += game.punts;
        drives += static_cast<int>(game.drives.size());
    }
    // More than three drives over three games means that at least one game gave the opponent the
    // ball twice.
    EXPECT_GT(drives, 3);
    EXPECT_GT(kicks + punts, 0) << "fourth downs are kicked away or at the posts";
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
}

// The number of games is left to the seed, so the checks hold for a series of any length from one
// game up to the full seven.
TEST_F(ExhibitionSimTest, ASeriesGoesOnAfterEveryWinAndStopsAtTheFirstGameNotWon) {
    RestartRuntime(app::SimClock());
    app::SimExhibitionOptions options;
    options.series = true;
    options.seed = 2;
    const app::ExhibitionReport report = app::PlayExhibition(options, runtime());
    ASSERT_FALSE(report.games.empty());
    for (std::size_t i = 0; i < report.games.size(); ++i) {
        SCOPED_TRACE(i);
        const app::ExhibitionGameReport& game = report.games[i];
        // Rounds count from 0, so a seventh game is round 6.
        EXPECT_EQ(game.round, static_cast<int>(i));
        ASSERT_NO_FATAL_FAILURE(CheckAgainstTheRules(game));
        // Only a game with another after it has to be a win. The last one may end in any way, and
        // a series of one game skips this check.
        if (i + 1 < report.games.size()) {
            EXPECT_EQ(game.result, "win");
        }
    }
    // The award and the closing scene hang on the same condition: seven games with the last one
    // won. Anything shorter must end in the locker room without the award.
    const bool sevenWins = report.games.size() == 7 && report.games.back().result == "win";
    EXPECT_EQ(report.award, sevenWins);
    EXPECT_EQ(report.endScene, sevenWins ? "FieldExhibitionGameBruisers" : "LockerRoom");
}

TEST(ExhibitionCliTest, TheCommandsPrintThePlayByPlayAndOneRecordPerDrive) {
    const auto text = testing_support::RunProgram(GRIDIRON_EXE, {"sim", "exhibition", "--seed", "3"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_TRUE(Has(text.out, "OPPONENT DRIVE (")) << text.out;
    EXPECT_TRUE(Has(text.out, "Result: back to LockerRoom")) << text.out;
    EXPECT_EQ(text.out,
              testing_support::RunProgram(GRIDIRON_EXE, {"sim", "exhibition", "--seed", "3"}).out)
        << "the same seed plays the same game";

    const auto json = testing_support::RunProgram(GRIDIRON_EXE, {"sim", "exhibition", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    // The keys are matched as raw text, spacing included. The first one also proves that the list
    // holds at least one drive and that each record opens with its cause, at least for the first
    // drive.
    for (const char* key : {"\"drives\": [{\"cause\"", "\"clockUsed\"", "\"points\"", "\"plays\": [", "\"spotClock\"",
                            "\"gameResult\"", "\"fieldGoalsTried\"", "\"punts\""})
        EXPECT_TRUE(Has(json.out, key)) << key << " in " << json.out;

    // A length of 600 has to be turned down; any exit code but 0 will do.
    const auto bad = testing_support::RunProgram(GRIDIRON_EXE, {"sim", "exhibition", "--length", "600"});
    EXPECT_NE(bad.exitCode, 0);
}

}  // namespace
