/*
 * Plays one drill from the locker room to its end without a headset and turns what happened into
 * text or JSON. Three scripted players take turns at the same VR inputs: a hand that presses the
 * drill's button, the bot that plays the field, and, for the play test alone, a hand that takes
 * the helmet off. Each lives in its own scope, so one is gone before the next starts. The active
 * scene's name carries the control flow: a change of scene tells that a stage is over. One time
 * limit covers the whole run.
 */
#include "app/sim/drill_sim.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/sim/locker_room_hand.h"
#include "app/sim/bot_quarterback.h"
#include "app/sim/sim_session.h"
#include "app/sim/sim.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/xr/xr_device.h"
#include "game/bonus/bonus_rings.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/drill_buttons.h"
#include "game/plays/playbook.h"

namespace app {
namespace {

using engine::Vector3;
using engine::xr::Side;

constexpr const char* LOCKER_ROOM = "LockerRoom";

// Compares only the start of the scene's name, so a field whose scene carries a suffix after the
// drill's own scene name counts too.
bool OnDrillField(const engine::SceneManager& scenes, Drill drill) {
    return scenes.activeSceneName().rfind(DrillSetupOf(drill).scene, 0) == 0;
}

// The bot's hand in the locker room: once the room has faded in, it reaches for the drill's
// button and pulls the trigger, as a person does, all through the VR runtime. A press the room
// was not yet ready for does nothing, so while the view stays clear it presses again.
class ButtonPress final : public LockerRoomHand {
public:
    ButtonPress(engine::xr::ScriptedXr& xr, Drill drill) : LockerRoomHand(xr), drill_(drill) {}

private:
    bool Locate() override {
        button_ = FindDrillButton(drill_);
        return button_ != nullptr;
    }
    void Move(const engine::Transform& space, engine::xr::ControllerState& right) override {
        // The controller is posed in tracking space, so the button's world position is brought
        // into the rig's space at every call and stays right if either one moves.
        ReachAndPress(right, HAND_REST, space.InverseTransformPoint(button_->transform().position()), seconds_);
    }

    Drill drill_;
    const DrillButton* button_ = nullptr;
};

// The bot leaving the play test as a person does: between plays its left hand takes hold of the
// helmet on its head and pulls it off, which leads back to the locker room.
class HelmetOff {
public:
    // Clears what the previous script left in the controllers before the first frame: a trigger or
    // stick still held would otherwise stay held, since this script never writes to the right hand
    // again.
    explicit HelmetOff(engine::xr::ScriptedXr& xr) : xr_(xr) {
        auto& left = xr_.input(Side::Left);
        left = {};
        left.tracked = true;
        left.position = LEFT_REST;
        xr_.input(Side::Right).indexTrigger = 0;
        xr_.input(Side::Right).thumbstick = {0, 0};
        xr_.SetScript([this](engine::xr::ScriptedXr&, int) { Think(); });
    }
    // The script captured `this`, so it has to be taken off the runtime before the object goes;
    // copying is deleted for the same reason.
    ~HelmetOff() { xr_.SetScript(nullptr); }
    HelmetOff(const HelmetOff&) = delete;
    HelmetOff& operator=(const HelmetOff&) = delete;

private:
    // Runs on unscaled time, so a slowed or stopped game clock doesn't hold the hand up. The head
    // is read anew each frame and followed if it moves. Halfway through the reach, with the head
    // at (0, 1.7, 0), the hand is at (-0.225, 1.4, 0.225).
    void Think() {
        auto& left = xr_.input(Side::Left);
        seconds_ += engine::Time::unscaledDeltaTime;
        const Vector3 head = xr_.headInput().position;
        if (seconds_ < REACH_SECONDS) {
            left.position = engine::math::Lerp(LEFT_REST, head, seconds_ / REACH_SECONDS);
        } else if (seconds_ < REACH_SECONDS + PRESS_SECONDS) {
            left.position = head;
            // Set here and never cleared, so the hand keeps its grip while the last branch draws
            // it back to rest; that pull is what takes the helmet off.
            left.indexTrigger = 1;
        } else {
            const float t = std::min(1.0f, (seconds_ - REACH_SECONDS - PRESS_SECONDS) / REACH_SECONDS);
            left.position = engine::math::Lerp(head, LEFT_REST, t);
        }
    }

    static constexpr Vector3 LEFT_REST{-0.45f, 1.1f, 0.45f};
    engine::xr::ScriptedXr& xr_;
    float seconds_ = 0;
};

// Each play's notification, heard from the event hub while the drill's field runs.
class OutcomeListener {
public:
    // Keeps a reference to `outcomes`, which must outlive the listener. Names are appended in the
    // order the events fire, repeats included.
    explicit OutcomeListener(std::vector<std::string>& outcomes) {
        EventsRecord& events = Events();
        const auto lists = events.All();
        // The first two frame each play; the outcome lists after them say what it was.
        for (std::size_t i = 2; i < lists.size(); ++i) {
            const std::string name(EventsRecord::Names()[i]);
            lists[i]->Add(this, name, [&outcomes, name] { outcomes.push_back(name); });
        }
    }
    // Walks the same indices with the same owner and names as the constructor, so each handler
    // added there is removed.
    ~OutcomeListener() {
        const auto lists = Events().All();
        for (std::size_t i = 2; i < lists.size(); ++i) lists[i]->Remove(this, EventsRecord::Names()[i]);
    }
    OutcomeListener(const OutcomeListener&) = delete;
    OutcomeListener& operator=(const OutcomeListener&) = delete;
};

// These three are recorded but don't count as a play of their own: a list of OnCatch, OnLoss and
// one other name makes one play.
bool PlayOutcome(const std::string& name) { return name != "OnCatch" && name != "OnLoss" && name != "OnFieldGoal"; }

int PlaysIn(const DrillReport& report) {
    return static_cast<int>(std::count_if(report.outcomes.begin(), report.outcomes.end(), PlayOutcome));
}

// A clock of 1e30 or more means no limit, and JSON has no infinity, so it becomes null; 12.5 gives
// 12.500.
std::string ClockJson(float seconds) { return seconds < 1e30f ? fmt::format("{:.3f}", seconds) : "null"; }

}  // namespace

DrillReport PlayDrill(const SimDrillOptions& options, engine::HeadlessRuntime& runtime) {
    DrillReport report;
    report.options = options;
    report.result = "unfinished";
    const auto wallStart = std::chrono::steady_clock::now();

    // Seeded before the playbook and the scenes load, so draws made while loading follow the seed
    // as well.
    engine::Random::InitState(options.seed);
    Playbook().Load();
    engine::Engine& engine = runtime.engine();
    engine::SceneManager& scenes = engine.scenes();
    if (!scenes.Has("Title")) content::RegisterScenes(scenes);
    GameManagerRecord& gm = GameManager();
    if (options.league >= 0) gm.saveGame.leagueType = options.league;
    // The save may already hold attempts, so the report gives the difference: 40 before and 52
    // after make 12.
    const int careerAttempts = gm.saveGame.passAttempts;
    if (!scenes.LoadScene(LOCKER_ROOM)) return report;

    const float start = engine::Time::time;
    const auto timeLeft = [&] { return engine::Time::time - start < options.timeLimit && !engine.quitRequested; };
    {
        ButtonPress press(runtime.xr(), options.drill);
        while (timeLeft() && !OnDrillField(scenes, options.drill)) {
            engine.RunFrames(1);
            if (!press.found()) break;
        }
    }
    if (!OnDrillField(scenes, options.drill)) {
        report.simulatedSeconds = engine::Time::time - start;
        return report;
    }
    // The full name is kept, since the drill's name is only a prefix; from here on any other
    // active scene means the field was left.
    report.field = scenes.activeSceneName();

    // A copy, not a reference: the tally runs on across drills, and this run's share is what was
    // added since.
    const BonusRoundTally tallyBefore = BonusTally();
    {
        OutcomeListener listener(report.outcomes);
        BotQuarterback bot(runtime.xr(), options.seed, options.skill);
        const bool endless = options.drill == Drill::PlayTest;
        while (timeLeft() && scenes.activeSceneName() == report.field) {
            engine.RunFrames(1);
            report.highestStreak = std::max(report.highestStreak, gm.CompletionStreak);
            const BonusRoundTally& tally = BonusTally();
            report.ringsHit = tally.ringsHit - tallyBefore.ringsHit;
            report.goldRings = tally.goldRingsHit - tallyBefore.goldRingsHit;
            report.bonusReceivers = tally.receiversCaught - tallyBefore.receiversCaught;
            // Once the scene has changed, score and clock no longer belong to the drill, so the
            // last values seen on the field stand.
            if (scenes.activeSceneName() == report.field) {
                report.score = gm.score();
                report.clockLeft = gm.timeLeft;
            }
            // The play test has no end of its own. After the last wanted outcome it still runs on
            // until the next play is at its start, as the helmet comes off between plays.
            if (endless && PlaysIn(report) >= options.plays && gm.state == PlayState::Start) break;
        }
    }
    // Also reached when time ran out on the field; the loop then runs no frame and the result
    // stays "unfinished". The listener is already gone, so nothing fired during this stage is
    // recorded.
    if (scenes.activeSceneName() == report.field && options.drill == Drill::PlayTest) {
        HelmetOff helmet(runtime.xr());
        while (timeLeft() && scenes.activeSceneName() == report.field) engine.RunFrames(1);
        if (scenes.activeSceneName() != report.field) report.result = "left";
    } else if (scenes.activeSceneName() != report.field) {
        report.result = "ended";
    }
    report.fieldGoals = static_cast<int>(std::count(report.outcomes.begin(), report.outcomes.end(), "OnFieldGoal"));
    if (report.result != "unfinished") report.endScene = scenes.activeSceneName();
    report.careerPassAttempts = gm.saveGame.passAttempts - careerAttempts;
    report.simulatedSeconds = engine::Time::time - start;
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

std::string DrillText(const DrillReport& report) {
    const SimDrillOptions& o = report.options;
    std::string out = fmt::format("drill {}, seed {}, {} bot: {}\n", DrillName(o.drill), o.seed, BotSkillName(o.skill),
                                  report.field.empty() ? "the button led to no field" : report.field);
    int play = 0;
    for (const std::string& outcome : report.outcomes) {
        // The number advances only for names that count, so the last one printed equals the total
        // in the result line.
        if (PlayOutcome(outcome)) out += fmt::format("  play {:>2}  {}\n", ++play, outcome);
    }
    std::string end;
    if (report.result == "ended") {
        end = "ended, back to " + report.endScene;
    } else if (report.result == "left") {
        end = fmt::format("left after {} plays, the helmet taken off, back to {}", PlaysIn(report), report.endScene);
    } else {
        end = "unfinished";
    }
    out += fmt::format("Result: {}; score {}, best streak {}, {} plays, clock {}\n", end, report.score,
                       report.highestStreak, PlaysIn(report),
                       report.clockLeft < 1e30f ? fmt::format("{:.1f} s", report.clockLeft) : "unlimited");
    if (report.ringsHit + report.goldRings + report.bonusReceivers > 0)
        out += fmt::format("Bonus balls: {} rings, {} gold rings, {} bonus receivers\n", report.ringsHit,
                           report.goldRings, report.bonusReceivers);
    if (report.fieldGoals > 0) out += fmt::format("Field goals: {} good\n", report.fieldGoals);
    out += fmt::format("Career pass attempts recorded: {}\n", report.careerPassAttempts);
    return out;
}

// The outcomes array holds every recorded name, so it can be longer than "plays". Wall time is
// left out, as it would differ between runs of the same drill.
std::string DrillJson(const DrillReport& report) {
    std::string outcomes;
    for (const std::string& name : report.outcomes) outcomes += (outcomes.empty() ? "" : ", ") + Quoted(name);
    return fmt::format(
        "{{\"drill\": {}, \"seed\": {}, \"bot\": {}, \"field\": {}, \"result\": {}, \"endScene\": {}, \"plays\": {}, "
        "\"outcomes\": [{}], \"score\": {}, \"highestStreak\": {}, \"ringsHit\": {}, \"goldRings\": {}, "
        "\"bonusReceivers\": {}, \"fieldGoals\": {}, \"clockLeft\": {}, \"careerPassAttempts\": {}, \"simulatedSeconds\": {:.3f}}}\n",
        Quoted(DrillName(report.options.drill)), report.options.seed, Quoted(BotSkillName(report.options.skill)),
        Quoted(report.field), Quoted(report.result),
        report.endScene.empty() ? "null" : Quoted(report.endScene), PlaysIn(report), outcomes, report.score,
        report.highestStreak, report.ringsHit, report.goldRings, report.bonusReceivers, report.fieldGoals, ClockJson(report.clockLeft),
        report.careerPassAttempts, report.simulatedSeconds);
}

}  // namespace app
