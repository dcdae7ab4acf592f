#pragma once
// A whole league season played headless through the game's own scenes and loaders: the title, the
// locker room, the helmet put on by the bot's hand, seven rounds with their bonus time and loading
// screens, the award ceremony and back to the locker room.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/sim/sim.h"
#include "engine/runtime/headless_runtime.h"

namespace app {

struct SimSeasonOptions {
    int team = -1;    // the save game's team when negative
    int league = -1;  // the save game's league type when negative
    std::uint32_t seed = 1;
    BotSkill skill = BotSkill::Good;
    // Simulated seconds after which a season that has not come back to the locker room is given up.
    float timeLimit = 3600;
    // Called after every frame of a match; tests decide matches through it. The bot plays either way.
    std::function<void()> afterMatchFrame;
};

struct SeasonReport {
    SimSeasonOptions options;
    std::string team;
    std::string league;
    // The matches played, in round order; each names its stadium in `stadiums`.
    std::vector<MatchReport> rounds;
    std::vector<std::string> stadiums;
    // Every scene the run went through, in order.
    std::vector<std::string> scenes;
    // Wins before the season ended: a loss in round r leaves r, the seventh win 7.
    int wins = 0;
    // 1 for the champions, 8 for a loss in the first round.
    int place = 0;
    // The headline the award ceremony showed; empty when there was none (a loss in round 0).
    std::string ceremony;
    int totalScore = 0;
    int highScore = 0;
    // Back in the locker room after the season.
    bool finished = false;
    float simulatedSeconds = 0;
    double wallSeconds = 0;
};

// Plays a season on the runtime, from the title on, with the records as they stand.
SeasonReport PlaySeason(const SimSeasonOptions& options, engine::HeadlessRuntime& runtime);

// One line per round (opponent, stadium, score, result) and the place reached.
std::string SeasonText(const SeasonReport& report);
// The same as one object, each round as the match sim's record with every play.
std::string SeasonJson(const SeasonReport& report);

}  // namespace app
