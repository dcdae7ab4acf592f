#pragma once
// Drills played headless: the bot's hand presses the drill's button in the locker room, the drill's
// field loads through the scene loaders, the bot quarterback plays it through the VR runtime, and
// the drill runs to its end (back in the locker room); the play test, which never ends, until the
// bot takes its helmet off after a number of plays.
#include <cstdint>
#include <string>
#include <vector>

#include "app/sim/bot_quarterback.h"
#include "engine/runtime/headless_runtime.h"
#include "game/modes/drills.h"

namespace app {

struct SimDrillOptions {
    Drill drill = Drill::Practice;
    std::uint32_t seed = 1;
    BotSkill skill = BotSkill::Good;
    int league = -1;  // the save game's league type when negative
    // The play test is left (the helmet taken off) after this many plays.
    int plays = 8;
    // Simulated seconds after which a drill that has not ended is given up as stuck.
    float timeLimit = 600;
};

struct DrillReport {
    SimDrillOptions options;
    std::string field;     // the field the button led to, empty if none loaded
    std::string endScene;  // the scene the drill's end led to, empty if it did not end
    std::string result;    // "ended", "left" (the play test, its helmet taken off) or "unfinished"
    std::vector<std::string> outcomes;  // each play's notification, in order
    int score = 0;
    int highestStreak = 0;
    // What the bot's bonus balls hit: rings, gold rings and bonus receivers that caught one.
    int ringsHit = 0;
    int goldRings = 0;
    int bonusReceivers = 0;
    int fieldGoals = 0;  // balls through the far posts in the field-goal challenge
    float clockLeft = 0;  // the game clock when the drill ended or was left
    // What the drill left in the career's statistics (nothing, while practice mode holds).
    int careerPassAttempts = 0;
    float simulatedSeconds = 0;
    double wallSeconds = 0;
};

// Plays one drill from the locker room on a fresh runtime, from the game's records as they stand.
DrillReport PlayDrill(const SimDrillOptions& options, engine::HeadlessRuntime& runtime);

std::string DrillText(const DrillReport& report);
std::string DrillJson(const DrillReport& report);

}  // namespace app
