/*
 * Plays a single exhibition game or the series from the button press to the closing scene, then
 * renders the outcome as text or JSON. PlayExhibition loads the locker room, lets the button hand
 * start the run and handles one field per pass of its main loop. During a game the play recorder
 * fills the match report, while GameWatcher compares the match state with that of the frame before
 * and adds punts, delays, kicks and drives. The event list refers to plays, delays and drives by
 * index, so entries in those lists must not be reordered or removed.
 */
#include "app/sim/exhibition_sim.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/sim/locker_room_hand.h"
#include "app/sim/bot_quarterback.h"
#include "app/sim/sim_session.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/xr/xr_device.h"
#include "game/ai/opponent_offense.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/exhibition_mode.h"
#include "game/modes/conference.h"
#include "game/plays/playbook.h"

namespace app {
namespace {

using engine::Vector3;
using engine::xr::Side;

constexpr const char* LOCKER_ROOM = "LockerRoom";
// Past either end of the switch's track, so the knob ends at that end.
constexpr float SLIDE_BEYOND = 0.04f;

// A prefix test: searching backwards from position 0 can match at the very start and nowhere else,
// so "Field2" would count as a field and "LockerRoom" does not.
bool OnField(const engine::SceneManager& scenes) { return scenes.activeSceneName().rfind("Field", 0) == 0; }

engine::GameObject* FindActive(const char* name) { return engine::Find(name); }

// The bot's hand in the locker room: once the room has faded in, it slides the switch to a single
// game or the series when it shows the other, then presses the exhibition button, all through the
// VR runtime.
class ExhibitionButtonPress final : public LockerRoomHand {
public:
    ExhibitionButtonPress(engine::xr::ScriptedXr& xr, bool series) : LockerRoomHand(xr), series_(series) {}

private:
    // The base class runs this ahead of Move in the same frame, so Move may dereference both
    // pointers. Looking the objects up afresh each frame also keeps pointers from a previous scene
    // from being used.
    bool Locate() override {
        button_ = FindActive("Exhibition Mode Button");
        knob_ = FindActive("Exhibition Switch Knob");
        return button_ && knob_;
    }
    void Move(const engine::Transform& space, engine::xr::ControllerState& right) override {
        // The sliding_ test keeps a slide going once the save game already shows the wanted mode.
        // Without it the hand would turn to the button in the middle of the drag, before the
        // release step had run.
        if (GameManager().saveGame.playingZEBS != series_ || sliding_) {
            Slide(space, *knob_);
            return;
        }
        // The button's world position is converted to tracking space, the space the controller
        // position is given in. The reach starts at from_, which is the rest position, or the spot
        // where the knob was let go if a slide came first.
        ReachAndPress(right, from_, space.InverseTransformPoint(button_->transform().position()), seconds_);
    }

    // Takes hold of the knob, draws it to the wanted end of its track and lets go.
    void Slide(const engine::Transform& space, const engine::GameObject& knob) {
        auto& right = xr_.input(Side::Right);
        const engine::Transform* track = knob.transform().parent();
        // The end point is computed in the parent's space, so without a parent there is nothing to
        // slide along and the hand stays as it is.
        if (!track) return;
        sliding_ = true;
        const Vector3 grip = space.InverseTransformPoint(knob.transform().position());
        const Vector3 local = knob.transform().localPosition();
        // The target lies 0.04 past the end position in the direction of travel: added for the
        // series end, subtracted for the single-game end. The knob's own y and z are kept, so the
        // drag runs along the track's x axis.
        const float endX = series_ ? ExhibitionModeSlider::SERIES_POSITION + SLIDE_BEYOND
                                   : ExhibitionModeSlider::SINGLE_POSITION - SLIDE_BEYOND;
        const Vector3 end = space.InverseTransformPoint(track->TransformPoint({endX, local.y, local.z}));
        // Three phases on the base class's clock: up to 0.5 s the open hand reaches for the knob,
        // from 0.5 s to 1 s it drags with the trigger held, and after that it lets go. At 0.75 s
        // the hand is halfway along the drag.
        if (seconds_ < REACH_SECONDS) {
            right.position = engine::math::Lerp(HAND_REST, grip, seconds_ / REACH_SECONDS);
            right.indexTrigger = 0;
            // Refreshed through the whole reach, then left alone, so the drag starts from the
            // knob's last position before the grab. Using grip during the drag instead would chase
            // the knob as it moves.
            start_ = grip;
        } else if (seconds_ < 2 * REACH_SECONDS) {
            right.indexTrigger = 1;
            right.position = engine::math::Lerp(start_, end, (seconds_ - REACH_SECONDS) / REACH_SECONDS);
        } else {
            right.indexTrigger = 0;
            sliding_ = false;
            // The hand is still where the drag left it, and the press reaches out from there.
            // Setting the count back to zero gives that reach its full half second; if the switch
            // still shows the wrong mode, the next frame begins a new slide instead.
            from_ = right.position;
            seconds_ = 0;
        }
    }

    // The wanted switch setting: true for the series, false for a single game.
    bool series_;
    bool sliding_ = false;
    Vector3 from_ = HAND_REST;
    Vector3 start_ = HAND_REST;
    // Not owned; both are looked up again by Locate and may be null between scenes.
    engine::GameObject* button_ = nullptr;
    engine::GameObject* knob_ = nullptr;
};

// What the match record does not see: punts, delays of game, field-goal tries and the opponent's
// drives, watched from the match state frame by frame.
class GameWatcher {
public:
    // The game report must outlive the watcher, which keeps a reference to it and writes into it
    // as the game goes on.
    explicit GameWatcher(ExhibitionGameReport& game) : game_(game) {
        Events().OnFieldGoal.Add(this, "Good", [this] { fieldGoalGood_ = true; });
        // Each handler stores its event's name, so lastOutcome_ ends up holding the latest one
        // raised since the snap. The name is captured by value because the local string is gone by
        // the time the handler runs.
        for (std::size_t i = 2; i < Events().All().size(); ++i) {
            const std::string name(EventsRecord::Names()[i]);
            Events().All()[i]->Add(this, name, [this, name] { lastOutcome_ = name; });
        }
    }
    // Handlers are removed under the same owner and names they were added with, over the same
    // index range. The two loops must stay in step, or a handler would be left holding a pointer
    // to a destroyed watcher.
    ~GameWatcher() {
        Events().OnFieldGoal.Remove(this, "Good");
        for (std::size_t i = 2; i < Events().All().size(); ++i) Events().All()[i]->Remove(this, EventsRecord::Names()[i]);
    }
    // The event handlers capture this object's address, so a copy would not be registered, yet its
    // destructor would still try to remove handlers.
    GameWatcher(const GameWatcher&) = delete;
    GameWatcher& operator=(const GameWatcher&) = delete;

    void Frame() {
        const GameManagerRecord& gm = GameManager();
        const PlayState state = gm.state;
        // The transition is handled before the fields below are refreshed, so inside Transition
        // yardLine_, clock_ and fieldGoalTry_ still describe the previous frame, as things stood
        // before the state changed. Moving this call to the end would lose those values.
        if (state != last_) Transition(last_, state);
        last_ = state;
        // Once the game is over the next one is set up on this field: the result stands as it was.
        if (state == PlayState::GameOver) over_ = true;
        // The flag is set just above, so the frame that reaches GameOver no longer updates the
        // scores; they stay as read in the frame before it.
        if (!over_) {
            score_ = gm.score();
            opponentScore_ = gm.opponentScore;
        }
        yardLine_ = FieldPosition().z;
        down_ = YardSticks().down;
        clock_ = gm.timeLeft;
        fieldGoalTry_ = gm.fieldGoalTry;
    }
    int score() const { return score_; }
    int opponentScore() const { return opponentScore_; }

private:
    void Transition(PlayState from, PlayState to) {
        const GameManagerRecord& gm = GameManager();
        if (from == PlayState::Start && to == PlayState::Snapped) {
            // The index is the slot this play will take in match.plays once it is recorded: with
            // three plays recorded, the next snap gets index 3. The entry may not exist yet, so
            // readers have to check the bound.
            GameEvent play{"play", game_.match.plays.size()};
            play.fieldGoalTry = fieldGoalTry_;
            play.clock = clock_;
            if (play.fieldGoalTry) ++game_.fieldGoalsTried;
            game_.events.push_back(play);
            // Both are cleared at the snap so that the cause of a following drive comes from this
            // play and not from an earlier one.
            fieldGoalGood_ = false;
            lastOutcome_.clear();
        }
        if (from == PlayState::Start && to == PlayState::End) {
            // Nothing was snapped: the play clock ran out.
            delayPending_ = true;
            // The yard line and clock are those from before the violation. The yard line and down
            // after it are filled in when the state next returns to Start.
            game_.delays.push_back({yardLine_, 0, 0, clock_});
            game_.events.push_back({"delay", game_.delays.size() - 1});
            game_.events.back().clock = clock_;
        }
        // The flag marks that the newest delay still lacks its second half, which keeps ordinary
        // returns to Start from overwriting a finished entry.
        if (delayPending_ && to == PlayState::Start) {
            delayPending_ = false;
            game_.delays.back().yardLineAfter = FieldPosition().z;
            game_.delays.back().downAfter = YardSticks().down;
        }
        if (to == PlayState::OpponentDrive) {
            DriveReport drive;
            drive.clockBefore = gm.timeLeft;
            drive.start = OpponentOffenseStatics().startingFieldPosition;
            // A drive that begins straight from Start had no snap before it, which is how a punt
            // is told from a play that gave the ball away.
            if (from == PlayState::Start) {
                drive.cause = "punt";
                ++game_.punts;
                GameEvent punt{"punt"};
                punt.clock = clock_;
                punt.yardLine = yardLine_;
                game_.events.push_back(punt);
            } else if (fieldGoalGood_) {
                drive.cause = "field goal";
            } else {
                drive.cause = CauseOf(lastOutcome_);
            }
            if (fieldGoalGood_) {
                ++game_.fieldGoalsMade;
                // The kick is the play snapped last, so the search runs from the back and stops at
                // the first play it meets.
                for (auto it = game_.events.rbegin(); it != game_.events.rend(); ++it) {
                    if (it->kind == "play") {
                        it->fieldGoalGood = true;
                        break;
                    }
                }
            }
            // The opponent's score as the drive opens; the points are the difference when it
            // closes. With 7 before and 10 after, the drive is credited with 3.
            driveOpponentScore_ = gm.opponentScore;
            game_.drives.push_back(drive);
            game_.events.push_back({"drive", game_.drives.size() - 1});
            game_.events.back().clock = drive.clockBefore;
            driveOpen_ = true;
        }
        // The state has just left OpponentDrive, so the clock, score and field position now show
        // how the possession ended. The drive being closed is the last one in the list, since one
        // is closed before another can open.
        if (driveOpen_ && from == PlayState::OpponentDrive) {
            driveOpen_ = false;
            DriveReport& drive = game_.drives.back();
            drive.points = gm.opponentScore - driveOpponentScore_;
            drive.clockAfter = gm.timeLeft;
            drive.playerYardLine = FieldPosition().z;
            // Without an instance the result stays empty and the start keeps the value taken when
            // the drive opened.
            if (const OpponentOffense* offense = OpponentOffenseStatics()._instance.get()) {
                drive.result = offense->lastDrive.result;
                drive.start = offense->lastDrive.start;
            }
        }
        if (to == PlayState::End && fieldGoalGood_ && game_.fieldGoalsMade == 0 && !driveOpen_) {
            // A good kick as time ran out: no drive follows.
            ++game_.fieldGoalsMade;
        }
    }

    // Used when the drive followed neither a punt nor a good kick. No outcome event since the snap
    // is read as a missed field goal, and a name not listed here is passed on unchanged, so a new
    // event shows up under its own name.
    static std::string CauseOf(const std::string& outcome) {
        if (outcome == "OnTouchdown") return "touchdown";
        if (outcome == "OnSafety") return "safety";
        if (outcome == "OnInterception") return "interception";
        if (outcome == "OnTurnover") return "turnover on downs";
        return outcome.empty() ? "missed field goal" : outcome;
    }

    ExhibitionGameReport& game_;
    // Starting from Start lets a snap in the first watched frame still count as a play.
    PlayState last_ = PlayState::Start;
    std::string lastOutcome_;
    bool fieldGoalGood_ = false;
    bool fieldGoalTry_ = false;
    bool driveOpen_ = false;
    bool delayPending_ = false;
    bool over_ = false;
    int driveOpponentScore_ = 0;
    int score_ = 0;
    int opponentScore_ = 0;
    float yardLine_ = 20;
    int down_ = 1;
    float clock_ = 0;
};

// Rounds up to whole seconds and treats negative time as zero: 125.4 becomes 126 and prints as
// 2:06, while 59.2 prints as 1:00.
std::string ClockText(float seconds) {
    const int whole = static_cast<int>(std::ceil(std::max(0.0f, seconds)));
    return fmt::format("{}:{:02}", whole / 60, whole % 60);
}

// JSON has no notation for infinity or NaN, so such values are written as null to keep the output
// parseable.
std::string Number(float value) { return std::isfinite(value) ? fmt::format("{:.3f}", value) : "null"; }

}  // namespace

ExhibitionReport PlayExhibition(const SimExhibitionOptions& options, engine::HeadlessRuntime& runtime) {
    ExhibitionReport report;
    report.options = options;
    const auto wallStart = std::chrono::steady_clock::now();
    // Seeded before the scenes load, so random draws made while they load follow from the seed as
    // well.
    engine::Random::InitState(options.seed);
    Playbook().Load();
    engine::Engine& engine = runtime.engine();
    engine::SceneManager& scenes = engine.scenes();
    // The runtime may already hold the scenes from an earlier run, so they are registered only if
    // the title scene is missing.
    if (!scenes.Has("Title")) content::RegisterScenes(scenes);
    GameManagerRecord& gm = GameManager();
    // Written before the locker room loads, so the scene starts with the chosen length and
    // difficulty in the save game.
    gm.saveGame.exhibitionModeLength = options.length;
    gm.saveGame.exhibitionModeDifficulty = options.difficulty;
    if (!scenes.LoadScene(LOCKER_ROOM)) return report;

    const float gameLength = options.series ? ExhibitionMode::SERIES_GAME_LENGTH : options.length;
    // The default allows three times the game clock plus 600 s per game, as simulated time runs on
    // while the clock stands still. A single 1200 s game gets 4200 s, and the series gets that
    // amount for each of its games.
    const float limit = options.timeLimit > 0
                            ? options.timeLimit
                            : (3 * gameLength + 600) * static_cast<float>(options.series ? ExhibitionMode::SERIES_GAMES : 1);
    const float start = engine::Time::time;
    // Checked before each frame in the loops below, so one limit covers the whole run, including
    // the locker room and the loading screens. Time counts from start because the engine's clock
    // need not begin at zero here.
    const auto more = [&] { return engine::Time::time - start < limit && !engine.quitRequested; };
    {
        // The inner block ends the hand's life before a game begins: its destructor clears the XR
        // script, which must not happen while the quarterback is using the controllers. If the
        // hand finds no button or knob, the loop stops and the report comes back with no games.
        ExhibitionButtonPress press(runtime.xr(), options.series);
        while (more() && !OnField(scenes)) {
            engine.RunFrames(1);
            // The button's press leads through a loading screen, where there is nothing to press.
            if (!press.found() && scenes.activeSceneName() == LOCKER_ROOM) break;
        }
    }
    // One pass per game. The award state is tested too because the ceremony also takes place on a
    // field, and it must not be recorded as another game.
    while (more() && OnField(scenes) && gm.state != PlayState::Award) {
        // The reference is valid for this pass alone: adding the next game may move the vector's
        // elements. The watcher, which holds the same reference, is gone by then.
        ExhibitionGameReport& game = report.games.emplace_back();
        game.field = scenes.activeSceneName();
        game.round = Conference().round;
        game.match.options.round = game.round;
        game.match.options.seed = options.seed;
        game.match.options.skill = options.skill;
        game.match.team = Conference().userTeam().name;
        game.match.opponent = Conference().opponent().name;
        PlayRecorder& recorder = RecordMatch(game.match);
        GameWatcher watcher(game);
        const float gameStart = engine::Time::time;
        {
            // Each game gets its own bot seed, counted up from the option: with seed 5 the games
            // of a series use 5, 6, 7 and so on.
            BotQuarterback bot(runtime.xr(), options.seed + static_cast<std::uint32_t>(report.games.size()) - 1,
                               options.skill);
            // Used twice: first until the field asks for another scene, then, after the match
            // record is closed, until that scene has replaced the field. It also stops when the
            // time limit or a quit request is reached.
            const auto playOn = [&](bool untilRequest) {
                while (more() && scenes.activeSceneName() == game.field && !(untilRequest && !RequestedScene().empty())) {
                    engine.RunFrames(1);
                    watcher.Frame();
                }
            };
            playOn(true);
            game.match.throws = bot.throws();
            // The recorder belongs to the field: the record is closed while the field still stands.
            CloseMatchReport(game.match, recorder, RequestedScene(), game.round);
            playOn(false);
        }
        game.match.simulatedSeconds = engine::Time::time - gameStart;
        game.match.score = watcher.score();
        game.match.opponentScore = watcher.opponentScore();
        // Still being on the same field means that the limit or a quit ended the second run, so no
        // winner is named and no further game is tried.
        if (scenes.activeSceneName() == game.field) {
            game.result = "unfinished";
            break;
        }
        game.result = game.match.score > game.match.opponentScore   ? "win"
                      : game.match.score == game.match.opponentScore ? "tie"
                                                                      : "loss";
        game.match.result = game.result;
        // A series game won leads through the loading screen to the next field.
        while (more() && !OnField(scenes) && scenes.activeSceneName() != LOCKER_ROOM) engine.RunFrames(1);
    }
    // Reaching neither branch leaves endScene empty, which both reports show as a run that did not
    // finish. The locker room counts as an end only after a completed game, since the run also
    // starts there.
    if (OnField(scenes) && gm.state == PlayState::Award) {
        report.award = true;
        report.endScene = scenes.activeSceneName();
    } else if (scenes.activeSceneName() == LOCKER_ROOM && !report.games.empty() &&
               report.games.back().result != "unfinished") {
        report.endScene = LOCKER_ROOM;
    }
    report.simulatedSeconds = engine::Time::time - start;
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

std::string ExhibitionText(const ExhibitionReport& report) {
    const SimExhibitionOptions& o = report.options;
    std::string out = o.series ? fmt::format("Twenty-minute series, seed {}, {} bot\n", o.seed, BotSkillName(o.skill))
                               : fmt::format("Exhibition game, {:.0f} s, difficulty {}, seed {}, {} bot\n", o.length,
                                             o.difficulty, o.seed, BotSkillName(o.skill));
    for (const ExhibitionGameReport& game : report.games) {
        out += fmt::format("{} vs {}, round {}, {}\n", game.match.team, game.match.opponent, game.round, game.field);
        for (const GameEvent& event : game.events) {
            // A snap whose play was never recorded, for example when the run stopped in the middle
            // of it, has no entry behind its index and is left out.
            if (event.kind == "play" && event.index < game.match.plays.size()) {
                const PlayReport& play = game.match.plays[event.index];
                const MatchSnapshot& b = play.before;
                const std::string what = event.fieldGoalTry ? (event.fieldGoalGood ? "FIELD GOAL TRY: good" : "FIELD GOAL TRY: no good")
                                         : play.thrown ? fmt::format("pass to {}", play.targeted >= 0 ? fmt::format("#{}", play.targeted) : "nobody")
                                                       : "no pass";
                // The distance is the line to gain minus the ball's yard line, held at zero or
                // above: with the line at 30 and the ball at 23.4 it prints 7. Situation and clock
                // are from before the play, the score from after it.
                out += fmt::format("{:>6}  {} & {:.0f} at {:>5.1f}  {}  -> {} {:+.1f} yd  {}-{}\n", ClockText(b.clock), b.down,
                                   std::max(0.0f, b.lineToGain - b.yardLine), b.yardLine, what,
                                   play.outcome.empty() ? "-" : play.outcome, play.yards, play.after.score,
                                   play.after.opponentScore);
            } else if (event.kind == "punt") {
                out += fmt::format("{:>6}  PUNT from the {:.1f}\n", ClockText(event.clock), event.yardLine);
            } else if (event.kind == "delay") {
                const DelayReport& d = game.delays[event.index];
                out += fmt::format("{:>6}  DELAY OF GAME: {:.1f} -> {:.1f}, down {}\n", ClockText(d.clock), d.yardLineBefore,
                                   d.yardLineAfter, d.downAfter);
            } else if (event.kind == "drive") {
                const DriveReport& d = game.drives[event.index];
                // A drive with no result, such as one cut off when the run stopped, is printed as
                // unfinished.
                out += fmt::format("{:>6}  OPPONENT DRIVE ({}) from their {:.1f}: {} (+{}), {:.0f} s used, your ball at the {:.1f}\n",
                                   ClockText(d.clockBefore), d.cause, d.start, d.result.empty() ? "unfinished" : d.result,
                                   d.points, d.clockBefore - d.clockAfter, d.playerYardLine);
            }
        }
        out += fmt::format("Final: {} {} - {} {} ({}); field goals {}/{}, punts {}, delays {}\n", game.match.team,
                           game.match.score, game.match.opponent, game.match.opponentScore, game.result,
                           game.fieldGoalsMade, game.fieldGoalsTried, game.punts, game.delays.size());
    }
    out += fmt::format("Result: {}\n", report.award                ? "series won, award ceremony at " + report.endScene
                                       : report.endScene.empty() ? std::string("unfinished")
                                                                  : "back to " + report.endScene);
    return out;
}

std::string ExhibitionJson(const ExhibitionReport& report) {
    const SimExhibitionOptions& o = report.options;
    // Doubled braces are how the format library writes a literal brace. A series reports 1200 as
    // its length whatever the option holds, because the option applies to single games.
    std::string out = fmt::format("{{\"mode\": {}, \"length\": {}, \"difficulty\": {}, \"seed\": {}, \"bot\": {}, \"games\": [",
                                  Quoted(o.series ? "series" : "exhibition"), Number(o.series ? 1200 : o.length),
                                  o.difficulty, o.seed, Quoted(BotSkillName(o.skill)));
    for (std::size_t g = 0; g < report.games.size(); ++g) {
        const ExhibitionGameReport& game = report.games[g];
        // The match is a complete JSON object, so its trailing newline and closing brace are
        // stripped to let the exhibition's own members follow; the format string below closes it
        // again. The loop removes each trailing brace it meets, so the match's last member must
        // not itself be an object.
        std::string match = MatchJson(game.match);
        while (!match.empty() && (match.back() == '\n' || match.back() == '}')) match.pop_back();
        std::string drives, delays, events;
        for (const DriveReport& d : game.drives) {
            // The string being empty marks the first entry, which gets no comma in front; the
            // delays and events below are joined in the same way.
            drives += fmt::format("{}{{\"cause\": {}, \"start\": {}, \"result\": {}, \"points\": {}, \"clockBefore\": {}, "
                                  "\"clockAfter\": {}, \"clockUsed\": {}, \"playerYardLine\": {}}}",
                                  drives.empty() ? "" : ", ", Quoted(d.cause), Number(d.start), Quoted(d.result), d.points,
                                  Number(d.clockBefore), Number(d.clockAfter), Number(d.clockBefore - d.clockAfter),
                                  Number(d.playerYardLine));
        }
        for (const DelayReport& d : game.delays) {
            delays += fmt::format("{}{{\"clock\": {}, \"yardLineBefore\": {}, \"yardLineAfter\": {}, \"downAfter\": {}}}",
                                  delays.empty() ? "" : ", ", Number(d.clock), Number(d.yardLineBefore),
                                  Number(d.yardLineAfter), d.downAfter);
        }
        for (const GameEvent& e : game.events) {
            events += fmt::format("{}{{\"kind\": {}, \"index\": {}, \"clock\": {}, \"fieldGoalTry\": {}, \"fieldGoalGood\": {}}}",
                                  events.empty() ? "" : ", ", Quoted(e.kind), e.index, Number(e.clock),
                                  e.fieldGoalTry ? "true" : "false", e.fieldGoalGood ? "true" : "false");
        }
        out += fmt::format("{}\n {}, \"field\": {}, \"gameResult\": {}, \"fieldGoalsTried\": {}, \"fieldGoalsMade\": {}, "
                           "\"punts\": {}, \"drives\": [{}], \"delays\": [{}], \"events\": [{}]}}",
                           g ? "," : "", match, Quoted(game.field), Quoted(game.result), game.fieldGoalsTried,
                           game.fieldGoalsMade, game.punts, drives, delays, events);
    }
    // An unfinished run writes null without quotes, so a reader can tell it from a scene name.
    out += fmt::format("], \"award\": {}, \"endScene\": {}, \"simulatedSeconds\": {}}}\n", report.award ? "true" : "false",
                       report.endScene.empty() ? "null" : Quoted(report.endScene), Number(report.simulatedSeconds));
    return out;
}

}  // namespace app
