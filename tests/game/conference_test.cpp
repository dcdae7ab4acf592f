/*
 * Checks the league's fixed data and the schedule worked out from it: who the user's team meets in
 * each of seven rounds, on which field, and under which scene name. The tests write the team,
 * league type and play state into the game manager's record and the round into the conference
 * record, then read the answers back. Since those answers are computed from this shared state,
 * each test sets what it needs before asking. The remaining checks compare the team table, rosters
 * and logo order with literal values.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/core/game_manager.h"
#include "game/lockerroom/logo_slider.h"
#include "game/modes/conference.h"
#include "tests/game/game_fixture.h"

using ConferenceTest = GameTest;

TEST_F(ConferenceTest, OpponentsComeInTeamNumberOrderAfterTheUsersTeam) {
    struct Case {
        int team;
        int opponents[7];
    };
    // The opponent is the team number plus one plus the round, wrapped at eight. Team 2 in round 5
    // gives 8, which wraps to 0, and the user's own number never comes up.
    const Case cases[] = {{2, {3, 4, 5, 6, 7, 0, 1}}, {7, {0, 1, 2, 3, 4, 5, 6}}, {0, {1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        GameManager().saveGame.team = c.team;
        for (int round = 0; round < 7; ++round) {
            Conference().round = round;
            EXPECT_EQ(Conference().oppIndex(), c.opponents[round]) << "team " << c.team << " round " << round;
            // Comparing addresses shows that opponent() hands out the entry in the team table
            // itself and not a copy.
            EXPECT_EQ(&Conference().opponent(), &Conference().teams[static_cast<std::size_t>(c.opponents[round])]);
        }
    }
}

TEST_F(ConferenceTest, FieldsAndHomeGamesByRound) {
    GameManager().saveGame.team = 2;
    // The odd rounds are away games on the opponent's field: team 2 meets team 4 in round 1, hence
    // the Androids' field.
    const char* fields[] = {"FieldShirts",        "FieldAndroids", "FieldBonusStadium1", "FieldZephyrs",
                            "FieldBonusStadium2", "FieldRockets",  "FieldChampBowl"};
    for (int round = 0; round < 7; ++round) {
        SCOPED_TRACE(round);
        Conference().round = round;
        // Must be set again in each round, because the end of the loop leaves the state at Award,
        // which overrides the schedule.
        GameManager().state = PlayState::Start;
        EXPECT_EQ(Conference().homeGame(), round % 2 == 0);
        EXPECT_EQ(Conference().fieldName(), fields[round]);
        GameManager().state = PlayState::Award;
        EXPECT_TRUE(Conference().homeGame());
        EXPECT_EQ(Conference().fieldName(), "FieldShirts") << "the ceremony is at home";
    }
}

TEST_F(ConferenceTest, TeamTableAndRosters) {
    const ConferenceRecord& league = Conference();
    const char* names[] = {"Rockets", "Unicorns", "Shirts", "Skins", "Androids", "Princesses", "Zephyrs", "Gizmos"};
    const bool reversed[] = {false, true, true, true, true, false, false, false};
    for (int i = 0; i < 8; ++i) {
        const Team& team = league.teams[static_cast<std::size_t>(i)];
        EXPECT_EQ(team.name, names[i]);
        EXPECT_EQ(team.logo, i);
        EXPECT_EQ(team.reverseLogo, reversed[i]) << names[i];
        EXPECT_FLOAT_EQ(team.color.a, 1);
        // A set drops repeated names, so a size of eleven means that no two players of a team
        // share one.
        std::set<std::string> players;
        for (const Player& p : team.roster) players.insert(p.name);
        EXPECT_EQ(players.size(), 11u) << names[i] << " has eleven different players";
    }
    EXPECT_EQ(league.teams[3].color, (engine::Color{0, 0, 0.33f, 1}));
    EXPECT_EQ(league.teams[1].color2, (engine::Color{0.82f, 0.82f, 0.82f, 1}));
    EXPECT_EQ(league.teams[4].roster[0].name, "11011");
    EXPECT_EQ(league.teams[1].roster[5].name, "cup-cake");
    EXPECT_EQ(league.teams[1].roster[5].number, 88);
}

TEST_F(ConferenceTest, GetPlayerReadsTheUsersOrTheOpponentsRoster) {
    GameManager().saveGame.team = 2;
    // Round 1 makes team 4 the opponent of team 2, so the false lookups below read that roster.
    Conference().round = 1;
    EXPECT_EQ(Conference().GetPlayer(true, 0).name, "cotton");
    EXPECT_EQ(Conference().GetPlayer(false, 10).name, "00100");
    EXPECT_EQ(Conference().GetPlayer(false, 10).number, 12);
    EXPECT_THROW(Conference().GetPlayer(true, 11), std::out_of_range);
}

TEST_F(ConferenceTest, AHandEditedTeamNumberStillFindsATeam) {
    // 42 leaves 2 when divided by 8, so the expected answers are those of team 2: opponent 3 in
    // round 0 and the same first player.
    GameManager().saveGame.team = 42;
    Conference().round = 0;
    EXPECT_EQ(Conference().oppIndex(), 3);
    EXPECT_EQ(Conference().GetPlayer(true, 0).name, "cotton");
}

// The match to play is this round's field in the save game's league.
TEST_F(ConferenceTest, TheMatchSceneIsTheRoundsFieldInTheSavedLeague) {
    GameManager().saveGame.team = 2;
    GameManager().saveGame.leagueType = static_cast<int>(LeagueType::Pro);
    Conference().round = 6;
    EXPECT_EQ(Conference().matchScene(), "FieldChampBowlPros");
    GameManager().saveGame.leagueType = static_cast<int>(LeagueType::Bot);
    Conference().round = 0;
    EXPECT_EQ(Conference().matchScene(), "FieldShirts");
}

TEST(LeagueTypeTest, SceneWordsAndLogoSliderOrder) {
    EXPECT_EQ(LeagueSceneWord(LeagueType::Dummy), "Dummies");
    EXPECT_EQ(LeagueSceneWord(LeagueType::Bot), "");
    EXPECT_EQ(LeagueSceneWord(LeagueType::Pro), "Pros");
    // A number outside the enum gets the empty word, as Bot does, so a scene name built from it is
    // still the plain field name.
    EXPECT_EQ(LeagueSceneWord(static_cast<LeagueType>(9)), "");
    EXPECT_EQ(LogoSlider::teams, (std::array<int, 8>{2, 3, 6, 1, 5, 4, 7, 0}));
}
