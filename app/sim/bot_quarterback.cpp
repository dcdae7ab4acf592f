#include "app/sim/bot_quarterback.h"

#include "app/sim/bot_kicking.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/interaction/hand.h"
#include "game/interaction/pickupable.h"
#include "game/modes/conference.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"

namespace app {
namespace {

using engine::Vector3;
using engine::xr::Side;
namespace math = engine::math;

constexpr Vector3 kRightRest{0.3f, 1.45f, 0.15f};
constexpr Vector3 kLeftRest{-0.3f, 1.45f, 0.15f};
// Where the ball leaves the hand when the trigger opens, in the rig's tracking space: the throwing
// motion ends wherever puts it there, however the hand holds it.
constexpr Vector3 kReleasePoint{0.22f, 1.86f, 0.4f};
constexpr float kCatchHeight = 1.3f;
// Above this a defender cannot get a hand to the ball.
constexpr float kReachHeight = 2.7f;
constexpr float kMaxPassSpeed = 24.5f;
constexpr float kSideline = 25.0f;
// Beyond this a route's waypoint is never run (the players keep inside 26 yards).
constexpr float kRouteEdge = 26;

// What a player of each skill does: when he first looks, how long he stays in the pocket, how
// far off his aim is, how open a man must be, how near a rusher must come before he feels him,
// how long his arm motion takes and what he weighs in choosing between open men.
struct SkillProfile {
    float firstRead;         // seconds after the snap
    float pocketTime;        // seconds after the snap before he gives up on the pass
    float aimError;          // yards of scatter at the catch point
    float window;            // added to the round's window: a novice throws into coverage
    float pressureDistance;  // yards
    int windUpFrames;
    int throwFrames;
    bool readsPlays;  // picks plays for the situation rather than at random
    float dropTime;   // seconds of the drop straight back after the snap
    float snapMin, snapMax;
    // A throw's score: caution (plus so much a round) times its margin, and so much a yard of
    // gain and of room ahead of the catch.
    float caution, cautionPerRound, gainWeight, roomWeight;
    // The margin he still throws into once the pocket time is up, plus so much a round.
    float risk, riskPerRound;
    // Early in the read he looks for this share of the distance to go (at most 12 yards).
    float wantedShare;
    // Until so many seconds after the snap he throws only to a man with so many yards between him
    // and the nearest defender: a man with a defender on his hip is where the picks come from.
    float separationTime, separation;
};

constexpr std::array<SkillProfile, 3> kProfiles{{
    {1.3f, 5.0f, 2.2f, -0.5f, 2.0f, 14, 24, false, 0.3f, 0.8f, 2.0f, 0.6f, 0.3f, 0.05f, 0.05f, 0.5f, -0.07f, 0.7f, 0, 0},  // novice
    {0.6f, 3.4f, 0.7f, 0.05f, 3.5f, 8, 18, true, 0.5f, 0.4f, 1.0f, 0.6f, 0.3f, 0.05f, 0.05f, 0.5f, -0.07f, 0.7f, 0, 0},    // good
    {0.6f, 3.4f, 0.3f, 0.05f, 3.5f, 8, 16, true, 0.5f, 0.4f, 1.0f, 0.6f, 0.3f, 0.05f, 0.05f, 0.5f, -0.07f, 0.7f, 0, 0},    // expert
}};

// Two scores behind against the league's fastest defenses, the clock is what an expert runs out
// of first: every turnover costs half a minute, so he takes the tighter windows, feels the rush
// from farther off, leaves the pocket sooner and takes what the defense gives rather than the
// line to gain, but while the rush is still far he waits for a man who has shaken his defender.
// Measured on seeds 1-600 against the bot's old late-round play: round 6 wins from under 1% to
// about 6% (sacks from 14 to 2 a 35 dropbacks), round 5 from 4% to 16%, round 4 from 16% to 33%.
constexpr int kLateRound = 4;
constexpr SkillProfile kExpertLate{0.75f, 2.3f, 0.3f, -0.4f, 6.0f, 8, 16, true, 0.5f, 0.4f, 1.0f,
                                   2.8f, 0.0f, 0.03f, 0.06f, -0.05f, 0.0f, 0.3f, 1.4f, 3.0f};

const SkillProfile& ProfileOf(BotSkill skill) {
    if (skill == BotSkill::Expert && Conference().round >= kLateRound) return kExpertLate;
    return kProfiles[static_cast<std::size_t>(skill)];
}

// The frame delta can be zero before a frame has been timed; the fallback of 1/72 s keeps
// divisions by this value finite.
float FrameTime() {
    const float dt = engine::Time::deltaTime;
    return dt > 0 ? dt : 1.0f / 72.0f;
}

Vector3 Flat(const Vector3& v) { return math::ProjectOnPlane(v, math::kUp); }

}  // namespace

const char* BotSkillName(BotSkill skill) {
    switch (skill) {
        case BotSkill::Novice: return "novice";
        case BotSkill::Good: return "good";
        case BotSkill::Expert: return "expert";
    }
    return "";
}

int BotQuarterback::ThrowFrames(BotSkill skill) { return ProfileOf(skill).throwFrames; }
int BotQuarterback::WindUpFrames(BotSkill skill) { return ProfileOf(skill).windUpFrames; }
float BotQuarterback::AimError(BotSkill skill) { return ProfileOf(skill).aimError; }

// Where a receiver started at the snap and which of his route's waypoints he runs to next.
struct BotQuarterback::Route {
    int index = -1;
    std::vector<Vector3> waypoints;  // world positions, the ones off the field left out
    std::size_t next = 0;
};

namespace {

using Field = BotField;

Field ReadField() {
    Field field;
    if (engine::GameObject* rig = engine::Find("CameraRig")) field.cameraRig = &rig->transform();
    if (engine::GameObject* body = engine::Find("QB_MoveTarget")) {
        field.body = body->GetComponent<engine::Rigidbody>();
        if (field.body) field.me = field.body->position();
    }
    if (const engine::GameObject* ball = engine::FindWithTag("Football")) {
        const engine::Transform* holder = ball->transform().parent();
        if (holder && holder->gameObject().CompareTag("Hand"))
            field.ballOffHand = ball->transform().position() - holder->position();
    }
    for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
        const PlayerAI* ai = object->GetComponent<PlayerAI>();
        if (!ai || ai->tackled) continue;
        if (!ai->isOffense) {
            field.defenders.push_back(ai);
        } else if (Playbook().GetAssignment(ai->index).type == AssignmentType::Route) {
            field.receivers.push_back(ai);
        } else {
            field.blockers.push_back(ai);
        }
    }
    return field;
}

bool BallInHand() {
    const engine::GameObject* ball = engine::FindWithTag("Football");
    const engine::Transform* holder = ball ? ball->transform().parent() : nullptr;
    return holder && holder->gameObject().CompareTag("Hand");
}

// The flick of a thumbstick that selects a play, and the hand it belongs to.
engine::Vector2 FlickFor(int play) {
    // Play 6 gives 2 and so a flick to the right; PreSnap picks the hand, the right one for plays
    // 0 to 3 and the left one from 4 up.
    switch (play % 4) {
        case 0: return {-1, 0};
        case 1: return {0, 1};
        case 2: return {1, 0};
        default: return {0, -1};
    }
}

// The thumbstick that moves the player along `direction` (world, flat).
engine::Vector2 StickFor(const Field& field, const Vector3& direction) {
    Vector3 local = math::Normalized(direction);
    if (field.cameraRig) local = math::Inverse(field.cameraRig->rotation()) * local;
    return {local.x, local.z};
}

// How early a defender may reach the ball's way down before a pass is too risky to throw, by
// round: the defenders get faster and keep more of what they touch, so later rounds need more room.
constexpr std::array<float, 7> kRoundWindow{-0.9f, -0.62f, -0.52f, -0.46f, -0.42f, -0.4f, -0.38f};

// The first round's rush is slow enough for an expert to wait for a cleaner window than a good
// player; later rounds' rushers punish the wait (measured: it lost drives from round 1 on).
constexpr float kExpertPatience = 0.2f;
constexpr int kPatientRounds = 1;

bool Behind() { return GameManager().score() <= GameManager().opponentScore; }

// A defender nobody stands between and the passer: he is coming free.
bool ComesFree(const Field& field, const PlayerAI& defender) {
    const Vector3 to = Flat(defender.position() - field.me);
    const float distance = math::Magnitude(to);
    if (distance < 1.2f) return true;
    const Vector3 along = to / distance;
    for (const PlayerAI* blocker : field.blockers) {
        const Vector3 b = Flat(blocker->position() - field.me);
        const float t = glm::dot(b, along);
        if (t > 0.3f && t < distance + 0.3f && math::Magnitude(b - along * t) < 1.0f) return false;
    }
    return true;
}

}  // namespace

BotQuarterback::BotQuarterback(engine::xr::ScriptedXr& xr, std::uint32_t seed, BotSkill skill)
    : xr_(xr), random_(seed), skill_(skill) {
    ResetControls();
    xr_.SetScript([this](engine::xr::ScriptedXr&, int) { Think(); });
}

BotQuarterback::~BotQuarterback() { xr_.SetScript(nullptr); }

void BotQuarterback::ResetControls() {
    auto& right = xr_.input(Side::Right);
    auto& left = xr_.input(Side::Left);
    right = {};
    left = {};
    right.tracked = left.tracked = true;
    right.position = kRightRest;
    left.position = kLeftRest;
    auto& head = xr_.headInput();
    head.position = {0, 1.8f, 0};
    head.rotation = math::kIdentity;
    head.tracked = true;
}

// Restarts the counter that times the phases. Think raises it before running a phase, so WindUp,
// for example, sees 1 in its first frame.
void BotQuarterback::EnterPhase(Phase phase) {
    phase_ = phase;
    phaseFrames_ = 0;
}

void BotQuarterback::Think() {
    const PlayState state = GameManager().state;
    const int stateValue = static_cast<int>(state);
    if (state == PlayState::BonusTime) {
        if (stateValue != lastState_) {
            lastState_ = stateValue;
            ResetControls();
            bonusGrabbing_ = true;
            EnterPhase(Phase::Watching);
        }
        PlayBonusTime();
        return;
    }
    if (stateValue != lastState_) {
        lastState_ = stateValue;
        if (state == PlayState::Start) {
            ResetControls();
            const SkillProfile& profile = ProfileOf(skill_);
            playChosen_ = false;
            kickCalled_ = false;
            snapDelay_ = std::uniform_real_distribution<float>(profile.snapMin, profile.snapMax)(random_);
            scrambleSide_ = std::uniform_int_distribution<int>(0, 1)(random_) ? 1 : -1;
            EnterPhase(Phase::PreSnap);
        } else if (state == PlayState::Snapped && phase_ == Phase::Snapping) {
            NoteRoutes();
            EnterPhase(Phase::Reading);
        } else if (state == PlayState::Caught && phase_ == Phase::Receiving) {
            // Caught in the receiver's body: run with it.
            xr_.input(Side::Right).indexTrigger = 1;
            EnterPhase(Phase::Running);
        } else if (state != PlayState::Snapped && state != PlayState::Caught && phase_ != Phase::FollowThrough) {
            // The play is over for the passer: let go of everything and watch.
            if (phase_ != Phase::Watching) {
                xr_.input(Side::Left).thumbstick = {0, 0};
                EnterPhase(Phase::Watching);
            }
        }
    }
    ++phaseFrames_;
    if (state == PlayState::Snapped && phase_ == Phase::Watching && !BallInHand()) EnterPhase(Phase::TakingBall);
    if (state == PlayState::Thrown && QBMoveTargetStatics().IsReceiver() && phase_ == Phase::Watching) {
        EnterPhase(Phase::Receiving);
    }
    switch (phase_) {
        case Phase::PreSnap: PreSnap(); break;
        case Phase::Snapping:
            // A snap the field refused (a player still moving): open the trigger and try again.
            if (phaseFrames_ > 3 && state == PlayState::Start) {
                xr_.input(Side::Right).indexTrigger = 0;
                EnterPhase(Phase::PreSnap);
                phaseFrames_ = static_cast<int>(snapDelay_ / FrameTime());
            }
            break;
        case Phase::TakingBall: TakeSnappedBall(); break;
        case Phase::Reading: Read(); break;
        case Phase::WindUp: WindUp(); break;
        case Phase::Throwing:
        case Phase::FollowThrough: Throw(); break;
        case Phase::Running: Run(); break;
        case Phase::Receiving: Receive(); break;
        case Phase::Watching:
            xr_.input(Side::Right).indexTrigger = 0;
            xr_.input(Side::Left).thumbstick = {0, 0};
            break;
    }
}

void BotQuarterback::ChoosePlay() {
    playChosen_ = true;
    const SkillProfile& profile = ProfileOf(skill_);
    if (!profile.readsPlays) {
        wantedPlay_ = std::uniform_int_distribution<int>(0, PlaybookRecord::SELECTABLE_PLAYS - 1)(random_);
        wantedMirror_ = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
        return;
    }
    const GameManagerRecord& gm = GameManager();
    const float line = FieldPosition().z;
    const float middle = FieldPosition().x();
    const float toGo = YardSticks().lineToGain - line;
    const float remaining = 100 - line;
    // The depth the throw should reach: the line to gain, or the end zone when time runs out.
    // Beyond the line to gain: routes that stretch the defense deep open the short ones too.
    float depth = engine::math::Clamp(toGo + 8, 10.0f, 22.0f);
    if (Behind() && gm.timeLeft < 25) depth = std::max(depth, std::min(remaining + 2, 30.0f));
    depth = std::min(depth, remaining + 4);

    // The line-up: a crowded line means a blitz, which leaves no time for deep routes; the side
    // with fewer men deep has more room.
    const Field field = ReadField();
    int crowd = 0;
    float deepBalance = 0;  // men deep on the right minus on the left
    for (const PlayerAI* d : field.defenders) {
        const Vector3 at = d->position();
        if (std::abs(at.z - line) < 3.5f && std::abs(at.x - middle) < 9) ++crowd;
        if (at.z > line + 4) deepBalance += at.x > middle ? 1.0f : -1.0f;
    }
    if (crowd >= 7) depth = std::min(depth, 8.0f);

    struct Option {
        int play;
        bool mirror;
        float score;
    };
    std::vector<Option> options;
    const Plays& plays = Playbook().plays();
    for (int p = 0; p < std::min(plays.Count(), PlaybookRecord::SELECTABLE_PLAYS); ++p) {
        for (const bool mirror : {false, true}) {
            float best = -std::numeric_limits<float>::infinity();
            float room = 0;
            int routes = 0;
            for (const Assignment& a : plays[p].assignments) {
                if (a.type != AssignmentType::Route || a.route.empty()) continue;
                ++routes;
                float deepest = a.start.y;
                float x = a.start.storedX();
                for (const FieldPoint& w : a.route) {
                    deepest = std::max(deepest, a.start.y + w.y);
                    x += w.storedX();
                }
                if (mirror) x = -x;
                best = std::max(best, -std::abs(deepest - depth));
                // Routes that end near a sideline leave no room to throw to; the side with fewer
                // men deep leaves more.
                const float endX = middle + x;
                if (std::abs(endX) > 22) room -= 1.5f;
                room -= 0.25f * (x > 0 ? deepBalance : -deepBalance) / std::max(1.0f, std::abs(deepBalance));
            }
            if (routes == 0) continue;
            options.push_back({p, mirror, best + 0.4f * room + 0.2f * static_cast<float>(routes)});
        }
    }
    if (options.empty()) return;
    std::sort(options.begin(), options.end(), [](const Option& a, const Option& b) { return a.score > b.score; });
    // A practised player varies his calls among the few that fit, so the defense cannot sit on one.
    const int pool = 4;
    const int pick = std::uniform_int_distribution<int>(0, std::min(pool, static_cast<int>(options.size())) - 1)(random_);
    wantedPlay_ = options[static_cast<std::size_t>(pick)].play;
    wantedMirror_ = options[static_cast<std::size_t>(pick)].mirror;
}

void BotQuarterback::PreSnap() {
    auto& right = xr_.input(Side::Right);
    auto& left = xr_.input(Side::Left);
    // A flick lasts one frame; the stick comes back to the centre before the next one.
    if (flickFrames_ > 0) {
        right.thumbstick = left.thumbstick = {0, 0};
        --flickFrames_;
        return;
    }
    const GameManagerRecord& gm = GameManager();
    const float waited = static_cast<float>(phaseFrames_) * FrameTime();
    // Behind, every second before the snap is one less for the drive; two scores behind, from the
    // first snap on.
    const bool twoScores = gm.opponentScore - gm.score() > 7;
    const bool hurry = Behind() && (gm.timeLeft < 100 || twoScores) && ProfileOf(skill_).readsPlays;
    if (!playChosen_) {
        // A look at the defense lining up first; with seconds left the play called stands.
        if (hurry && gm.timeLeft < 8) {
            playChosen_ = true;
            wantedPlay_ = Playbook().index;
            wantedMirror_ = gm.saveGame.playFlipped;
        } else if (waited >= 0.3f) {
            ChoosePlay();
        }
        return;
    }
    if (KickPreSnap()) return;
    PlaybookRecord& playbook = Playbook();
    const bool settled = playbook.index == wantedPlay_ && gm.saveGame.playFlipped == wantedMirror_;
    const float sinceChange = engine::Time::time - HandStatics().lastPlayChange;
    if (!settled && !gm.fieldGoalTry) {
        if (sinceChange > 0.55f) {
            (wantedPlay_ < 4 ? right : left).thumbstick = FlickFor(wantedPlay_);
            flickFrames_ = 2;
        }
        return;
    }
    // Ahead late with the clock running, the play clock is used up before the snap; behind, the
    // ball is snapped at once.
    float delay = snapDelay_;
    if (hurry) delay = 0.1f;
    if (!Behind() && gm.timeLeft < 75 && !gm.clockStopped && ProfileOf(skill_).readsPlays) {
        delay = std::min(gm.playClock - 2, 20.0f) + 0.3f;
    }
    const HandGlobals& hands = HandStatics();
    if (waited < delay || !hands.finishedStartup || !hands.InPocket || PlayerAIStatics().MovingCount() > 1) return;
    // Never while a defender is still walking back through the backfield to his spot.
    if (waited < 8) {
        const Field field = ReadField();
        for (const PlayerAI* d : field.defenders) {
            if (d->position().z < FieldPosition().z + 0.5f && math::Magnitude(Flat(d->position() - field.me)) < 4) return;
        }
    }
    right.indexTrigger = 1;
    EnterPhase(Phase::Snapping);
}

void BotQuarterback::TakeSnappedBall() {
    if (BallInHand()) {
        NoteRoutes();
        EnterPhase(Phase::Reading);
        return;
    }
    // The field may still be fading in, when a pull takes nothing: open and pull again.
    xr_.input(Side::Right).indexTrigger = (phaseFrames_ / 4) % 2 == 0 ? 1.0f : 0.0f;
}

float BotQuarterback::Window(float given) const {
    const int round = engine::math::Clamp(Conference().round, 0, static_cast<int>(kRoundWindow.size()) - 1);
    // Fewer balls near a defender's hands: more drives end in the end zone.
    const float patience = skill_ == BotSkill::Expert && round < kPatientRounds ? kExpertPatience : 0.0f;
    return kRoundWindow[static_cast<std::size_t>(round)] + ProfileOf(skill_).window + patience - given;
}

void BotQuarterback::NoteRoutes() {
    routes_.clear();
    for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
        const PlayerAI* ai = object->GetComponent<PlayerAI>();
        if (!ai || !ai->isOffense) continue;
        const Assignment& a = Playbook().GetAssignment(ai->index);
        if (a.type != AssignmentType::Route) continue;
        Route route;
        route.index = ai->index;
        const Vector3 start = Flat(ai->position());
        for (int i = 0; i < static_cast<int>(a.route.size()); ++i) {
            const Vector3 w = start + a.RouteWaypoint(i);
            if (std::abs(w.x) < kRouteEdge) route.waypoints.push_back(w);
        }
        routes_.push_back(std::move(route));
    }
}

Vector3 BotQuarterback::Predict(const PlayerAI& receiver, float seconds) const {
    Vector3 at = Flat(receiver.position());
    const Route* route = nullptr;
    for (const Route& r : routes_) {
        if (r.index == receiver.index) route = &r;
    }
    // He runs his route at nearly full speed, then straight down the field.
    const float speed = std::max(math::Magnitude(Flat(receiver.velocity())), 0.85f * receiver.maxSpeed());
    float left = speed * seconds;
    if (route) {
        for (std::size_t i = route->next; i < route->waypoints.size() && left > 0; ++i) {
            const Vector3 leg = route->waypoints[i] - at;
            const float length = math::Magnitude(leg);
            if (length >= left) return at + leg * (left / length);
            at = route->waypoints[i];
            left -= length;
        }
    }
    return at + Vector3{0, 0, left};
}

void BotQuarterback::Read() {
    const Field field = ReadField();
    const SkillProfile& profile = ProfileOf(skill_);
    for (Route& route : routes_) {
        for (const PlayerAI* r : field.receivers) {
            if (r->index != route.index) continue;
            while (route.next < route.waypoints.size() &&
                   math::Magnitude(Flat(route.waypoints[route.next] - r->position())) < 1.2f)
                ++route.next;
        }
    }
    const float readTime = static_cast<float>(phaseFrames_) * FrameTime();
    if (GameManager().fieldGoalTry) {
        // The kick goes at once, before the rush arrives.
        if (PlanKick(field)) {
            xr_.input(Side::Left).thumbstick = {0, 0};
            EnterPhase(Phase::WindUp);
        }
        return;
    }
    float nearest = std::numeric_limits<float>::infinity();
    bool free = false;
    for (const PlayerAI* d : field.defenders) {
        const float distance = math::Magnitude(Flat(d->position() - field.me));
        nearest = std::min(nearest, distance);
        if (distance < profile.pressureDistance && ComesFree(field, *d)) free = true;
    }
    const bool pressed = readTime > 0.25f && (free || nearest < 1.6f);
    const float toGo = YardSticks().lineToGain - FieldPosition().z;
    // On fourth down only the line to gain matters: anything short of it gives up the ball.
    const bool lastDown = YardSticks().down >= 4;
    const bool desperate = Behind() && GameManager().timeLeft < 6;
    const float needGain = desperate ? 100 - FieldPosition().z - 3 : lastDown ? toGo : -3;
    const auto release = [this] {
        xr_.input(Side::Left).thumbstick = {0, 0};
        EnterPhase(Phase::WindUp);
    };
    if (pressed && skill_ != BotSkill::Novice) {
        // Hit the man who is open now, short or not; else the ball goes away, not into a sack.
        if (PlanThrow(field, Window(0.1f), needGain) || (!lastDown && PlanThrowAway(field))) return release();
    }
    if (readTime >= profile.firstRead) {
        const float span = std::max(0.1f, profile.pocketTime - profile.firstRead);
        const float late = engine::math::Clamp((readTime - profile.firstRead) / span, 0.0f, 1.0f);
        // First look for the line to gain, then take what is open.
        const float wanted = late < 0.4f ? std::min(toGo, 12.0f) * profile.wantedShare : -3;
        if (PlanThrow(field, Window(0.15f * late), std::max(wanted, needGain))) return release();
    }
    if (readTime >= profile.pocketTime) {
        // Nobody open: run when the way ahead is clear, else throw it away.
        bool laneOpen = true;
        for (const PlayerAI* d : field.defenders) {
            const Vector3 to = Flat(d->position() - field.me);
            if (to.z > -1 && math::Magnitude(to) < 5.5f) laneOpen = false;
        }
        // Where the defense keeps little of what it touches, a covered man is still the better ball.
        const float risk = profile.risk + profile.riskPerRound * static_cast<float>(Conference().round);
        if (!laneOpen && PlanThrow(field, Window(lastDown ? 1.0f : risk), needGain)) return release();
        if (!laneOpen && !lastDown && skill_ != BotSkill::Novice && PlanThrowAway(field)) return release();
        EnterPhase(Phase::Running);
        return;
    }
    if (readTime < profile.dropTime) {
        // The drop: a few steps straight back from the line.
        xr_.input(Side::Left).thumbstick = StickFor(field, Vector3{0, 0, -1});
    } else if (nearest < 5) {
        Scramble(field, false);
    } else {
        xr_.input(Side::Left).thumbstick = {0, 0};
    }
}

bool BotQuarterback::AimAt(const BotField& field, const Vector3& catchPoint, float flight, int receiver, int frames) {
    const float dt = FrameTime();
    const float power = GameManager().ThrowPower();
    if (!field.cameraRig || power <= 0 || flight <= 0) return false;
    const Vector3 release = field.cameraRig->TransformPoint(kReleasePoint);
    const Vector3 carry = field.body ? field.body->velocity() * Pickupable::CARRY_FACTOR : Vector3{0, 0, 0};
    const Vector3 velocity = (catchPoint - release - 0.5f * engine::Physics::gravity * flight * flight) / flight;
    // The same arm throws harder when the throw is a kick (the game raises its power).
    const float boost = GameManager().saveGame.throwPower > 0 ? power / GameManager().saveGame.throwPower : 1;
    if (math::Magnitude(velocity) > kMaxPassSpeed * boost) return false;
    current_ = {};
    current_.receiver = receiver;
    current_.catchPoint = catchPoint;
    current_.ballVelocity = velocity;
    current_.carry = carry;
    handVelocity_ = math::Inverse(field.cameraRig->rotation()) * ((velocity - carry) / power);
    const Vector3 handAtRelease = kReleasePoint - math::Inverse(field.cameraRig->rotation()) * field.ballOffHand;
    motionFrames_ = frames > 0 ? frames : ProfileOf(skill_).throwFrames;
    handStart_ = handAtRelease - handVelocity_ * (static_cast<float>(motionFrames_) * dt);
    return true;
}

bool BotQuarterback::PlanThrow(const BotField& field, float needed, float minGain) {
    if (!field.cameraRig || field.receivers.empty() || GameManager().ThrowPower() <= 0) return false;
    const SkillProfile& profile = ProfileOf(skill_);
    const float dt = FrameTime();
    const Vector3 gravity = engine::Physics::gravity;
    const Vector3 release = field.cameraRig->TransformPoint(kReleasePoint);
    const float lead = static_cast<float>(profile.windUpFrames + profile.throwFrames) * dt;
    const float line = FieldPosition().z;
    const float toGo = YardSticks().lineToGain - line;

    const float caution = profile.caution + profile.cautionPerRound * static_cast<float>(Conference().round);
    float bestScore = -std::numeric_limits<float>::infinity();
    int bestReceiver = -1;
    Vector3 bestPoint{0, 0, 0};
    float bestFlight = 0;
    // The read's phase began at the snap.
    const float sinceSnap = static_cast<float>(phaseFrames_) * dt;
    for (const PlayerAI* receiver : field.receivers) {
        const Vector3 at = Flat(receiver->position());
        if (sinceSnap < profile.separationTime) {
            float separation = std::numeric_limits<float>::infinity();
            for (const PlayerAI* d : field.defenders) separation = std::min(separation, math::Magnitude(Flat(d->position()) - at));
            if (separation < profile.separation) continue;
        }
        const Vector3 run = Flat(receiver->velocity());
        const float speed = receiver->maxSpeed();
        // The catch point leads him into space: along his route, or ahead of him and off to
        // either side, where he can turn to it once the ball is in the air.
        const Vector3 heading = math::SqrMagnitude(run) > 1 ? math::Normalized(run) : Vector3{0, 0, 1};
        for (int option = 0; option < 6; ++option) {
            float flight = 0.8f;
            Vector3 catchPoint = at;
            for (int i = 0; i < 4; ++i) {
                const float t = lead + flight;
                if (option == 0) {
                    catchPoint = Predict(*receiver, t);
                } else {
                    const float angle = static_cast<float>(option - 3) * 0.4f;  // -0.8 to 0.8 radians
                    const float c = std::cos(angle), s = std::sin(angle);
                    const Vector3 direction{heading.x * c + heading.z * s, 0, heading.z * c - heading.x * s};
                    catchPoint = at + direction * (std::max(math::Magnitude(run), 0.8f * speed) * t * (option == 3 ? 1.0f : 0.85f));
                }
                catchPoint.y = kCatchHeight;
                const float distance = math::Magnitude(Flat(catchPoint - release));
                // Farther passes go faster and higher, as a passer throws them.
                flight = std::max(0.45f, distance / engine::math::Clamp(8 + distance * 0.45f, 12.0f, 21.0f));
            }
            if (std::abs(catchPoint.x) > kSideline || catchPoint.z > 108 || catchPoint.z < -8) continue;
            const float gain = catchPoint.z - line;
            if (gain < minGain) continue;
            const Vector3 velocity = (catchPoint - release - 0.5f * gravity * flight * flight) / flight;
            if (math::Magnitude(velocity) > kMaxPassSpeed) continue;
            const float ballTime = lead + flight;
            // He must get there with the ball.
            const float receiverTime = math::Magnitude(Flat(catchPoint - at)) / std::max(1.0f, speed);
            if (receiverTime > ballTime + 0.15f) continue;

            // The defender's best chance at the ball where a hand can reach it on its way down.
            float margin = std::numeric_limits<float>::infinity();
            for (const float part : {0.7f, 0.85f, 1.0f}) {
                const float t = flight * part;
                const Vector3 point = release + velocity * t + 0.5f * gravity * t * t;
                if (point.y > kReachHeight) continue;
                for (const PlayerAI* d : field.defenders) {
                    const float reach = math::Magnitude(Flat(d->position() - point)) - 1.0f;
                    margin = std::min(margin, reach / std::max(1.0f, d->maxSpeed()) - (lead + t));
                }
            }
            if (margin < needed) continue;
            // Room counts for more where the defense keeps more of what it touches.
            // The run after the catch: the room ahead of the catch point.
            float room = 12;
            for (const PlayerAI* d : field.defenders) {
                const Vector3 to = Flat(d->position() - catchPoint);
                if (to.z > -2) room = std::min(room, math::Magnitude(to));
            }
            float score = caution * std::min(margin, 1.0f) + profile.gainWeight * gain + profile.roomWeight * room;
            if (gain >= toGo) score += 0.8f;
            if (catchPoint.z >= 100.5f) score += 1.5f;
            if (score <= bestScore) continue;
            bestScore = score;
            bestReceiver = receiver->index;
            bestPoint = catchPoint;
            bestFlight = flight;
        }
    }
    if (bestReceiver < 0) return false;
    if (profile.aimError > 0) {
        std::normal_distribution<float> scatter(0, profile.aimError);
        bestPoint.x += scatter(random_);
        bestPoint.z += scatter(random_);
    }
    return AimAt(field, bestPoint, bestFlight, bestReceiver);
}

bool BotQuarterback::KickPreSnap() {
    const GameManagerRecord& gm = GameManager();
    auto& right = xr_.input(Side::Right);
    if (!gm.exhibitionMode || gm.state != PlayState::Start || YardSticks().down < 4) return false;
    if (!kickCalled_) {
        kickCalled_ = true;
        const FourthDown situation{FieldPosition().z, YardSticks().lineToGain - FieldPosition().z,
                                   gm.score() - gm.opponentScore, gm.timeLeft};
        kickCall_ = static_cast<int>(CoachCall(situation));
    }
    switch (static_cast<FourthDownCall>(kickCall_)) {
        case FourthDownCall::Punt:
            // Held until the punt has handed the ball over.
            right.buttonOne = true;
            return true;
        case FourthDownCall::FieldGoal:
            right.buttonTwo = !gm.fieldGoalTry;
            // The kicking team lines up while the view blinks back in.
            return !gm.fieldGoalTry || engine::Time::time - HandStatics().lastPlayChange < 1.4f;
        case FourthDownCall::GoForIt: break;
    }
    return false;
}

bool BotQuarterback::PlanKick(const BotField& field, const KickMotion& motion) {
    if (!field.cameraRig) return false;
    const Vector3 release = field.cameraRig->TransformPoint(kReleasePoint);
    // Between the uprights, halfway up them.
    Vector3 target{0, 7, 110};
    const float aimError = ProfileOf(skill_).aimError;
    if (aimError > 0) target.x += std::normal_distribution<float>(0, aimError * 0.6f)(random_);
    // The slowest arc that gets there and starts the hand's motion high enough.
    std::vector<std::pair<float, float>> arcs;  // speed, flight
    for (float flight = 0.8f; flight <= 5.0f; flight += 0.05f) {
        const Vector3 v = (target - release - 0.5f * engine::Physics::gravity * flight * flight) / flight;
        arcs.emplace_back(math::Magnitude(v), flight);
    }
    std::stable_sort(arcs.begin(), arcs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int frames = std::min(ProfileOf(skill_).throwFrames, motion.maxFrames);
    for (const auto& [speed, flight] : arcs) {
        if (!AimAt(field, target, flight, -1, frames)) return false;
        if (handStart_.y >= motion.lowestHand) return true;
    }
    return false;
}

bool BotQuarterback::PlanThrowAway(const BotField& field) {
    // Into the turf a few yards to the side with the fewest defenders, where nobody can reach it.
    float balance = 0;
    for (const PlayerAI* d : field.defenders) balance += d->position().x > field.me.x ? 1.0f : -1.0f;
    float side = balance > 0 ? -1.0f : 1.0f;
    if (std::abs(field.me.x + side * 5) > kSideline) side = -side;
    const Vector3 target = field.me + Vector3{side * 5, 0, -1.5f} - Vector3{0, field.me.y + 0.5f, 0};
    if (!AimAt(field, target, 0.45f, -1)) return false;
    return true;
}

void BotQuarterback::WindUp() {
    auto& right = xr_.input(Side::Right);
    const int frames = ProfileOf(skill_).windUpFrames;
    const float t = std::min(1.0f, static_cast<float>(phaseFrames_) / static_cast<float>(frames));
    right.position = math::Lerp(right.position, handStart_, t);
    if (phaseFrames_ >= frames) {
        right.position = handStart_;
        current_.handPath.clear();
        EnterPhase(Phase::Throwing);
    }
}

void BotQuarterback::Throw() {
    auto& right = xr_.input(Side::Right);
    right.position += handVelocity_ * FrameTime();
    current_.handPath.push_back(right.position);
    if (phase_ == Phase::Throwing && phaseFrames_ >= motionFrames_) {
        right.indexTrigger = 0;
        current_.releaseFrame = static_cast<int>(current_.handPath.size()) - 1;
        EnterPhase(Phase::FollowThrough);
    } else if (phase_ == Phase::FollowThrough && phaseFrames_ >= 3) {
        throws_.push_back(current_);
        current_ = {};
        right.position = kRightRest;
        EnterPhase(Phase::Watching);
    }
}

void BotQuarterback::Receive() {
    const Field field = ReadField();
    engine::GameObject* ball = engine::FindWithTag("Football");
    if (!field.cameraRig || !ball) return;
    const Vector3 me = field.me;
    // Run at the catch point, or at the ball's track without a marker.
    Vector3 goal = Offense::CatchAreaActive() ? Offense::CatchAreaPosition() : ball->transform().position();
    const Vector3 toGoal = Flat(goal - me);
    engine::Vector2 stick{0, 0};
    if (engine::math::Magnitude(toGoal) > 0.3f) {
        if (GameManager().saveGame.catchScheme == CatchScheme::CatchZone && Offense::CatchAreaActive()) {
            stick = {0, 1};  // forward runs straight at the catch area
        } else {
            const Vector3 local = engine::math::Inverse(field.cameraRig->rotation()) * engine::math::Normalized(toGoal);
            stick = {local.x, local.z};
        }
    }
    xr_.input(Side::Left).thumbstick = stick;
    // Reach for the ball once it is near: the hand goes where the ball is, within arm's length.
    auto& right = xr_.input(Side::Right);
    const Vector3 ballLocal = engine::math::Inverse(field.cameraRig->rotation()) *
                              (ball->transform().position() - field.cameraRig->position());
    const Vector3 shoulder{0.2f, 1.5f, 0};
    const Vector3 reach = engine::math::ClampMagnitude(ballLocal - shoulder, 0.8f);
    right.position = shoulder + reach;
    const float distance = engine::math::Magnitude(ballLocal - right.position);
    right.indexTrigger = distance < 0.45f ? 1.0f : 0.0f;
}

void BotQuarterback::Run() {
    const Field field = ReadField();
    // Still behind the line with the way shut after a couple of seconds: the ball goes away.
    const float running = static_cast<float>(phaseFrames_) * FrameTime();
    if (GameManager().state == PlayState::Snapped && running > 1.5f && PlanThrowAway(field)) {
        xr_.input(Side::Left).thumbstick = {0, 0};
        EnterPhase(Phase::WindUp);
        return;
    }
    Scramble(field, true);
}

void BotQuarterback::Scramble(const BotField& field, bool run) {
    // The open lane: of the directions ahead (or across the pocket when not running), the one whose
    // point a few yards on is farthest from every defender.
    const float line = FieldPosition().z;
    Vector3 best{0, 0, 1};
    float bestScore = -std::numeric_limits<float>::infinity();
    for (int step = -4; step <= 4; ++step) {
        const float angle = static_cast<float>(step) * (run ? 20.0f : 30.0f) * 0.017453293f;
        Vector3 direction{std::sin(angle), 0, std::cos(angle)};
        if (!run) direction = Vector3{std::sin(angle + 1.5707964f * static_cast<float>(scrambleSide_)), 0, 0} +
                              Vector3{0, 0, field.me.z < line - 7 ? 0.3f : -0.1f};
        direction = math::Normalized(direction);
        const Vector3 ahead = field.me + direction * 4.0f;
        if (std::abs(ahead.x) > kSideline - 1) continue;
        float clear = std::numeric_limits<float>::infinity();
        for (const PlayerAI* d : field.defenders) clear = std::min(clear, math::Magnitude(Flat(d->position() - ahead)));
        const float score = std::min(clear, 8.0f) + (run ? 0.6f * direction.z : 0.0f);
        if (score > bestScore) {
            bestScore = score;
            best = direction;
        }
    }
    xr_.input(Side::Left).thumbstick = StickFor(field, best);
}

}  // namespace app
