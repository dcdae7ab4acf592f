#pragma once
// Exhibition games and the twenty-minute series played headless: the bot's hand sets the locker
// room's switch to a single game or the series and presses the exhibition button, the fields load
// through the scene loaders, the bot quarterback plays every game through the VR runtime (punting
// and kicking field goals when a coach would), and the run ends back in the locker room, or, after
// the seventh series win, at the award ceremony.
#include <cstdint>
#include <string>
#include <vector>

#include "app/sim/sim.h"
#include "engine/runtime/headless_runtime.h"

namespace app {

struct SimExhibitionOptions {
    bool series = false;
    float length = 1200;  // a single game's clock; every series game has 1200 s
    int difficulty = 0;   // the league round a single game is played as
    std::uint32_t seed = 1;
    BotSkill skill = BotSkill::Good;
    // Simulated seconds after which a run that has not ended is given up as stuck.
    float timeLimit = 0;  // 0: from the games' length
};

// One opponent possession as the simulation decided it.
struct DriveReport {
    std::string cause;  // what handed the ball over: "touchdown", "field goal", "punt", "safety", ...
    float start = 0;    // the opponent's own yard line
    std::string result;  // the presentation's trigger: "FieldGoal", "Touchdown", "Conversion", ...
    int points = 0;
    float clockBefore = 0;
    float clockAfter = 0;
    float playerYardLine = 0;  // where the player's team got the ball back
};

// A play-clock violation before a snap.
struct DelayReport {
    float yardLineBefore = 0;
    float yardLineAfter = 0;
    int downAfter = 0;
    float clock = 0;
};

// Something that happened in the game, in order: a play (index into match.plays), a punt, a delay
// of game or an opponent drive (index into drives or delays).
struct GameEvent {
    std::string kind;  // "play", "punt", "delay", "drive"
    std::size_t index = 0;
    bool fieldGoalTry = false;  // a play snapped for a field goal
    bool fieldGoalGood = false;
    float clock = 0;
    float yardLine = 0;  // a punt's line of scrimmage
};

struct ExhibitionGameReport {
    MatchReport match;  // plays as in a league match
    int round = 0;
    std::string field;
    std::vector<DriveReport> drives;
    std::vector<DelayReport> delays;
    std::vector<GameEvent> events;
    std::string result;  // "win", "loss", "tie" or "unfinished"
    int fieldGoalsTried = 0;
    int fieldGoalsMade = 0;
    int punts = 0;
};

struct ExhibitionReport {
    SimExhibitionOptions options;
    std::vector<ExhibitionGameReport> games;
    std::string endScene;  // "LockerRoom", the award ceremony's field, or empty when unfinished
    bool award = false;    // the series ended in its award ceremony
    float simulatedSeconds = 0;
    double wallSeconds = 0;
};

ExhibitionReport PlayExhibition(const SimExhibitionOptions& options, engine::HeadlessRuntime& runtime);

std::string ExhibitionText(const ExhibitionReport& report);
std::string ExhibitionJson(const ExhibitionReport& report);

}  // namespace app
