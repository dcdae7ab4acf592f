/*
 * Plays a season by stepping the engine one frame at a time and reacting to the scenes that the
 * game loads by itself. A scene-loaded handler decides who holds the controllers: a bot with a
 * recorder in a match, scripted hands elsewhere. The frame loop watches for a match asking for its
 * next scene, closes that match's report, picks up the ceremony's headline and stops on the return
 * to the locker room. Handler and loop share local variables by reference, so the handler has to
 * be removed before they go. The finished report is then turned into text or JSON.
 */
#include "app/sim/season.h"

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <utility>

#include "app/sim/bot_quarterback.h"
#include "content/scenes.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/text_label.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/interaction/hand.h"
#include "game/lockerroom/helmet.h"
#include "game/modes/award.h"
#include "game/modes/conference.h"
#include "game/plays/playbook.h"
#include "game/scenes/scene_loader.h"

namespace app {
namespace {

using engine::Vector3;
using engine::xr::Side;

// Head and hand positions are in the tracking space, the one PutOnHelmet converts the helmet's
// position into.
constexpr Vector3 kHead{0, 1.8f, 0};
constexpr Vector3 kRightRest{0.3f, 1.45f, 0.15f};

// Matches by prefix, so a scene whose name begins with "Field" counts whatever follows.
bool IsField(const std::string& scene) { return scene.rfind("Field", 0) == 0; }

// The player's hands outside a match, through the VR runtime as a person would use them: the
// trigger on the title, and in the locker room the helmet taken from its stand and put on.
class SeasonHands {
public:
    explicit SeasonHands(engine::xr::ScriptedXr& xr) : xr_(xr) {}

    // Starts over for a newly loaded scene. The script captures this object, so it must be
    // replaced or cleared before the object goes; PlaySeason clears it at its end.
    void TakeOver() {
        frames_ = 0;
        phase_ = Phase::Reach;
        Rest();
        xr_.SetScript([this](engine::xr::ScriptedXr&, int) { Think(); });
    }

private:
    // The steps of putting the helmet on, in order. A grip that misses or a helmet that is dropped
    // leads back to Reach.
    enum class Phase { Reach, Grip, ToHead };

    void Rest() {
        auto& head = xr_.headInput();
        head.position = kHead;
        head.rotation = engine::math::kIdentity;
        head.tracked = true;
        // Assigning an empty state also lets go of triggers held in the last scene. The left hand
        // mirrors the right across x: 0.3 becomes -0.3.
        for (const Side side : {Side::Left, Side::Right}) {
            auto& hand = xr_.input(side);
            hand = {};
            hand.tracked = true;
            hand.position = side == Side::Right ? kRightRest : Vector3{-kRightRest.x, kRightRest.y, kRightRest.z};
        }
    }

    // Looks up the active scene on each call and acts for it. On the title the trigger is down for
    // frames 1 to 9, up for 10 to 19, down again for 20 to 29, so the game sees repeated fresh
    // pulls.
    void Think() {
        ++frames_;
        const std::string& scene = engine::Engine::Get().scenes().activeSceneName();
        auto& right = xr_.input(Side::Right);
        if (scene == "Title") {
            // Pull and let go, again and again: the title starts once its load is ready.
            right.indexTrigger = frames_ % 20 < 10 ? 1.0f : 0.0f;
        } else if (scene == "LockerRoom") {
            PutOnHelmet(right);
        } else {
            right.indexTrigger = 0;
        }
    }

    // Reaches for the helmet on its stand, grips it and brings it to the head.
    void PutOnHelmet(engine::xr::ControllerState& right) {
        const HelmetLockerRoom* helmet = engine::FindObjectOfType<HelmetLockerRoom>();
        const Hand* hand = HandStatics().RightHand.get();
        // Waits without counting phase frames until helmet, hand and its parent exist and the fade
        // is over. Once the helmet is worn the hand is left as it is.
        if (!helmet || helmet->worn() || !hand || !hand->transform().parent() || !SceneFadeDone()) return;
        const engine::Transform& trackingSpace = *hand->transform().parent();
        ++phaseFrames_;
        switch (phase_) {
            case Phase::Reach:
                right.indexTrigger = 0;
                // Aimed anew on each frame, so the hand stays on the helmet if that moves. The
                // trigger is open meanwhile, which makes the grip that follows a fresh pull.
                right.position = trackingSpace.InverseTransformPoint(helmet->transform().position());
                if (phaseFrames_ > 10) Enter(Phase::Grip);
                break;
            case Phase::Grip:
                right.indexTrigger = 1;
                // The sixth frame of the grip checks what the hand holds. Anything but the helmet
                // means reaching again.
                if (phaseFrames_ > 5) {
                    from_ = right.position;
                    Enter(hand->heldObject.get() == &helmet->gameObject() ? Phase::ToHead : Phase::Reach);
                }
                break;
            case Phase::ToHead: {
                // Half a second up to the head, the trigger held all the way.
                const float t = std::min(1.0f, float(phaseFrames_) / 36.0f);
                // Eighteen frames in, t is 0.5 and the hand is halfway. From frame 36 on t stays
                // 1, so the hand waits at the head until the helmet counts as worn.
                right.position = engine::math::Lerp(from_, xr_.headInput().position, t);
                if (!hand->heldObject) Enter(Phase::Reach);
                break;
            }
        }
    }

    // Phase and count change together, so the frame limits in PutOnHelmet count from the start of
    // the phase.
    void Enter(Phase phase) {
        phase_ = phase;
        phaseFrames_ = 0;
    }

    engine::xr::ScriptedXr& xr_;
    Phase phase_ = Phase::Reach;
    int frames_ = 0;
    int phaseFrames_ = 0;
    Vector3 from_{0, 0, 0};
};

// The headline the ceremony's stage shows, once it has started.
std::string CeremonyText() {
    // An empty text means there is no headline or label yet; PlaySeason then asks again on the
    // next frame.
    const SetVictoryText* headline = engine::FindObjectOfType<SetVictoryText>();
    if (!headline) return "";
    const auto* label = headline->GetComponent<engine::TextLabel>();
    return label ? label->text : "";
}

}  // namespace

// Sets seed, plays, scenes, team and league before the first scene loads, because the names in the
// report are read from them. Wins, place and scores are worked out after the loop.
SeasonReport PlaySeason(const SimSeasonOptions& options, engine::HeadlessRuntime& runtime) {
    SeasonReport report;
    report.options = options;
    const auto wallStart = std::chrono::steady_clock::now();

    engine::Random::InitState(options.seed);
    Playbook().Load();
    engine::Engine& engine = runtime.engine();
    if (!engine.scenes().Has("Title")) content::RegisterScenes(engine.scenes());
    auto& gm = GameManager();
    if (options.team >= 0) gm.saveGame.team = options.team;
    if (options.league >= 0) gm.saveGame.leagueType = options.league;
    report.team = Conference().userTeam().name;
    report.league = LeagueTypeName(static_cast<LeagueType>(gm.saveGame.leagueType));

    // A match's recorder writes into its report until its scene goes: the reports never move.
    report.rounds.reserve(ConferenceRecord::ROUND_COUNT);
    SeasonHands hands(runtime.xr());
    std::unique_ptr<BotQuarterback> bot;
    // Set while a match is being played and cleared once its report is closed. The match pointer
    // stays set longer, so the bot's throws can still be stored when the next scene loads.
    PlayRecorder* recorder = nullptr;
    MatchReport* match = nullptr;
    int matchRound = 0;
    float matchStart = 0;
    bool seasonStarted = false;
    // The frame a scene is loaded in ends with the old loader's flags still up; the new loader
    // clears them as it starts, in the next frame.
    bool justLoaded = false;

    // Each scene as it is built: a match gets the bot and a recorder, every other scene the hands.
    const int handler = engine.scenes().AddSceneLoaded([&](const std::string& scene) {
        report.scenes.push_back(scene);
        justLoaded = true;
        // Comes before match is pointed at a new report, so the throws go to the match that has
        // just ended.
        if (bot) {
            if (match) match->throws = bot->throws();
            bot.reset();
        }
        // The ceremony is held in a field scene as well; the Award state tells it from a match.
        if (IsField(scene) && GameManager().state != PlayState::Award) {
            seasonStarted = true;
            // Noted at the start, because a win moves the conference's round on and
            // CloseMatchReport compares the two.
            matchRound = Conference().round;
            report.rounds.emplace_back();
            report.stadiums.push_back(scene);
            match = &report.rounds.back();
            match->options.round = matchRound;
            // Gives each round its own bot seed that can be repeated: season seed 5 in round 3
            // plays with 8.
            match->options.seed = options.seed + static_cast<std::uint32_t>(matchRound);
            match->options.team = gm.saveGame.team;
            match->options.league = gm.saveGame.leagueType;
            match->options.skill = options.skill;
            match->team = Conference().userTeam().name;
            match->opponent = Conference().opponent().name;
            recorder = &RecordMatch(*match);
            matchStart = engine::Time::time;
            bot = std::make_unique<BotQuarterback>(runtime.xr(), match->options.seed, options.skill);
        } else {
            hands.TakeOver();
        }
    });

    const std::string first = engine.scenes().startScene;
    if (!LoadFirstScene(first)) {
        engine.scenes().RemoveSceneLoaded(handler);
        return report;
    }
    const float start = engine::Time::time;
    while (engine::Time::time - start < options.timeLimit && !engine.quitRequested) {
        engine.RunFrames(1);
        // Reads and clears the flag in one step. Without the skip, the old loader's request would
        // close the new match in its first frame.
        if (std::exchange(justLoaded, false)) continue;
        const std::string& active = engine.scenes().activeSceneName();
        if (recorder && options.afterMatchFrame) options.afterMatchFrame();
        if (recorder && !RequestedScene().empty()) {
            // The match has asked for its next scene; its recorder lives until the scene goes.
            CloseMatchReport(*match, *recorder, RequestedScene(), matchRound);
            match->simulatedSeconds = engine::Time::time - matchStart;
            recorder = nullptr;
        }
        if (IsField(active) && GameManager().state == PlayState::Award && report.ceremony.empty()) {
            report.ceremony = CeremonyText();
        }
        // The season also passes through the locker room before its first match, so only a visit
        // after a match has begun ends it.
        if (seasonStarted && active == "LockerRoom") {
            report.finished = true;
            break;
        }
    }
    engine.scenes().RemoveSceneLoaded(handler);
    bot.reset();
    // The script may still point at hands, which is destroyed on return.
    runtime.xr().SetScript(nullptr);

    for (const MatchReport& round : report.rounds) report.wins += round.result == "win";
    // With eight teams, seven wins give place 1, three wins place 5 and none place 8.
    report.place = ConferenceRecord::TEAM_COUNT - report.wins;
    report.totalScore = gm.totalScore;
    report.highScore = gm.saveGame.highScore;
    report.simulatedSeconds = engine::Time::time - start;
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return report;
}

std::string SeasonText(const SeasonReport& report) {
    std::string out = fmt::format("{} season, {} league, seed {}, {} bot\n", report.team, report.league,
                                  report.options.seed, BotSkillName(report.options.skill));
    for (std::size_t i = 0; i < report.rounds.size(); ++i) {
        const MatchReport& match = report.rounds[i];
        // Rounds and stadiums grow together in the scene handler, so one index serves both.
        out += fmt::format("Round {}: {:<10} at {:<26} {:>2}-{:<2} {:<10} total {}\n", match.options.round,
                           match.opponent, report.stadiums[i], match.score, match.opponentScore, match.result,
                           match.totalScore);
    }
    const std::string ceremony = report.ceremony.empty() ? "no ceremony" : report.ceremony;
    out += fmt::format("Place reached: {} of 8 ({} wins, {}), total score {}, high score {}\n", report.place,
                       report.wins, ceremony, report.totalScore, report.highScore);
    if (!report.finished) out += "The season did not come back to the locker room.\n";
    return out;
}

std::string SeasonJson(const SeasonReport& report) {
    std::string out = fmt::format("{{\"team\": {}, \"league\": {}, \"seed\": {}, \"rounds\": [", Quoted(report.team),
                                  Quoted(report.league), report.options.seed);
    for (std::size_t i = 0; i < report.rounds.size(); ++i) {
        // MatchJson ends in a line break, which is cut so that the match can sit inside this
        // object.
        std::string match = MatchJson(report.rounds[i]);
        while (!match.empty() && match.back() == '\n') match.pop_back();
        out += fmt::format("{}\n{{\"stadium\": {}, \"match\": {}}}", i ? "," : "", Quoted(report.stadiums[i]), match);
    }
    out += "\n], \"scenes\": [";
    for (std::size_t i = 0; i < report.scenes.size(); ++i) out += (i ? ", " : "") + Quoted(report.scenes[i]);
    out += fmt::format(
        "], \"wins\": {}, \"place\": {}, \"ceremony\": {}, \"totalScore\": {}, \"highScore\": {}, \"finished\": {}, "
        "\"simulatedSeconds\": {:.3f}}}\n",
        report.wins, report.place, report.ceremony.empty() ? "null" : Quoted(report.ceremony), report.totalScore,
        report.highScore, report.finished ? "true" : "false", report.simulatedSeconds);
    return out;
}

}  // namespace app
