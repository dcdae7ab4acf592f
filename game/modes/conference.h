#pragma once
// The league: a fixed conference of eight teams and the round of the season being played.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/math.h"

// The kind of players every team fields; selects the player bodies, the leaderboard and the
// variant of each field scene.
enum class LeagueType : std::int32_t {
    Dummy = 0,
    Bot = 1,
    Bruiser = 2,
    Amazon = 3,
    Pro = 4,
    Bonus = 5,
    National = 6,
    American = 7,
};

const char* LeagueTypeName(LeagueType type);
// The word a field scene's name takes for this league ("Bruisers"); empty for the plain scene and
// for values outside the enumeration.
std::string_view LeagueSceneWord(LeagueType type);

struct Player {
    std::string name;
    int number = 0;
};

struct Team {
    static constexpr int ROSTER_SIZE = 11;

    Team(std::string name, bool reverseLogo, int logo, engine::Color color, engine::Color color2,
         std::array<Player, ROSTER_SIZE> roster);

    std::string name;
    bool reverseLogo;
    int logo;
    engine::Color color;
    engine::Color color2;
    std::array<Player, ROSTER_SIZE> roster;
};

struct ConferenceRecord {
    static constexpr int TEAM_COUNT = 8;
    static constexpr int ROUND_COUNT = TEAM_COUNT - 1;

    ConferenceRecord();

    // 0 to 6 while a season is played, 7 after the seventh win.
    int round = 0;
    std::array<Team, TEAM_COUNT> teams;

    // The user meets the other teams in team-number order, starting after his own.
    int oppIndex() const;
    // The user's team, a valid index even when the save game's is not.
    int userIndex() const;
    const Team& opponent() const;
    const Team& userTeam() const;
    // Even rounds are at home, and so is the award ceremony.
    bool homeGame() const;
    // Base name of this round's field scene, before the league word.
    std::string fieldName() const;
    // This round's field scene in the save game's league: the match to play.
    std::string matchScene() const;
    // Roster entry of the user's team (offense) or the opponent; throws std::out_of_range past the roster.
    const Player& GetPlayer(bool offense, int index) const;
};

ConferenceRecord& Conference();

// A season begins: round 0, no total score, the series statistics cleared and a new game set up.
void StartSeason();
