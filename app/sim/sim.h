#pragma once
// Whole matches played headless by the bot quarterback, with a record of every play.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sim/bot_quarterback.h"
#include "engine/runtime/headless_runtime.h"
#include "game/presentation/play_review.h"

namespace app {

struct SimMatchOptions {
    int round = 0;
    int team = -1;    // the save game's team when negative
    int league = -1;  // the save game's league type when negative
    std::uint32_t seed = 1;
    BotSkill skill = BotSkill::Good;
    // Simulated seconds after which a match that has not ended is given up as stuck.
    float timeLimit = 1800;
};

// The match as the scoreboard shows it at one moment.
struct MatchSnapshot {
    int play = 0;
    bool mirrored = false;
    float yardLine = 0;
    int down = 1;
    float lineToGain = 0;
    float clock = 0;
    int score = 0;
    int opponentScore = 0;
    int totalScore = 0;
    int streak = 0;
};

// What one play's spot found, as the game raised it (an interception also gives up the downs).
struct PlayFlags {
    bool sacked = false;
    bool incomplete = false;
    bool intercepted = false;
    bool deflected = false;
    bool outOfBounds = false;  // the carrier or the quarterback was ruled out of the field (the clock stopped)
    bool touchdown = false;
    bool safety = false;
    bool turnover = false;
};

// The passing and rushing the play added to the match's statistics.
struct PlayCredit {
    int attempts = 0;
    int completions = 0;
    float yards = 0;
    int touchdowns = 0;
    int interceptions = 0;
    float rushYards = 0;
};

struct PlayReport {
    MatchSnapshot before;  // at the snap
    MatchSnapshot after;   // right after the spot
    std::string outcome;   // the notification the play raised ("OnCompletion", ...), empty if none
    float yards = 0;
    bool thrown = false;
    ThrowReview coach;  // the pass as the throw coach saw it at the release
    int targeted = -1;       // offensive index of the receiver the offense chose for the pass
    std::string caughtBy;    // "offense 8", "defense 6", "QB" or empty
    float releaseSpeed = 0;  // yards per second
    float releaseAngle = 0;  // degrees above the horizontal
    float spotClock = 0;     // time left when the play was spotted
    float clockPenalty = 0;  // seconds the spot itself took off the clock
    float duration = 0;      // simulated seconds from the snap to the spot
    float pocket = -1;       // simulated seconds the passer held the ball behind the line
    float spotYards = 0;     // the spot's arguments
    float spotLateral = 0;
    int spotDowns = 0;
    std::string ended;                   // how the play ended ("incomplete", "carrier down", ...)
    engine::Vector3 downAt{0, 0, 0};     // where the carrier went down, or the ball ended
    PlayFlags flags;
    PlayCredit credited;
};

// The rings round after a win: its clock and what it paid.
struct BonusRound {
    bool played = false;
    int winBonus = 0;  // the time bonus paid for the win
    float clock = 0;   // seconds the round started with
    int points = 0;    // points its balls scored
    int ringsHit = 0;
    int goldRings = 0;
    int bonusReceivers = 0;  // bonus receivers that caught a ball
};

struct PassingLine {
    int attempts = 0;
    int completions = 0;
    float yards = 0;
    int touchdowns = 0;
    int interceptions = 0;
    float rating = 0;
};

struct MatchReport {
    SimMatchOptions options;
    std::string team;
    std::string opponent;
    std::vector<PlayReport> plays;
    std::vector<BotThrow> throws;
    std::string result;  // "win", "loss" or "unfinished"
    // As the scoreboard showed them when the match was decided.
    int score = 0;
    int opponentScore = 0;
    int totalScore = 0;
    PassingLine passing;
    BonusRound bonusRound;
    std::string nextScene;
    float simulatedSeconds = 0;
    double wallSeconds = 0;
};

// The scene the current loader has been asked for, once it has: where a match went; empty before.
std::string RequestedScene();
// `text` as a JSON string.
std::string Quoted(const std::string& text);

// The frame a simulated match runs at: one physics step a frame, nothing drawn in between.
std::unique_ptr<engine::Clock> SimClock();

// Plays one league match on a fresh runtime, in the data folder the engine is set to, from the
// game's records as they stand (a caller that wants a clean career resets them first).
MatchReport PlayMatch(const SimMatchOptions& options, engine::HeadlessRuntime& runtime);
// The same on any engine: the bot plays with `botHands` (the runtime the game reads may be another
// that passes them on, a headset runtime's test double), or, without them, the match runs until
// `more` says stop (a playback).
MatchReport PlayMatch(const SimMatchOptions& options, engine::Engine& engine, engine::xr::ScriptedXr* botHands,
                      const std::function<bool()>& more = {});

// Records the match of the field scene just loaded into `report`, which outlives the scene.
class PlayRecorder;
PlayRecorder& RecordMatch(MatchReport& report);
// Once the match has asked for `nextScene`, with its recorder still in the scene: the score as the
// match was decided, the rings round, the result and the match's passing line.
void CloseMatchReport(MatchReport& report, PlayRecorder& recorder, const std::string& nextScene, int roundPlayed);

std::string PlayByPlay(const MatchReport& report);
std::string MatchJson(const MatchReport& report);

}  // namespace app
