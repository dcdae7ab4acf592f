// Whole seasons through the game's own scenes and loaders: the title, the locker room and its
// helmet put on by the scripted hand, seven rounds with their bonus time and loading screens, the
// award ceremony and back to the locker room, with the career and the store as they are played.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/sim/season.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/subprocess.h"

namespace {

using SeasonSimTest = testing_support::SceneTest;

// Decides every match as soon as a play can begin: a touchdown spotted by the game's own spot
// until the player leads, or, in the round `loseIn`, the clock run out.
std::function<void()> Referee(int loseIn) {
    return [loseIn] {
        GameManagerRecord& gm = GameManager();
        if (gm.state != PlayState::Start || !SceneFadeDone()) return;
        if (Conference().round == loseIn) {
            gm.timeLeft = 0;
        } else if (gm.score() <= gm.opponentScore) {
            Football::SpotBall(101 - FieldPosition().z, 0, 1);
        }
    };
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(SeasonSimTest, ASeasonWonEndToEndEndsInTheChampionsCeremony) {
    app::SimSeasonOptions options;
    options.team = 2;
    options.league = static_cast<int>(LeagueType::Bruiser);
    options.afterMatchFrame = Referee(-1);
    const app::SeasonReport season = app::PlaySeason(options, runtime());

    ASSERT_TRUE(season.finished) << app::SeasonText(season);
    ASSERT_EQ(season.rounds.size(), 7u) << app::SeasonText(season);
    // The other seven teams in team-number order from the Shirts on, in changing stadiums.
    const std::vector<std::string> opponents{"Skins", "Androids", "Princesses", "Zephyrs", "Gizmos", "Rockets",
                                             "Unicorns"};
    const std::vector<std::string> stadiums{"FieldShirtsBruisers",        "FieldAndroidsBruisers",
                                            "FieldBonusStadium1Bruisers", "FieldZephyrsBruisers",
                                            "FieldBonusStadium2Bruisers", "FieldRocketsBruisers",
                                            "FieldChampBowlBruisers"};
    for (int round = 0; round < 7; ++round) {
        SCOPED_TRACE(round);
        const app::MatchReport& match = season.rounds[round];
        EXPECT_EQ(match.result, "win");
        EXPECT_EQ(match.opponent, opponents[round]);
        EXPECT_EQ(season.stadiums[round], stadiums[round]);
        EXPECT_EQ(match.opponentScore, round < 4 ? 6 : 13);
        EXPECT_TRUE(match.bonusRound.played) << "every win has its bonus time";
        EXPECT_EQ(match.nextScene, round < 6 ? "LoadScreen" : "FieldShirtsBruisers");
    }
    EXPECT_EQ(season.ceremony, "CHAMPIONS!!!");
    EXPECT_EQ(season.place, 1);
    EXPECT_EQ(season.wins, 7);

    // Title, locker room, then each round through its loading screen, the ceremony on the home field
    // and back to the locker room.
    std::vector<std::string> expected{"Title", "LockerRoom", "LoadScreen"};
    for (int round = 0; round < 7; ++round) {
        expected.push_back(stadiums[round]);
        expected.push_back(round < 6 ? "LoadScreen" : "FieldShirtsBruisers");
    }
    expected.push_back("LockerRoom");
    EXPECT_EQ(season.scenes, expected);

    const SaveGame& save = GameManager().saveGame;
    for (const char* achievement : {"GotTheW", "FullRoster", "ThirdPlace", "RunnerUp", "Champion"}) {
        EXPECT_TRUE(Has(save.Achievements, achievement)) << achievement;
    }
    EXPECT_EQ(save.championships, 1);
    EXPECT_EQ(save.totalWins, 7);
    EXPECT_EQ(save.teams, 4) << "every team is unlocked by the fourth win";
    EXPECT_GT(season.totalScore, 0);
    EXPECT_EQ(save.highScore, season.totalScore);
    EXPECT_TRUE(Errors().empty()) << Errors().front();

    // The terminal's view of this career: the store unlocked the round achievements and holds the
    // season's total on the league's board.
    const std::string dir = dataDir().string();
    const auto stats = testing_support::RunProgram(GRIDIRON_EXE, {"stats", "--data-dir", dir});
    ASSERT_EQ(stats.exitCode, 0) << stats.err;
    for (const char* achievement : {"GotTheW", "FullRoster", "ThirdPlace", "RunnerUp", "Champion"}) {
        EXPECT_NE(stats.out.find(achievement), std::string::npos) << achievement << "\n" << stats.out;
    }
    const std::string total = std::to_string(season.totalScore);
    EXPECT_NE(stats.out.find("High score: " + total), std::string::npos) << stats.out;
    const auto board = testing_support::RunProgram(GRIDIRON_EXE, {"leaderboard", "--data-dir", dir, "--board", "bruiser"});
    EXPECT_NE(board.out.find(total), std::string::npos) << board.out;
}

// A loss in round `loseIn` ends the season in the ceremony of the place reached (none after a loss
// in the first round), then the locker room; each run on its own career.
class SeasonLossTest : public testing_support::SceneTest, public testing::WithParamInterface<int> {};

TEST_P(SeasonLossTest, ALossEndsTheSeasonInTheCeremonyOfThePlaceReached) {
    const int loseIn = GetParam();
    app::SimSeasonOptions options;
    options.team = 2;
    options.league = static_cast<int>(LeagueType::Bruiser);
    options.afterMatchFrame = Referee(loseIn);
    const app::SeasonReport season = app::PlaySeason(options, runtime());
    ASSERT_TRUE(season.finished) << app::SeasonText(season);
    ASSERT_EQ(season.rounds.size(), static_cast<std::size_t>(loseIn + 1)) << app::SeasonText(season);
    EXPECT_EQ(season.rounds.back().result, "loss");
    EXPECT_EQ(season.wins, loseIn);

    const std::vector<std::string> stadiums{"FieldShirtsBruisers", "FieldAndroidsBruisers",
                                            "FieldBonusStadium1Bruisers", "FieldZephyrsBruisers"};
    std::vector<std::string> scenes{"Title", "LockerRoom"};
    for (int round = 0; round <= loseIn; ++round) {
        scenes.push_back("LoadScreen");
        scenes.push_back(stadiums[round]);
    }
    if (loseIn > 0) scenes.push_back("FieldShirtsBruisers");  // the ceremony, on the home field
    scenes.push_back("LockerRoom");
    EXPECT_EQ(season.scenes, scenes);

    const SaveGame& save = GameManager().saveGame;
    if (loseIn == 3) {
        EXPECT_EQ(season.ceremony, "5TH PLACE!!!");
        EXPECT_EQ(season.place, 5);
        EXPECT_TRUE(Has(save.Achievements, "GotTheW"));
        EXPECT_EQ(save.teams, 3) << "wins in rounds 0 to 2 unlock three teams";
    } else {
        EXPECT_EQ(season.ceremony, "");
        EXPECT_EQ(season.place, 8);
        EXPECT_FALSE(Has(save.Achievements, "GotTheW"));
        EXPECT_EQ(save.teams, 0);
    }
    EXPECT_FALSE(Has(save.Achievements, "FullRoster")) << "no win after the third round";
    EXPECT_EQ(save.championships, 0);
    EXPECT_EQ(save.highScore, season.totalScore);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Rounds, SeasonLossTest, testing::Values(0, 3));

}  // namespace
