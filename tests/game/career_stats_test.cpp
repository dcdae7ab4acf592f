/*
 * Tests how passing results, wins and scores turn into career records. A play or a finished game
 * is reported to the game manager, which updates the running series, the saved career and, for
 * high scores, the leaderboard. Reading the save back through SaveGame::Load tells a value that
 * was really written from one that only changed in memory. Practice and exhibition go through the
 * same calls as league play, so the tests also pin down what those games must leave alone. The
 * rating formula, team unlocks and player strength are covered on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/lockerroom/logo_slider.h"
#include "game/modes/conference.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_manager.h"
#include "game/presentation/pop_up_system.h"
#include "tests/game/game_fixture.h"

using engine::store::LeaderboardStart;
using engine::store::Operation;
using engine::store::Reply;
using engine::store::SentRequest;

// Arguments are attempts, completions, yards, touchdowns and interceptions. In the first case the
// completion term (1 - 0.3) * 5 = 3.5, the yardage term (20 - 3) * 0.25 = 4.25 and the touchdown
// term 10 are each cut to 2.375, and no interceptions leave the last term at 2.375. That gives 4 *
// 2.375 / 6 * 100 = 158.333. Zero or negative attempts give 0, since the terms divide by attempts.
TEST(PasserRatingTest, KnownValuesCapsAndNoAttempts) {
    EXPECT_NEAR(PasserRating(10, 10, 200, 5, 0), 158.333f, 0.001f) << "every term at its cap";
    EXPECT_FLOAT_EQ(PasserRating(0, 0, 0, 0, 0), 0);
    EXPECT_FLOAT_EQ(PasserRating(-1, 3, 40, 1, 0), 0);
    // 20 attempts, 12 completions, 150 yards, 1 TD, 1 INT: (1.5 + 1.125 + 1 + 1.125) / 6 * 100.
    EXPECT_NEAR(PasserRating(20, 12, 150, 1, 1), 79.1667f, 0.001f);
    // Every term at its floor: nothing completed, lost yards, many interceptions.
    EXPECT_FLOAT_EQ(PasserRating(4, 0, -10, 0, 4), 0);
}

// A touchdown counts as a completion too, which is why one of each gives two completed passes. The
// yards of every attempt are added whatever its result, so the interception's loss counts: 10 + 25
// + 0 - 2 = 33.
TEST(SeriesStatsTest, RecordsAttemptsByResultAndClears) {
    SeriesStats s;
    s.PassAttemptMade(10, PassAttemptResult::Completion);
    s.PassAttemptMade(25, PassAttemptResult::Touchdown);
    s.PassAttemptMade(0, PassAttemptResult::Incomplete);
    s.PassAttemptMade(-2, PassAttemptResult::Interception);
    s.rushYards = 5;
    EXPECT_EQ(s.passAttempts, 4);
    EXPECT_EQ(s.passesCompleted, 2);
    EXPECT_EQ(s.passTds, 1);
    EXPECT_EQ(s.interceptions, 1);
    EXPECT_FLOAT_EQ(s.passingYards, 33);
    EXPECT_FLOAT_EQ(s.SeriesPasserRating(), PasserRating(4, 2, 33, 1, 1));
    s.ClearStats();
    EXPECT_EQ(s.passAttempts, 0);
    EXPECT_FLOAT_EQ(s.rushYards, 0);
}

using CareerStatsTest = GameTest;

// The streak runs 1, 2, 0, 1, 0 over the five passes: it needs a completion that gains yards, and
// the saved highest value stays at 2 when a later run is shorter.
TEST_F(CareerStatsTest, LeaguePassAttemptsCountForTheCareerAndTheStreak) {
    GameManagerRecord& gm = GameManager();
    gm.PassAttemptMade(12, PassAttemptResult::Completion);
    gm.PassAttemptMade(30, PassAttemptResult::Touchdown);
    EXPECT_EQ(gm.InGameCompletionStreak, 2);
    EXPECT_EQ(gm.saveGame.highestCompletionStreak, 2);

    // A completion for no gain counts but breaks the run.
    gm.PassAttemptMade(0, PassAttemptResult::Completion);
    EXPECT_EQ(gm.saveGame.passesCompleted, 3);
    EXPECT_EQ(gm.InGameCompletionStreak, 0);
    EXPECT_EQ(gm.saveGame.highestCompletionStreak, 2);
    gm.PassAttemptMade(5, PassAttemptResult::Completion);
    gm.PassAttemptMade(0, PassAttemptResult::Incomplete);
    EXPECT_EQ(gm.InGameCompletionStreak, 0);
    EXPECT_EQ(gm.saveGame.highestCompletionStreak, 2);

    // Nothing in the test saves explicitly, so these totals are on disk only because
    // PassAttemptMade writes them itself. The yards are 12 + 30 + 0 + 5 + 0 = 47.
    const SaveGame saved = SaveGame::Load().value();
    EXPECT_EQ(saved.passAttempts, 5);
    EXPECT_EQ(saved.passesCompleted, 4);
    EXPECT_EQ(saved.passTds, 1);
    EXPECT_FLOAT_EQ(saved.passingYards, 47);
    EXPECT_EQ(saved.highestCompletionStreak, 2);
    EXPECT_EQ(gm.seriesStats.passAttempts, 5);
}

TEST_F(CareerStatsTest, PracticeAndExhibitionPassAttemptsCountOnlyForTheSeries) {
    for (const bool practice : {true, false}) {
        SCOPED_TRACE(practice ? "practice" : "exhibition");
        ResetGlobalsForTesting();
        GameManagerRecord& gm = GameManager();
        const std::string before = ReadSave();
        (practice ? gm.practiceMode : gm.exhibitionMode) = true;
        // A starting streak of 2 shows both kinds of mistake: a touchdown counted for the league
        // would make it 3, and a reset would make it 0.
        gm.InGameCompletionStreak = 2;
        gm.PassAttemptMade(20, PassAttemptResult::Touchdown);
        EXPECT_EQ(gm.seriesStats.passTds, 1);
        EXPECT_EQ(gm.saveGame.passAttempts, 0);
        EXPECT_EQ(gm.InGameCompletionStreak, 2);
        EXPECT_EQ(ReadSave(), before) << "nothing is written";
    }
}

// Rounds 0 to 5 each have their own best rating, named one higher than the round, and round 6
// fills the championship one. The single 20-yard touchdown reaches the cap in every term, so no
// later rating can beat it.
TEST_F(CareerStatsTest, WinStatsKeepTheBestSeriesRatingOfTheRound) {
    GameManagerRecord& gm = GameManager();
    gm.seriesStats.PassAttemptMade(20, PassAttemptResult::Touchdown);
    const float rating = gm.seriesStats.SeriesPasserRating();
    for (int round = 0; round < 7; ++round) {
        Conference().round = round;
        gm.UpdateWinStats();
    }
    const SaveGame saved = SaveGame::Load().value();
    EXPECT_EQ(saved.totalWins, 7);
    for (const float best :
         {saved.highestRatingAfter1, saved.highestRatingAfter2, saved.highestRatingAfter3, saved.highestRatingAfter4,
          saved.highestRatingAfter5, saved.highestRatingAfter6, saved.highestRatingChamp}) {
        EXPECT_FLOAT_EQ(best, rating);
    }

    // A worse rating keeps the best; round 7 counts the win only.
    gm.seriesStats.PassAttemptMade(0, PassAttemptResult::Interception);
    Conference().round = 2;
    gm.UpdateWinStats();
    Conference().round = 7;
    gm.UpdateWinStats();
    EXPECT_FLOAT_EQ(gm.saveGame.highestRatingAfter3, rating);
    EXPECT_EQ(gm.saveGame.totalWins, 9);

    gm.exhibitionMode = true;
    gm.UpdateWinStats();
    EXPECT_EQ(gm.saveGame.totalWins, 9);
}

TEST_F(CareerStatsTest, HighScoreBeatsTheSavedBestAndIsPosted) {
    GameManagerRecord& gm = GameManager();
    Leaderboard().currentLB = "ZEBBruiserLeaderBoard";
    gm.saveGame.highScore = 500;
    // A tie is not a new best: equal scores neither change the save nor send an entry to the
    // board.
    gm.totalScore = 500;
    gm.UpdateHighScore();
    EXPECT_EQ(gm.saveGame.highScore, 500);
    EXPECT_TRUE(store.SentOf(Operation::WriteEntry).empty());

    gm.totalScore = 501;
    gm.UpdateHighScore();
    EXPECT_EQ(gm.saveGame.highScore, 501);
    EXPECT_EQ(SaveGame::Load()->highScore, 501);
    ASSERT_EQ(store.SentOf(Operation::WriteEntry).size(), 1u);
    EXPECT_EQ(store.SentOf(Operation::WriteEntry)[0].score, 501);

    gm.practiceMode = true;
    gm.totalScore = 900;
    gm.UpdateHighScore();
    EXPECT_EQ(gm.saveGame.highScore, 501);
}

// The board once answered with a lower best than the saved one: a run between the two must not
// replace the saved best.
TEST_F(CareerStatsTest, AWeakerRunNeverWritesOverTheBetterSavedScore) {
    PlatformIdentity().myID = 77;
    GameManagerRecord& gm = GameManager();
    gm.saveGame.highScore = 1500;
    // Only the request centered on the viewer gets a row, holding this player's id and a score of
    // 400; other requests come back empty.
    store.entries.responder = [](const SentRequest& r) {
        return Reply(r.start == LeaderboardStart::CenteredOnViewer ? std::vector<LeaderboardEntry>{{3, {77, "me"}, 400}}
                                                                   : std::vector<LeaderboardEntry>{});
    };
    Leaderboard().GetLeaderboardResults();
    Pump();
    // Requests made while fetching the board are dropped, so the last check sees just what
    // UpdateHighScore sends. The 800 lies between the board's 400 and the saved 1500, so comparing
    // with the board alone would wrongly accept it.
    store.ClearSent();
    gm.totalScore = 800;
    gm.UpdateHighScore();
    EXPECT_EQ(SaveGame::Load()->highScore, 1500);
    EXPECT_TRUE(store.SentOf(Operation::WriteEntry).empty()) << "the board has 1500 already";
}

// Without the store the saved score is the only thing to compare with: 100 loses to 900, while 901
// is saved but not posted.
TEST_F(CareerStatsTest, OfflineAWorseRunKeepsTheSavedHighScore) {
    store.SetInitialized(false);
    GameManagerRecord& gm = GameManager();
    gm.saveGame.highScore = 900;
    gm.totalScore = 100;
    gm.UpdateHighScore();
    EXPECT_EQ(gm.saveGame.highScore, 900);
    gm.totalScore = 901;
    gm.UpdateHighScore();
    EXPECT_EQ(SaveGame::Load()->highScore, 901);
    EXPECT_TRUE(store.SentOf(Operation::WriteEntry).empty());
}

// Winning round r raises the unlocked count to r + 1, at most 4, and never lowers it. Going from 2
// to 4 in round 3 queues a single pop-up, with the icon of the last team reached: slot 3 + 4 = 7.
// When the count doesn't move, no pop-up appears.
TEST_F(CareerStatsTest, UnlockTeamByRound) {
    struct Case {
        int round, teamsBefore, teamsAfter;
        int icon;  // -1: no pop-up
    };
    const Case cases[] = {
        {0, 0, 1, LogoSlider::teams[4]}, {0, 1, 1, -1}, {1, 1, 2, LogoSlider::teams[5]},
        {3, 2, 4, LogoSlider::teams[7]}, {5, 4, 4, -1}, {6, 3, 4, LogoSlider::teams[7]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.round);
        ResetGlobalsForTesting();
        GameManagerRecord& gm = GameManager();
        Conference().round = c.round;
        gm.saveGame.teams = c.teamsBefore;
        gm.UnlockTeam();
        EXPECT_EQ(gm.saveGame.teams, c.teamsAfter);
        if (c.icon < 0) {
            EXPECT_TRUE(PopUpSystemStatics().messageQueue.empty());
            continue;
        }
        ASSERT_EQ(PopUpSystemStatics().messageQueue.size(), 1u);
        EXPECT_EQ(PopUpSystemStatics().messageQueue.front().icon, c.icon);
        EXPECT_EQ(PopUpSystemStatics().messageQueue.front().title, "Unlocked!");
        EXPECT_EQ(PopUpSystemStatics().messageQueue.front().description, " ");
        EXPECT_EQ(SaveGame::Load()->teams, c.teamsAfter);
    }
    EXPECT_EQ(Conference().teams[LogoSlider::teams[4]].name, "Princesses");
}

using PlayerStatsTest = GameTest;

// A defender's scale equals the round, here 3, while the offense stays at 0 until the ball burns
// and then gets 2. With strength unchanged, push force follows the scale: 390 at 3 and 375 at 2.
TEST_F(PlayerStatsTest, DefendersGrowWithTheRoundAndTheOffenseWhileTheBallBurns) {
    auto* holder = engine::GameObject::Create("player");
    PlayerStats& stats = holder->AddComponent<PlayerStats>();
    stats.speed = 2;
    stats.strength = 3;
    stats.size = 4;
    Conference().round = 3;
    EXPECT_EQ(stats.scale(), 3);
    EXPECT_FLOAT_EQ(stats.maxSpeed(), 7.65f);
    EXPECT_FLOAT_EQ(stats.acceleration(), 7.65f);
    EXPECT_FLOAT_EQ(stats.deceleration(), 25.5f);
    EXPECT_FLOAT_EQ(stats.pushForce(), 390);
    EXPECT_FLOAT_EQ(stats.mass(), 137.5f);
    EXPECT_FLOAT_EQ(stats.tackleDist(), 1.5f);

    stats.offense = true;
    stats.speedBoost = 1;
    EXPECT_EQ(stats.scale(), 0);
    EXPECT_FLOAT_EQ(stats.maxSpeed(), 7.15f);
    // Static storage lets the lambda below read the flag without capturing it.
    static bool burning = true;
    PlayerStatsHooks().ballOnFire = [] { return burning; };
    EXPECT_EQ(stats.scale(), 2);
    EXPECT_FLOAT_EQ(stats.pushForce(), 375);
    // Cleared so the burning ball stays within this test.
    PlayerStatsHooks().ballOnFire = nullptr;
}
