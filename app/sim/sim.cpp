/*
 * Runs a single match to its end and reports on it play by play. PlayMatch sets up the game, loads
 * the stadium and steps frames until the game asks for another scene, while a recorder placed in
 * that scene follows the play state and the game's events. Each play is opened at the snap, filled
 * in when it stops and filed on the recorder's next update. CloseMatchReport then settles score,
 * result and passing totals, and must run while the recorder still exists. The text and JSON
 * writers work from the finished report alone.
 */
#include "app/sim/sim.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

#include "content/field_scene.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/bonus/bonus_rings.h"
#include "game/ai/player_ai.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/football_behaviour.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/score_panel.h"
#include "game/scenes/scene_loader.h"

namespace app {
namespace {

// Copies the scoreboard out of the game's globals, so that a later change to them leaves the copy
// as it was. A play keeps one from its snap and one from its end.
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

// Gives "QB" for a hand or the quarterback, "offense 3" or "defense 3" for a player, and the
// object's own name otherwise. CoachText relies on the "offense" prefix to recognise a completed
// pass.
std::string PlayerName(const engine::GameObject& object) {
    if (object.CompareTag("Hand") || object.CompareTag("QB")) return "QB";
    if (const PlayerAI* ai = object.GetComponent<PlayerAI>()) {
        return fmt::format("{} {}", ai->isOffense ? "offense" : "defense", ai->index);
    }
    return object.name;
}

// Gives -1 for no body, for something that is not a player and for a defender, so a result of 0 or
// more is an offensive player's index.
int OffenseIndexOf(const engine::Transform* body) {
    if (!body) return -1;
    const PlayerAI* ai = body->gameObject().GetComponent<PlayerAI>();
    return ai && ai->isOffense ? ai->index : -1;
}

// These are running totals, so one play's share is the difference between two readings. The values
// must stand in the order of PlayCredit's fields.
PlayCredit StatsNow() {
    const SeriesStats& series = GameManager().seriesStats;
    return {series.passAttempts, series.passesCompleted, series.passingYards,
            series.passTds,      series.interceptions,   series.rushYards};
}

// With 12 attempts at the snap and 13 at the end, the play is credited with 1.
PlayCredit Difference(const PlayCredit& after, const PlayCredit& before) {
    return {after.attempts - before.attempts,       after.completions - before.completions,
            after.yards - before.yards,             after.touchdowns - before.touchdowns,
            after.interceptions - before.interceptions, after.rushYards - before.rushYards};
}

// Words the end of a play by the state it was in when the ball was spotted. A Caught play without
// a touchdown shares the Snapped wording, where a sack goes before the sideline.
std::string EndOfPlay(const SpotCall& spot, const PlayFlags& flags) {
    switch (spot.from) {
        case PlayState::Thrown: return flags.intercepted ? "interception" : "incomplete";
        case PlayState::Tackled: return flags.outOfBounds ? "carrier out of bounds" : "carrier down";
        case PlayState::Caught:
            if (flags.touchdown) return "carrier in the end zone";
            [[fallthrough]];
        case PlayState::Snapped:
            if (flags.sacked) return "sack";
            return flags.outOfBounds ? "quarterback out of bounds" : "quarterback down";
        default: return PlayStateName(spot.from);
    }
}

}  // namespace

// Watches the match from the scene: the state at each snap, the throw, the catch, the spot and
// what it found, the outcome the play raised, and the rings round after a win.
class PlayRecorder : public FootballBehaviour {
public:
    // Not owned. RecordMatch sets it right after creating the component, and the report must
    // neither move nor go while the recorder lives.
    MatchReport* report = nullptr;

    // Fills in the play but leaves it open; Update files it on its next run. Outcome events raised
    // in between can thus still name the play's result.
    void OnPlayStop() override {
        if (!open_) return;
        // Read here, before the outcome's listeners or the match's end can change the scoreboard.
        const EventsRecord& events = Events();
        const SpotCall& spot = FootballStatics().lastSpot;
        current_.after = Snapshot();
        decided_ = current_.after;
        current_.spotClock = spot.clock;
        // What the clock lost between the spot and this moment: 95 seconds at the spot and 80 now
        // give 15.
        current_.clockPenalty = spot.clock - current_.after.clock;
        current_.duration = engine::Time::time - snapTime_;
        // A negative pocket time means the play was not seen to leave Snapped, so the whole play
        // counts as time in the pocket.
        if (current_.pocket < 0) current_.pocket = current_.duration;
        current_.spotYards = spot.yardsGained;
        current_.spotLateral = spot.xYardsGained;
        current_.spotDowns = spot.downsGained;
        // For a tackle, Transition has already noted the place. Otherwise the ball's present
        // position is taken.
        if (spot.from != PlayState::Tackled || !downSeen_) {
            if (const engine::GameObject* ball = engine::FindWithTag("Football")) current_.downAt = ball->transform().position();
        }
        PlayFlags& flags = current_.flags;
        flags.sacked = events.sacked;
        flags.incomplete = events.incomplete;
        flags.intercepted = events.interception;
        flags.deflected = spot.deflected;
        // As the game ruled it: the sideline's rules stop the clock as they end a run, even when the
        // ball he holds is still inside.
        flags.outOfBounds = spot.from != PlayState::Thrown && !events.incomplete && spot.clockStopped;
        flags.touchdown = events.touchdown;
        flags.safety = events.safety;
        flags.turnover = events.turnover;
        current_.ended = EndOfPlay(spot, flags);
        // The stats are read again here, so what the game has credited since the snap belongs to
        // this play.
        current_.credited = Difference(StatsNow(), creditAtSnap_);
        stopped_ = true;
    }
    // A kick through the posts ends its play without a spot.
    void OnFieldGoal() override {
        if (!open_) return;
        Outcome("OnFieldGoal");
        current_.after = Snapshot();
        decided_ = current_.after;
        current_.duration = engine::Time::time - snapTime_;
        current_.ended = "field goal";
        // With no flag set, Finish takes the gain from the change in yard line.
        current_.flags = {};
        stopped_ = true;
    }
    void OnTouchdown() override { Outcome("OnTouchdown"); }
    void OnSafety() override { Outcome("OnSafety"); }
    void OnInterception() override {
        Outcome("OnInterception");
        // Fills the name in only when no catch has given one already. It stays empty if nobody
        // holds the ball at that moment.
        if (current_.caughtBy.empty()) current_.caughtBy = CarrierName();
    }
    void OnTurnover() override { Outcome("OnTurnover"); }
    void OnFourthDown() override { Outcome("OnFourthDown"); }
    void OnSack() override { Outcome("OnSack"); }
    void OnIncomplete() override { Outcome("OnIncomplete"); }
    void OnHotStreak() override { Outcome("OnHotStreak"); }
    void OnFirstDown() override { Outcome("OnFirstDown"); }
    void OnCompletion() override { Outcome("OnCompletion"); }
    // Raised as the ball is attached, so a catch spotted within the same frame is still seen.
    void OnCatch() override {
        // The first catch of a play is kept; a later one does not replace it.
        if (open_ && current_.caughtBy.empty()) current_.caughtBy = CarrierName();
    }

    // Compares the state with the one from the last frame. A stopped play is finished first,
    // because a snap seen in the same frame would otherwise find it still open and not be
    // recorded.
    void Update() override {
        const PlayState state = GameManager().state;
        if (stopped_) Finish();
        if (state != last_) Transition(last_, state);
        last_ = state;
    }

    // Score and clock as they stood when the match was decided.
    const MatchSnapshot& decided() const { return decided_; }
    // The tally and the total score run on, so the round's part is what they gained since it
    // began: 1200 points at the start and 1500 now give 300. Does nothing when no bonus time was
    // seen.
    void FinishBonusRound() {
        BonusRound& bonus = report->bonusRound;
        if (!bonus.played) return;
        bonus.points = GameManager().totalScore - bonusStartTotal_;
        const BonusRoundTally& tally = BonusTally();
        bonus.ringsHit = tally.ringsHit - tallyAtStart_.ringsHit;
        bonus.goldRings = tally.goldRingsHit - tallyAtStart_.goldRingsHit;
        bonus.bonusReceivers = tally.receiversCaught - tallyAtStart_.receiversCaught;
    }

private:
    // The first event to arrive names the play: after OnTouchdown, a following OnCompletion
    // changes nothing. A name set between plays is wiped at the next snap.
    void Outcome(const char* name) {
        if (current_.outcome.empty()) current_.outcome = name;
    }

    // Whoever holds the ball is its parent in the scene, so a loose ball gives an empty name.
    std::string CarrierName() const {
        engine::GameObject* ball = engine::FindWithTag("Football");
        if (!ball || !ball->transform().parent()) return "";
        return PlayerName(ball->transform().parent()->gameObject());
    }

    void Transition(PlayState from, PlayState to) {
        // The state is looked at once per frame, so a quick play may already be past Snapped when
        // it is first seen. Leaving Start for one of these four states opens a play.
        const bool inPlay = to == PlayState::Snapped || to == PlayState::Thrown || to == PlayState::Caught ||
                            to == PlayState::Tackled;
        if (from == PlayState::Start && inPlay && !open_) {
            // Taken as the play leaves its set-up, after the play and its mirror were chosen.
            current_ = {};
            current_.before = Snapshot();
            snapTime_ = engine::Time::time;
            creditAtSnap_ = StatsNow();
            downSeen_ = false;
            open_ = true;
        }
        // Handled before the check for an open play, since the last play has been filed by then.
        // The guard on played keeps the first starting values if the state is entered again.
        if (to == PlayState::BonusTime && !report->bonusRound.played) {
            BonusRound& bonus = report->bonusRound;
            bonus.played = true;
            bonus.clock = GameManager().timeLeft;
            // The points added since the last play ended: 900 then and 1400 now make a win bonus
            // of 500.
            bonus.winBonus = GameManager().totalScore - decided_.totalScore;
            bonusStartTotal_ = GameManager().totalScore;
            tallyAtStart_ = BonusTally();
        }
        if (!open_) return;
        // Set on the first step out of Snapped and left alone after that, so it is the time from
        // the snap to the throw or to whatever else ended the pocket.
        if (from == PlayState::Snapped && current_.pocket < 0) current_.pocket = engine::Time::time - snapTime_;
        if (to == PlayState::Thrown) {
            current_.thrown = true;
            if (engine::GameObject* ball = engine::FindWithTag("Football")) {
                if (auto* rb = ball->GetComponent<engine::Rigidbody>()) {
                    const engine::Vector3 v = rb->velocity();
                    // The speed along the ground, against which the climb is measured. A velocity
                    // of (3, 5, 4) has a flat speed of 5, an angle of 45 degrees and a full speed
                    // of about 7.1. The factor turns radians into degrees.
                    const float flat = std::hypot(v.x, v.z);
                    current_.releaseSpeed = engine::math::Magnitude(v);
                    current_.releaseAngle = std::atan2(v.y, flat) * 57.29578f;
                }
            }
            current_.coach = ReviewThrow();
        }
        if (to == PlayState::Tackled && !downSeen_) {
            // The ball noted where the carrier went down this frame; its spot moves him later.
            if (engine::GameObject* ball = engine::FindWithTag("Football")) {
                if (const Football* football = ball->GetComponent<Football>()) current_.downAt = football->spot;
                downSeen_ = true;
            }
        }
        // Read as the throw ends, when the catcher may be known better than at the release. It is
        // -1 if there is none or he is no offensive player.
        if (from == PlayState::Thrown) current_.targeted = OffenseIndexOf(OffenseGlobals().catcher.get());
    }

    // Closes the play, works out its gain and adds it to the report. Both flags are cleared first,
    // so a second stop before the next snap adds nothing.
    void Finish() {
        stopped_ = false;
        if (!open_) return;
        open_ = false;
        // A score or a change of possession puts the ball on a fresh spot, so the gain is read from
        // what the play did: a touchdown gained the rest of the field, a turnover counts none.
        if (current_.flags.touchdown) {
            current_.yards = 100 - current_.before.yardLine;
        } else if (current_.flags.intercepted || current_.flags.turnover || current_.flags.safety) {
            current_.yards = 0;
        } else {
            current_.yards = current_.after.yardLine - current_.before.yardLine;
        }
        // A throw can end without a change of state having been seen, so the catcher is looked up
        // once more.
        if (current_.targeted < 0 && current_.thrown)
            current_.targeted = OffenseIndexOf(OffenseGlobals().catcher.get());
        report->plays.push_back(current_);
    }

    PlayState last_ = PlayState::Start;
    // Starts as the scoreboard at the recorder's creation, so it holds usable values before the
    // first play ends.
    MatchSnapshot decided_ = Snapshot();
    PlayReport current_;
    PlayCredit creditAtSnap_;
    float snapTime_ = 0;
    int bonusStartTotal_ = 0;
    BonusRoundTally tallyAtStart_;
    // Tells OnPlayStop that the tackle spot is already in downAt and should be kept.
    bool downSeen_ = false;
    // True from the snap until Finish. Play stops and field goals outside that span are ignored.
    bool open_ = false;
    // Set when the play has ended and waits for the next Update to file it.
    bool stopped_ = false;
};

namespace {

// Rounds up, as a running clock does: 59.2 seconds show as 1:00 and 0.1 as 0:01. A negative time
// shows as 0:00.
std::string ClockText(float seconds) {
    const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// JSON has no way to write infinity or NaN, so these become null. Other values get three decimals:
// 7 is written 7.000.
std::string Json(float value) { return std::isfinite(value) ? fmt::format("{:.3f}", value) : "null"; }

const char* Bool(bool value) { return value ? "true" : "false"; }

std::string SnapshotJson(const MatchSnapshot& s) {
    return fmt::format(
        "{{\"play\": {}, \"mirrored\": {}, \"yardLine\": {}, \"down\": {}, \"lineToGain\": {}, \"clock\": {}, "
        "\"score\": {}, \"opponentScore\": {}, \"totalScore\": {}, \"completionStreak\": {}}}",
        s.play, Bool(s.mirrored), Json(s.yardLine), s.down, Json(s.lineToGain), Json(s.clock), s.score,
        s.opponentScore, s.totalScore, s.streak);
}

}  // namespace

// Empty until a loader is activating its scene. The match loops use a name here as the sign that
// the match is over.
std::string RequestedScene() {
    const SceneLoaderGlobals& loader = SceneLoaderStatics();
    return loader.activating ? loader.sceneName : std::string();
}

// Puts a backslash before quotes and backslashes, so a name holding them cannot end the JSON
// string early.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::unique_ptr<engine::Clock> SimClock() {
    // Without a display there is no refresh rate to keep: a frame per physics step leaves out the
    // frames in which only the per-frame logic would run again.
    return std::make_unique<engine::HeadlessClock>(static_cast<double>(engine::Time::fixedDeltaTime));
}

// The recorder belongs to an object in the current scene, so call this after the match's scene has
// loaded and stop using the reference once that scene goes.
PlayRecorder& RecordMatch(MatchReport& report) {
    auto& recorder = engine::GameObject::Create("Play Recorder")->AddComponent<PlayRecorder>();
    recorder.report = &report;
    return recorder;
}

// Needs a live recorder, and the round the match was played in, because the conference may have
// moved on since. An empty next scene marks a match that was cut short.
void CloseMatchReport(MatchReport& report, PlayRecorder& recorder, const std::string& nextScene, int roundPlayed) {
    const auto& gm = GameManager();
    report.nextScene = nextScene;
    // A lost match's way to the ceremony clears the score: it is read as the match was decided.
    const bool decided = !report.plays.empty() && !nextScene.empty();
    // The recorder's score dates from the last play's end. Without a play or a next scene, the
    // live scoreboard is read instead.
    report.score = decided ? recorder.decided().score : gm.score();
    report.opponentScore = decided ? recorder.decided().opponentScore : gm.opponentScore;
    report.totalScore = gm.totalScore;
    recorder.FinishBonusRound();
    if (nextScene.empty()) {
        report.result = "unfinished";
    } else {
        // Either sign is enough for a win: the load screen comes next, or the conference has
        // passed the round played, as from 6 to 7.
        report.result = nextScene == "LoadScreen" || Conference().round > roundPlayed ? "win" : "loss";
    }
    // The match's own passing, from what its plays were credited with: a season's series runs on.
    PassingLine& passing = report.passing;
    // Cleared first, so closing the same report twice does not double the sums.
    passing = {};
    for (const PlayReport& play : report.plays) {
        passing.attempts += play.credited.attempts;
        passing.completions += play.credited.completions;
        passing.yards += play.credited.yards;
        passing.touchdowns += play.credited.touchdowns;
        passing.interceptions += play.credited.interceptions;
    }
    // Worked out from the sums, because a rating cannot be added up from those of single plays.
    passing.rating =
        PasserRating(passing.attempts, passing.completions, passing.yards, passing.touchdowns, passing.interceptions);
}

// The form for the bot: it plays through the runtime's scripted hands, and no further stop
// condition is given.
MatchReport PlayMatch(const SimMatchOptions& options, engine::HeadlessRuntime& runtime) {
    return PlayMatch(options, runtime.engine(), &runtime.xr());
}

// Without botHands no bot is made and the input must come from elsewhere, as in a replay. An empty
// `more` adds no condition; otherwise it is asked before each frame and false ends the match.
MatchReport PlayMatch(const SimMatchOptions& options, engine::Engine& engine, engine::xr::ScriptedXr* botHands,
                      const std::function<bool()>& more) {
    MatchReport report;
    report.options = options;
    const auto wallStart = std::chrono::steady_clock::now();

    engine::Random::InitState(options.seed);
    Playbook().Load();
    if (!engine.scenes().Has("Title")) content::RegisterScenes(engine.scenes());

    auto& gm = GameManager();
    if (options.team >= 0) gm.saveGame.team = options.team;
    if (options.league >= 0) gm.saveGame.leagueType = options.league;
    // Round, team and league are set before NewGame and before the names and the stadium are read,
    // since those are looked up from them.
    Conference().round = options.round;
    gm.totalScore = 0;
    gm.NewGame();
    report.team = Conference().userTeam().name;
    report.opponent = Conference().opponent().name;
    const std::string scene = Conference().matchScene();

    if (!LoadFirstScene(scene)) {
        // The report then holds the options and both names, but no plays or times.
        report.result = "unfinished";
        return report;
    }
    PlayRecorder& recorder = RecordMatch(report);

    {
        // The bot lives in this block alone, so its throws are copied out before the block ends.
        std::optional<BotQuarterback> bot;
        if (botHands) bot.emplace(*botHands, options.seed, options.skill);
        const float start = engine::Time::time;
        // Checked before each frame, so the match stops with the frame in which the next scene was
        // requested. The time limit counts simulated seconds.
        while (RequestedScene().empty() && engine::Time::time - start < options.timeLimit && !engine.quitRequested &&
               (!more || more())) {
            engine.RunFrames(1);
        }
        if (bot) report.throws = bot->throws();
        report.simulatedSeconds = engine::Time::time - start;
    }
    // If the loop stopped for another reason, the scene is empty and the result becomes
    // "unfinished".
    CloseMatchReport(report, recorder, RequestedScene(), options.round);
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

// The throw coach's line under a pass: how it left the hand, where it came down against the
// receiver it was meant for, and what would have completed it.
std::string CoachText(const PlayReport& play) {
    if (!play.thrown) return "";
    ThrowReview review = play.coach;
    // The review was made at the release, before the result was known, so completion is filled in
    // on a copy here. An interceptor's name begins with "defense", and a catch ruled incomplete
    // does not count.
    review.completed = play.caughtBy.rfind("offense", 0) == 0 && play.outcome != "OnIncomplete";
    return "       coach: " + CoachLine(review) + "\n";
}

std::string PlayByPlay(const MatchReport& report) {
    std::string out = fmt::format("{} vs {}, round {}, seed {}, {} bot\n", report.team, report.opponent,
                                  report.options.round, report.options.seed, BotSkillName(report.options.skill));
    for (const PlayReport& play : report.plays) {
        const MatchSnapshot& b = play.before;
        // By his jersey number, as the coach's line names him; by his place when he has none.
        const std::string receiver = play.coach.target >= 0 ? fmt::format("#{}", play.coach.target)
                                     : play.targeted >= 0   ? fmt::format("offense {}", play.targeted)
                                                            : "nobody";
        std::string action = play.thrown
                                 ? fmt::format("pass to {} at {:.1f} yd/s, {:.0f}°", receiver,
                                               play.releaseSpeed, play.releaseAngle)
                                 : "no pass";
        if (!play.caughtBy.empty()) action += ", caught by " + play.caughtBy;
        // The clock and the down come from the snap, the score from the play's end. An "m" marks a
        // mirrored play, the gain carries its sign, as in +7.0, and a dash stands for a play
        // without an outcome.
        out += fmt::format("{:>5}  {:<10} at {:>5.1f}  play {}{}  {}  -> {} {:+.1f} yd  {}-{}\n", ClockText(b.clock),
                           ScorePanel::DownAndDistanceText(b.down, b.lineToGain, b.yardLine), b.yardLine, b.play,
                           b.mirrored ? "m" : " ", action, play.outcome.empty() ? "-" : play.outcome, play.yards,
                           play.after.score, play.after.opponentScore);
        out += CoachText(play);
    }
    const PassingLine& p = report.passing;
    out += fmt::format("Final: {} {} - {} {} ({}), total score {}\n", report.team, report.score, report.opponent,
                       report.opponentScore, report.result, report.totalScore);
    out += fmt::format("Passing: {}/{} for {:.1f} yards, {} TD, {} INT, rating {:.1f}\n", p.completions, p.attempts,
                       p.yards, p.touchdowns, p.interceptions, p.rating);
    return out;
}

// Builds the object by hand in one string; doubled braces in the formats come out as single ones.
// Floats go through Json and names through Quoted, which keeps the result parseable.
std::string MatchJson(const MatchReport& report) {
    std::string out =
        fmt::format("{{\"team\": {}, \"opponent\": {}, \"round\": {}, \"seed\": {}, \"bot\": {}, \"plays\": [",
                    Quoted(report.team), Quoted(report.opponent), report.options.round, report.options.seed,
                    Quoted(BotSkillName(report.options.skill)));
    for (std::size_t i = 0; i < report.plays.size(); ++i) {
        const PlayReport& p = report.plays[i];
        const PlayFlags& f = p.flags;
        const PlayCredit& c = p.credited;
        // Leaves the play's object open after the last comma; the next format adds flags and
        // credits and closes it. The comma between plays is written before each one but the first.
        out += fmt::format(
            "{}\n  {{\"before\": {}, \"after\": {}, \"outcome\": {}, \"yards\": {}, \"thrown\": {}, \"targeted\": {}, "
            "\"caughtBy\": {}, \"releaseSpeed\": {}, \"releaseAngle\": {}, \"snapClock\": {}, \"spotClock\": {}, "
            "\"clockPenalty\": {}, \"duration\": {}, \"pocket\": {}, \"spot\": {{\"yards\": {}, \"lateral\": {}, \"downs\": {}}}, "
            "\"ended\": {}, \"downAt\": {{\"x\": {}, \"z\": {}}}, ",
            i ? "," : "", SnapshotJson(p.before), SnapshotJson(p.after), p.outcome.empty() ? "null" : Quoted(p.outcome),
            Json(p.yards), Bool(p.thrown), p.targeted, p.caughtBy.empty() ? "null" : Quoted(p.caughtBy),
            Json(p.releaseSpeed), Json(p.releaseAngle), Json(p.before.clock), Json(p.spotClock), Json(p.clockPenalty),
            Json(p.duration), Json(p.pocket), Json(p.spotYards), Json(p.spotLateral), p.spotDowns, Quoted(p.ended), Json(p.downAt.x),
            Json(p.downAt.z));
        out += fmt::format(
            "\"flags\": {{\"sacked\": {}, \"incomplete\": {}, \"intercepted\": {}, \"deflected\": {}, "
            "\"outOfBounds\": {}, \"touchdown\": {}, \"safety\": {}, \"turnover\": {}}}, "
            "\"credited\": {{\"attempts\": {}, \"completions\": {}, \"yards\": {}, \"touchdowns\": {}, "
            "\"interceptions\": {}, \"rushYards\": {}}}}}",
            Bool(f.sacked), Bool(f.incomplete), Bool(f.intercepted), Bool(f.deflected), Bool(f.outOfBounds),
            Bool(f.touchdown), Bool(f.safety), Bool(f.turnover), c.attempts, c.completions, Json(c.yards), c.touchdowns,
            c.interceptions, Json(c.rushYards));
    }
    const PassingLine& pass = report.passing;
    const BonusRound& bonus = report.bonusRound;
    // Closes the list of plays and ends on the bonusRound key, whose value follows.
    out += fmt::format(
        "\n], \"result\": {{\"outcome\": {}, \"score\": {}, \"opponentScore\": {}, \"totalScore\": {}, "
        "\"nextScene\": {}, \"simulatedSeconds\": {}}}, \"passing\": {{\"attempts\": {}, \"completions\": {}, "
        "\"yards\": {}, \"touchdowns\": {}, \"interceptions\": {}, \"rating\": {}}}, \"bonusRound\": ",
        Quoted(report.result), report.score, report.opponentScore, report.totalScore, Quoted(report.nextScene),
        Json(report.simulatedSeconds), pass.attempts, pass.completions, Json(pass.yards), pass.touchdowns,
        pass.interceptions, Json(pass.rating));
    // Both branches also write the brace that closes the whole object, and a line break that
    // SeasonJson cuts off. A match without bonus time gets null.
    out += bonus.played ? fmt::format("{{\"winBonus\": {}, \"clock\": {}, \"points\": {}, \"ringsHit\": {}, "
                                      "\"goldRings\": {}, \"bonusReceivers\": {}}}}}\n",
                                      bonus.winBonus, Json(bonus.clock), bonus.points, bonus.ringsHit,
                                      bonus.goldRings, bonus.bonusReceivers)
                        : std::string("null}\n");
    return out;
}

}  // namespace app
