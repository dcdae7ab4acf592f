/*
 * Plays one match with the bot at the controls and turns the result into text or JSON. PlayMatch
 * seeds the random source, starts a new game, loads the match scene and steps the engine until the
 * match asks for another scene, the time limit passes or quitting is requested. Meanwhile a
 * PlayRecorder in the scene follows state changes and play events and appends a report for each
 * finished play. The scene request reaches a free function, so its name is kept in a global that
 * each run clears. The formatting functions work on the finished report alone.
 */
#include "app/sim/sim.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "content/field_scene.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/football_behaviour.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/score_panel.h"

namespace app {
namespace {

// The scene a match asked to go to when it ended; the sim stops there.
std::string g_requestedScene;

// Only the first request counts; a later one does not change where the match is said to lead.
void RecordSceneRequest(const char* name) {
    if (g_requestedScene.empty()) g_requestedScene = name;
}

// Copies the values, so the before and after of a play stay as they were while the game moves on.
MatchSnapshot Snapshot() {
    const auto& gm = GameManager();
    MatchSnapshot s;
    s.play = Playbook().index;
    s.mirrored = gm.saveGame.playFlipped;
    s.yardLine = FieldPosition().z;
    s.down = YardSticks().down;
    s.lineToGain = YardSticks().lineToGain;
    s.clock = gm.timeLeft;
    s.score = gm.score();
    s.opponentScore = gm.opponentScore;
    s.totalScore = gm.totalScore;
    s.streak = gm.CompletionStreak;
    return s;
}

// The tags are tested first, so a ball parented to a hand or to the passer's body is reported as
// "QB".
std::string PlayerName(const engine::GameObject& object) {
    if (object.CompareTag("Hand") || object.CompareTag("QB")) return "QB";
    if (const PlayerAI* ai = object.GetComponent<PlayerAI>()) {
        return fmt::format("{} {}", ai->isOffense ? "offense" : "defense", ai->index);
    }
    return object.name;
}

// Gives -1 for no body, for an object without a PlayerAI and for a defender, so a target is an
// offensive index or none.
int OffenseIndexOf(const engine::Transform* body) {
    if (!body) return -1;
    const PlayerAI* ai = body->gameObject().GetComponent<PlayerAI>();
    return ai && ai->isOffense ? ai->index : -1;
}

// Watches the match from the scene: the state before each snap, the throw, the catch, the outcome
// the play raised and the state after its spot.
class PlayRecorder : public FootballBehaviour {
public:
    // Borrowed from the report in PlayMatch, which sets it before running a frame, as Finish
    // appends through it.
    std::vector<PlayReport>* plays = nullptr;

    // Only raises a flag. The report is closed in Update, so an outcome raised between the stop
    // and that update still gets in.
    void OnPlayStop() override { stopped_ = true; }
    void OnTouchdown() override { Outcome("OnTouchdown"); }
    void OnSafety() override { Outcome("OnSafety"); }
    void OnInterception() override {
        Outcome("OnInterception");
        if (current_.caughtBy.empty()) current_.caughtBy = CarrierName();
    }
    void OnTurnover() override { Outcome("OnTurnover"); }
    void OnFourthDown() override { Outcome("OnFourthDown"); }
    void OnSack() override { Outcome("OnSack"); }
    void OnIncomplete() override { Outcome("OnIncomplete"); }
    void OnHotStreak() override { Outcome("OnHotStreak"); }
    void OnFirstDown() override { Outcome("OnFirstDown"); }
    void OnCompletion() override { Outcome("OnCompletion"); }

    void Update() override {
        const PlayState state = GameManager().state;
        // Closing comes first: if a new snap shows in the same update, Transition opens a report
        // for it only when the old one is no longer open.
        if (stopped_) Finish();
        if (state != last_) Transition(last_, state);
        last_ = state;
    }

private:
    // The first event of a play is kept: a first down raised after a touchdown leaves
    // "OnTouchdown" in place.
    void Outcome(const char* name) {
        if (current_.outcome.empty()) current_.outcome = name;
    }

    // The holder is the object the ball is parented to. A loose ball gives an empty name, which
    // the reports treat as no catch.
    std::string CarrierName() const {
        engine::GameObject* ball = engine::FindWithTag("Football");
        if (!ball || !ball->transform().parent()) return "";
        return PlayerName(ball->transform().parent()->gameObject());
    }

    void Transition(PlayState from, PlayState to) {
        // The report opens at the snap but takes the snapshot from the last Start or BonusTime, so
        // before shows the situation ahead of the play.
        if (to == PlayState::Snapped && !open_) {
            current_ = {};
            current_.before = before_;
            current_.bonus = false;
            open_ = true;
        }
        if (to == PlayState::Start || to == PlayState::BonusTime) before_ = Snapshot();
        if (!open_) return;
        if (to == PlayState::Thrown) {
            current_.thrown = true;
            if (engine::GameObject* ball = engine::FindWithTag("Football")) {
                if (auto* rb = ball->GetComponent<engine::Rigidbody>()) {
                    // Read in the first update that sees the state Thrown. A rise of 10 with a
                    // ground speed of 17.3 gives a release speed of 20 at 30 degrees.
                    const engine::Vector3 v = rb->velocity();
                    const float flat = std::hypot(v.x, v.z);
                    current_.releaseSpeed = engine::math::Magnitude(v);
                    current_.releaseAngle = std::atan2(v.y, flat) * 57.29578f;
                }
            }
        }
        if (to == PlayState::Caught && current_.caughtBy.empty()) current_.caughtBy = CarrierName();
        // Read when the flight ends, whatever state follows, so a catcher chosen while the ball
        // was in the air is the one noted.
        if (from == PlayState::Thrown) current_.targeted = OffenseIndexOf(OffenseGlobals().catcher.get());
    }

    void Finish() {
        stopped_ = false;
        // A stop without a snap before it has no report to close.
        if (!open_) return;
        open_ = false;
        current_.after = Snapshot();
        // A score or a change of possession puts the ball on a fresh spot, so the gain is read from
        // what the play did: a touchdown gained the rest of the field, a turnover counts none.
        if (current_.outcome == "OnTouchdown") {
            current_.yards = 100 - current_.before.yardLine;
        } else if (current_.outcome == "OnInterception" || current_.outcome == "OnTurnover" ||
                   current_.outcome == "OnSafety") {
            current_.yards = 0;
        } else {
            // From 35 to 42 gives 7; lost ground comes out negative.
            current_.yards = current_.after.yardLine - current_.before.yardLine;
        }
        // When the stop and the end of the flight show in the same update, Finish runs before
        // Transition could note the target, so it is looked up here.
        if (current_.targeted < 0 && current_.thrown)
            current_.targeted = OffenseIndexOf(OffenseGlobals().catcher.get());
        plays->push_back(current_);
    }

    PlayState last_ = PlayState::Start;
    // Taken at construction as well: last_ begins as Start, so a match that opens in that state
    // causes no transition to record it.
    MatchSnapshot before_ = Snapshot();
    PlayReport current_;
    bool open_ = false;
    bool stopped_ = false;
};

// Rounds up, so "0:00" appears only when no time is left: 0.2 s reads "0:01", and 61.3 s becomes
// 62 and reads "1:02". Negative time counts as zero.
std::string ClockText(float seconds) {
    const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// JSON has no notation for infinity or NaN, so such a value is written as null.
std::string Json(float value) { return std::isfinite(value) ? fmt::format("{:.3f}", value) : "null"; }

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // The backslash keeps a quote inside a name from ending the JSON string early.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string SnapshotJson(const MatchSnapshot& s) {
    // Doubled braces are fmt's way to write a literal brace, here and in MatchJson.
    return fmt::format(
        "{{\"play\": {}, \"mirrored\": {}, \"yardLine\": {}, \"down\": {}, \"lineToGain\": {}, \"clock\": {}, "
        "\"score\": {}, \"opponentScore\": {}, \"totalScore\": {}, \"completionStreak\": {}}}",
        s.play, s.mirrored ? "true" : "false", Json(s.yardLine), s.down, Json(s.lineToGain), Json(s.clock), s.score,
        s.opponentScore, s.totalScore, s.streak);
}

}  // namespace

std::unique_ptr<engine::Clock> SimClock() {
    // Without a display there is no refresh rate to keep: a frame per physics step leaves out the
    // frames in which only the per-frame logic would run again.
    return std::make_unique<engine::HeadlessClock>(static_cast<double>(engine::Time::fixedDeltaTime));
}

// Runs a match from a new game to its end on the caller's runtime. The result is "unfinished" when
// the scene cannot be loaded or no scene was requested before the loop stopped; otherwise it is
// "win" or "loss".
MatchReport PlayMatch(const SimMatchOptions& options, engine::HeadlessRuntime& runtime) {
    MatchReport report;
    report.options = options;
    const auto wallStart = std::chrono::steady_clock::now();

    // Seeded before the playbook and the scene are loaded, so draws made there repeat for the same
    // seed. The bot has a generator of its own, started from the same number.
    engine::Random::InitState(options.seed);
    Playbook().Load();
    engine::Engine& engine = runtime.engine();
    // A runtime can serve several matches; its scenes are registered only if they are not there
    // yet.
    if (!engine.scenes().Has("Title")) content::RegisterScenes(engine.scenes());

    auto& gm = GameManager();
    // A negative team or league leaves the choice in the save game as it is.
    if (options.team >= 0) gm.saveGame.team = options.team;
    if (options.league >= 0) gm.saveGame.leagueType = options.league;
    Conference().round = options.round;
    gm.totalScore = 0;
    gm.NewGame();
    report.team = Conference().userTeam().name;
    report.opponent = Conference().opponent().name;
    const std::string scene = Conference().matchScene();

    // A name left from an earlier match would end the loop below before its first frame.
    g_requestedScene.clear();
    if (!engine.scenes().LoadScene(scene)) {
        report.result = "unfinished";
        return report;
    }
    SceneRequests().activateScene = &RecordSceneRequest;
    auto& recorder = engine::GameObject::Create("Play Recorder")->AddComponent<PlayRecorder>();
    recorder.plays = &report.plays;

    {
        // The block limits the bot's life: once its throws are copied out it is destroyed and
        // takes its script off the runtime.
        BotQuarterback bot(runtime.xr(), options.seed);
        const float start = engine::Time::time;
        // One frame at a time, so a request is noticed right after the frame that made it. The
        // limit counts game seconds, not wall time.
        while (g_requestedScene.empty() && engine::Time::time - start < options.timeLimit && !engine.quitRequested) {
            engine.RunFrames(1);
        }
        report.throws = bot.throws();
        report.simulatedSeconds = engine::Time::time - start;
    }

    report.nextScene = g_requestedScene;
    report.score = gm.score();
    report.opponentScore = gm.opponentScore;
    report.totalScore = gm.totalScore;
    if (g_requestedScene.empty()) {
        report.result = "unfinished";
    } else {
        // The outcome is read from where the match leads: to "LoadScreen", or to a conference
        // round past the one played, is a win. Any other scene is a loss.
        report.result = g_requestedScene == "LoadScreen" || Conference().round > options.round ? "win" : "loss";
    }
    const SeriesStats& series = gm.seriesStats;
    report.passing = {series.passAttempts, series.passesCompleted, series.passingYards,
                      series.passTds,      series.interceptions,   series.SeriesPasserRating()};
    // Includes loading the playbook and the scene, not only the frames.
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // Taken off again, so scene requests after the match no longer end up in the global.
    SceneRequests().activateScene = nullptr;
    return report;
}

std::string PlayByPlay(const MatchReport& report) {
    // Rounds count from zero internally, so round 0 is printed as 1 here, while MatchJson writes
    // the raw number.
    std::string out = fmt::format("{} vs {}, round {}, seed {}\n", report.team, report.opponent,
                                  report.options.round + 1, report.options.seed);
    for (const PlayReport& play : report.plays) {
        const MatchSnapshot& b = play.before;
        std::string action = play.thrown
                                 ? fmt::format("pass to {} at {:.1f} yd/s, {:.0f}°",
                                               play.targeted >= 0 ? fmt::format("#{}", play.targeted) : "nobody",
                                               play.releaseSpeed, play.releaseAngle)
                                 : "no pass";
        if (!play.caughtBy.empty()) action += ", caught by " + play.caughtBy;
        // The sign is printed for gains too: 7 yards read "+7.0". A play without a recorded event
        // shows "-" as its outcome.
        out += fmt::format("{:>5}  {:<10} at {:>5.1f}  play {}{}  {}  -> {} {:+.1f} yd  {}-{}\n", ClockText(b.clock),
                           ScorePanel::DownAndDistanceText(b.down, b.lineToGain, b.yardLine), b.yardLine, b.play,
                           b.mirrored ? "m" : " ", action, play.outcome.empty() ? "-" : play.outcome, play.yards,
                           play.after.score, play.after.opponentScore);
    }
    const PassingLine& p = report.passing;
    out += fmt::format("Final: {} {} - {} {} ({}), total score {}\n", report.team, report.score, report.opponent,
                       report.opponentScore, report.result, report.totalScore);
    out += fmt::format("Passing: {}/{} for {:.1f} yards, {} TD, {} INT, rating {:.1f}\n", p.completions, p.attempts,
                       p.yards, p.touchdowns, p.interceptions, p.rating);
    return out;
}

std::string MatchJson(const MatchReport& report) {
    std::string out =
        fmt::format("{{\"team\": {}, \"opponent\": {}, \"round\": {}, \"seed\": {}, \"plays\": [", Quoted(report.team),
                    Quoted(report.opponent), report.options.round, report.options.seed);
    for (std::size_t i = 0; i < report.plays.size(); ++i) {
        const PlayReport& p = report.plays[i];
        // The comma goes in front of each element but the first, so the list stays valid with no
        // plays or with one. An empty outcome or catcher becomes null, while a missing target
        // stays -1.
        out += fmt::format(
            "{}\n  {{\"before\": {}, \"after\": {}, \"outcome\": {}, \"yards\": {}, \"thrown\": {}, \"targeted\": {}, "
            "\"caughtBy\": {}, \"releaseSpeed\": {}, \"releaseAngle\": {}}}",
            i ? "," : "", SnapshotJson(p.before), SnapshotJson(p.after), p.outcome.empty() ? "null" : Quoted(p.outcome),
            Json(p.yards), p.thrown ? "true" : "false", p.targeted, p.caughtBy.empty() ? "null" : Quoted(p.caughtBy),
            Json(p.releaseSpeed), Json(p.releaseAngle));
    }
    const PassingLine& pass = report.passing;
    // Closes the list of plays before adding the totals. The braces at the very end close the last
    // placeholder, the passing object and the whole document.
    out += fmt::format(
        "\n], \"result\": {{\"outcome\": {}, \"score\": {}, \"opponentScore\": {}, \"totalScore\": {}, "
        "\"nextScene\": {}, \"simulatedSeconds\": {}}}, \"passing\": {{\"attempts\": {}, \"completions\": {}, "
        "\"yards\": {}, \"touchdowns\": {}, \"interceptions\": {}, \"rating\": {}}}}}\n",
        Quoted(report.result), report.score, report.opponentScore, report.totalScore, Quoted(report.nextScene),
        Json(report.simulatedSeconds), pass.attempts, pass.completions, Json(pass.yards), pass.touchdowns,
        pass.interceptions, Json(pass.rating));
    return out;
}

}  // namespace app
