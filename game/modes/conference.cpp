/*
 * Builds the eight teams once and derives everything else about a match from two numbers: the team
 * in the save game and the round. The opponent follows from both, home or away from the round and
 * the play state, and the field scene's name from all of these plus the league. Nothing derived is
 * stored, so a change to the save game, the round or the state shows in the next call. StartSeason
 * puts the round back to the beginning.
 */
#include "game/modes/conference.h"

#include <stdexcept>
#include <utility>

#include "game/core/game_manager.h"
#include "game/core/records.h"

namespace {

engine::Color Rgb(float r, float g, float b) { return engine::Color{r, g, b, 1}; }

// A team's position here is its team number: the save game's team indexes this array, oppIndex()
// walks it in order, and each team's logo number equals its position. Moving a row changes what
// saved numbers mean and who meets whom. Within a roster, the position is the index GetPlayer
// takes. Team has no default constructor, so a missing row does not compile.
std::array<Team, ConferenceRecord::TEAM_COUNT> BuildTeams() {
    return {
        Team("Rockets", false, 0, Rgb(0.75f, 0, 0), Rgb(0.85f, 0.85f, 0.85f),
             {{{"atlas", 77},
               {"vulcan", 60},
               {"falcon", 67},
               {"saturn", 58},
               {"soyuz", 63},
               {"viper", 82},
               {"orion", 25},
               {"titan", 16},
               {"viking", 10},
               {"delta", 11},
               {"vanguard", 4}}}),
        Team("Unicorns", true, 1, Rgb(0.873f, 0.4f, 0), Rgb(0.82f, 0.82f, 0.82f),
             {{{"sparkle", 68},
               {"glitter", 79},
               {"twinkle", 55},
               {"rainbow", 52},
               {"princess", 61},
               {"cup-cake", 88},
               {"priscilla", 32},
               {"buttercup", 10},
               {"blossom", 7},
               {"bubbles", 1},
               {"sugar", 3}}}),
        Team("Shirts", true, 2, Rgb(0.737f, 0, 0), Rgb(1, 0.784f, 0),
             {{{"cotton", 72},
               {"wooly", 59},
               {"silk", 71},
               {"ramie", 57},
               {"satin", 54},
               {"argyle", 86},
               {"fleece", 21},
               {"blouse", 4},
               {"sweats", 7},
               {"polo", 11},
               {"camisole", 5}}}),
        Team("Skins", true, 3, Rgb(0, 0, 0.33f), Rgb(1, 0.91f, 0),
             {{{"bill", 66},
               {"buddy", 62},
               {"anderson", 54},
               {"taylor", 58},
               {"ford", 64},
               {"johnson", 87},
               {"jones", 28},
               {"williams", 2},
               {"clark", 17},
               {"miller", 3},
               {"smith", 5}}}),
        Team("Androids", true, 4, Rgb(0.478f, 0.478f, 0.478f), Rgb(0.82f, 0.82f, 0.82f),
             {{{"11011", 56},
               {"10010", 63},
               {"01011", 76},
               {"01000", 73},
               {"00010", 60},
               {"00001", 86},
               {"10000", 30},
               {"11000", 1},
               {"11100", 18},
               {"11110", 5},
               {"00100", 12}}}),
        Team("Princesses", false, 5, Rgb(0.9f, 0.4f, 0.1f), Rgb(0.2f, 0.2f, 0.2f),
             {{{"tiara", 74},
               {"velvet", 65},
               {"duchess", 53},
               {"lace", 70},
               {"gown", 62},
               {"crown", 84},
               {"jewel", 22},
               {"scepter", 12},
               {"pearl", 8},
               {"ruby", 2},
               {"grace", 14}}}),
        Team("Zephyrs", false, 6, Rgb(0, 0.45f, 0), Rgb(1, 1, 0),
             {{{"sirocco", 75},
               {"mistral", 66},
               {"chinook", 51},
               {"bora", 69},
               {"foehn", 64},
               {"gale", 81},
               {"breeze", 26},
               {"squall", 9},
               {"gust", 13},
               {"monsoon", 6},
               {"zonda", 19}}}),
        Team("Gizmos", false, 7, Rgb(0.4f, 0, 0.9f), Rgb(0.9f, 0.9f, 0.9f),
             {{{"sprocket", 78},
               {"widget", 61},
               {"gadget", 56},
               {"gear", 67},
               {"cog", 65},
               {"doohickey", 85},
               {"rivet", 29},
               {"gimbal", 3},
               {"flux", 15},
               {"servo", 6},
               {"dynamo", 18}}}),
    };
}

// The save game may hold a team number written by hand; fall back to the default team.
int ValidTeam(int team) { return team >= 0 && team < ConferenceRecord::TEAM_COUNT ? team : SaveGame{}.team; }

}  // namespace

// The switches here have no default case, which lets a compiler warn when a new league is not
// handled.
const char* LeagueTypeName(LeagueType type) {
    switch (type) {
        case LeagueType::Dummy: return "Dummy";
        case LeagueType::Bot: return "Bot";
        case LeagueType::Bruiser: return "Bruiser";
        case LeagueType::Amazon: return "Amazon";
        case LeagueType::Pro: return "Pro";
        case LeagueType::Bonus: return "Bonus";
        case LeagueType::National: return "National";
        case LeagueType::American: return "American";
    }
    // Reached only by a number outside 0 to 7 that was cast to LeagueType.
    return "";
}

std::string_view LeagueSceneWord(LeagueType type) {
    switch (type) {
        case LeagueType::Dummy: return "Dummies";
        // The plain scene has no suffix, so Bot players use the field's base name.
        case LeagueType::Bot: return "";
        case LeagueType::Bruiser: return "Bruisers";
        case LeagueType::Amazon: return "Amazons";
        case LeagueType::Pro: return "Pros";
        case LeagueType::Bonus: return "Bonus";
        case LeagueType::National: return "National";
        case LeagueType::American: return "American";
    }
    return "";
}

// The parameters share the members' names: in each initialiser the outer name is the member and
// the inner one the parameter. The bodies of strings and rosters are moved out of the by-value
// parameters.
Team::Team(std::string name, bool reverseLogo, int logo, engine::Color color, engine::Color color2,
           std::array<Player, ROSTER_SIZE> roster)
    : name(std::move(name)),
      reverseLogo(reverseLogo),
      logo(logo),
      color(color),
      color2(color2),
      roster(std::move(roster)) {}

ConferenceRecord::ConferenceRecord() : teams(BuildTeams()) {}

ConferenceRecord& Conference() { return Record<ConferenceRecord>(); }

// Rounds 0 to 6 add 1 to 7 to the user's number, so a season meets each other team once and never
// his own. Team 5 in round 4 gives 10, which wraps to 2, the Shirts. Round 7, after the last win,
// comes back to the user's own team.
int ConferenceRecord::oppIndex() const {
    // Wrapping once is enough in a season; an exhibition round set past the season still lands on a team.
    const int n = ValidTeam(GameManager().saveGame.team) + round + 1;
    // A negative sum needs the second step, because % keeps the sign: -2 % 8 is -2, and adding 8
    // gives 6.
    return ((n % TEAM_COUNT) + TEAM_COUNT) % TEAM_COUNT;
}

const Team& ConferenceRecord::opponent() const { return teams.at(oppIndex()); }

int ConferenceRecord::userIndex() const { return ValidTeam(GameManager().saveGame.team); }

const Team& ConferenceRecord::userTeam() const { return teams.at(static_cast<std::size_t>(userIndex())); }

// Without the second test, a ceremony after an odd round, such as the 7 of a full season, would
// count as away and take the opponent's field.
bool ConferenceRecord::homeGame() const { return round % 2 == 0 || GameManager().state == PlayState::Award; }

std::string ConferenceRecord::fieldName() const {
    if (GameManager().state != PlayState::Award) {
        // These three rounds have fixed venues, so between rounds 0 and 6 the user's own field
        // serves round 0 only. The ceremony skips them and is held on his field whatever the
        // round.
        if (round == 2) return "FieldBonusStadium1";
        if (round == 4) return "FieldBonusStadium2";
        if (round == 6) return "FieldChampBowl";
    }
    // User team 0 in round 1 is away to team 2, which gives "FieldShirts".
    return "Field" + (homeGame() ? userTeam() : opponent()).name;
}

std::string ConferenceRecord::matchScene() const {
    // In the Bruiser league "FieldShirts" becomes "FieldShirtsBruisers". A saved league number
    // outside the enumeration adds nothing and so loads the plain scene.
    return fieldName() + std::string(LeagueSceneWord(static_cast<LeagueType>(GameManager().saveGame.leagueType)));
}

const Player& ConferenceRecord::GetPlayer(bool offense, int index) const {
    const Team& team = offense ? userTeam() : opponent();
    // Checked before the cast, since a negative index would turn into a huge unsigned one.
    if (index < 0 || index >= Team::ROSTER_SIZE) throw std::out_of_range("roster index out of range");
    return team.roster[static_cast<std::size_t>(index)];
}

void StartSeason() {
    Conference().round = 0;
    GameManagerRecord& gm = GameManager();
    gm.totalScore = 0;
    gm.seriesStats.ClearStats();
    // Comes last, when the round and the season's totals are already reset.
    gm.NewGame();
}
