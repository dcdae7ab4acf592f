/*
 * Follows a play from snap to whistle and words what became of it, along with advice on the throw.
 * PlayReviewer opens a play when the state leaves Start, measures the pass when the state turns to
 * Thrown, and notes spot and flags when the play stops. Outcome notifications arrive after that
 * stop, so the result is told in the following Update. The findings go into a shared record, from
 * which other code reads the last throw and the last result.
 */
#include "game/presentation/play_review.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/modes/conference.h"

PlayReviewRecord& PlayReview() { return Record<PlayReviewRecord>(); }

namespace {

// Closer than this to where the receiver will be, a pass came down on him.
constexpr float ON_TARGET_YARDS = 2.0f;
// Steeper than this, a pass that reached him late hung too long in the air.
constexpr float LOFTED_DEGREES = 30.0f;

// The offensive AI player's jersey number, or -1 for anything else.
int OffenseNumber(const engine::Transform* body) {
    if (!body) return -1;
    const PlayerAI* ai = body->gameObject().GetComponent<PlayerAI>();
    if (!ai || !ai->isOffense) return -1;
    return Conference().GetPlayer(true, ai->index).number;
}

// One decimal, the way the boards show yards.
std::string Tenths(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

std::string Number(int value) { return "#" + std::to_string(value); }

}  // namespace

// Returns nothing for a pass without a target and for one that was on him in time. Positive
// shortBy means the ball fell short, positive wideBy that it went to the right, so the advice
// points the other way: 3 short, -2.5 wide at 35 degrees gives "faster and flatter, more to the
// right".
std::string ThrowAdvice(const ThrowReview& r) {
    if (!r.thrown || r.target < 0) return "";
    const bool onHim = std::abs(r.shortBy) < ON_TARGET_YARDS && std::abs(r.wideBy) < ON_TARGET_YARDS;
    if (r.inTime && onHim) return "";
    std::string advice;
    auto add = [&advice](const char* word) { advice += (advice.empty() ? "" : ", ") + std::string(word); };
    if (r.shortBy >= ON_TARGET_YARDS) add(r.angle > LOFTED_DEGREES ? "faster and flatter" : "faster");
    if (r.shortBy <= -ON_TARGET_YARDS) add(r.angle > LOFTED_DEGREES ? "flatter" : "softer");
    if (r.wideBy >= ON_TARGET_YARDS) add("more to the left");
    if (r.wideBy <= -ON_TARGET_YARDS) add("more to the right");
    // No word so far means the place was right and the time was not, so the advice is about
    // arriving sooner.
    if (advice.empty()) add(r.angle > LOFTED_DEGREES ? "flatter, so it gets there sooner" : "earlier");
    return advice;
}

std::vector<std::string> CoachLines(const ThrowReview& r) {
    if (!r.thrown) return {};
    std::vector<std::string> lines{"Throw: " + Tenths(r.speed) + " yd/s at " + std::to_string(std::lround(r.angle)) +
                                   " degrees"};
    if (r.target < 0) {
        lines.push_back("No receiver could reach it");
        return lines;
    }
    const std::string to = Number(r.target);
    if (std::abs(r.shortBy) < ON_TARGET_YARDS && std::abs(r.wideBy) < ON_TARGET_YARDS) {
        lines.push_back(r.inTime ? "Right on " + to + ", in time" : "Came down where " + to + " would be, too late");
    } else {
        std::string where;
        // Both misses join into one phrase: 3.2 short and 2.5 wide gives "Came down 3.2 yd short
        // of and 2.5 yd to the right of #88".
        if (std::abs(r.shortBy) >= ON_TARGET_YARDS)
            where = Tenths(std::abs(r.shortBy)) + " yd " + (r.shortBy > 0 ? "short of" : "past");
        if (std::abs(r.wideBy) >= ON_TARGET_YARDS)
            where += (where.empty() ? "" : " and ") + Tenths(std::abs(r.wideBy)) + " yd to the " +
                     (r.wideBy > 0 ? "right" : "left") + " of";
        lines.push_back("Came down " + where + " " + to);
    }
    const std::string advice = ThrowAdvice(r);
    // A catch outranks the advice, even if the pass was measured as a miss.
    if (r.completed) {
        lines.push_back("Completed");
    } else if (!advice.empty()) {
        lines.push_back("To complete it: " + advice);
    }
    return lines;
}

std::string CoachLine(const ThrowReview& r) {
    std::string line;
    for (const std::string& part : CoachLines(r)) line += (line.empty() ? "" : "; ") + part;
    return line;
}

// Reads the ball's present velocity, so it has to run at the release, before flight or a catch
// changes it. Without a ball or its body the review stays at its defaults.
ThrowReview ReviewThrow() {
    ThrowReview r;
    const engine::GameObject* ball = engine::FindWithTag("Football");
    const auto* body = ball ? ball->GetComponent<engine::Rigidbody>() : nullptr;
    if (!body) return r;
    const engine::Vector3 v = body->velocity();
    const float flat = std::hypot(v.x, v.z);
    r.thrown = true;
    r.speed = glm::length(v);
    r.angle = glm::degrees(std::atan2(v.y, flat));
    const OffenseRecord& offense = OffenseGlobals();
    r.target = OffenseNumber(offense.catcher.get());
    // A target of -1 tells the wording that no receiver could reach the pass; the place and time
    // fields are then left unmeasured.
    if (r.target < 0 || !offense.hasCatchPoint) {
        r.target = -1;
        return r;
    }
    r.inTime = offense.catchST.time <= 0;
    // Where he is when the ball first comes down to his hands' height, if he keeps running.
    const SpaceTime& down = offense.catchableZone[0];
    // Straight-line prediction: a receiver at 40 running 8 yards a second upfield is expected at
    // 52 after 1.5 seconds. A ball coming down at 48 on that line is 4 short.
    const engine::Vector3 him = offense.catcher->position() + BodyVelocity(*offense.catcher) * down.time;
    // A ball going straight up has no ground direction, and dividing by its zero speed would spoil
    // the result, so downfield stands in.
    const engine::Vector3 along = flat > 0 ? engine::Vector3(v.x / flat, 0, v.z / flat) : engine::Vector3(0, 0, 1);
    // Flying straight downfield, (0, 0, 1), makes right (1, 0, 0).
    const engine::Vector3 right{along.z, 0, -along.x};
    const engine::Vector3 miss{him.x - down.point.x, 0, him.z - down.point.z};
    r.shortBy = glm::dot(miss, along);
    // The miss points from the ball to the man, hence the minus: man at x 10, ball at 13 gives -3
    // along right and a wideBy of 3, to the right.
    r.wideBy = -glm::dot(miss, right);
    return r;
}

std::string PlayReviewer::ResultText(const std::string& outcome, bool thrown, float yards, int target, int caughtBy,
                                     bool caughtByOffense) {
    // Without its sign; the wording below says whether it was a gain or a loss.
    const std::string gain = Tenths(std::abs(yards)) + " yards";
    // "incomplete, fourth down": the play's own outcome, then what it led to.
    if (const std::size_t comma = outcome.find(", "); comma != std::string::npos)
        return ResultText(outcome.substr(0, comma), thrown, yards, target, caughtBy, caughtByOffense) + " \u2014 " +
               outcome.substr(comma + 2);
    std::string text;
    if (outcome == "incomplete") {
        text = target >= 0 ? "Incomplete, meant for " + Number(target) : "Incomplete";
    } else if (outcome == "intercepted") {
        text = "Intercepted";
    } else if (outcome == "sacked") {
        text = "Sacked for a loss of " + gain;
    } else if (outcome == "safety") {
        text = "Safety";
    } else if (thrown && caughtByOffense) {
        text = "Complete to " + Number(caughtBy) + " for " + (yards < 0 ? "a loss of " + gain : gain);
    } else {
        text = yards < 0 ? "Loss of " + gain : "Gain of " + gain;
    }
    // These outcomes say where the play led and not how it went, so they follow the yardage: "Gain
    // of 12.0 yards — first down".
    if (outcome == "first down" || outcome == "touchdown" || outcome == "fourth down" ||
        outcome == "turnover on downs" || outcome == "hot streak")
        text += " \u2014 " + outcome;
    return text;
}

void PlayReviewer::Update() {
    const PlayState state = GameManager().state;
    const auto last = static_cast<PlayState>(lastState_);
    // Leaving Start opens a play and wipes what the previous one left. The starting spot must be
    // taken here, before the play moves it.
    if (last == PlayState::Start && state != PlayState::Start && !open_) {
        open_ = true;
        thrown_ = false;
        caughtBy_ = -1;
        caughtByOffense_ = false;
        outcome_.clear();
        startZ_ = FieldPosition().z;
        PlayReview().lastThrow = {};
    }
    // One review per play, on the frame the state turns to Thrown.
    if (open_ && state == PlayState::Thrown && last != PlayState::Thrown && !thrown_) {
        thrown_ = true;
        PlayReview().lastThrow = ReviewThrow();
    }
    // Runs a step after the stop, by when the outcome's name has come in.
    if (stopped_) Tell();
    lastState_ = static_cast<int>(state);
}

void PlayReviewer::OnPlayStop() {
    if (!open_) return;
    // The spot has moved the ball already; the outcome's listeners have not run yet.
    yards_ = FieldPosition().z - startZ_;
    const EventsRecord& events = Events();
    // The one notification names the play's weightiest outcome; a miss on third down, say, is
    // told as a fourth down, and the words say both.
    incomplete_ = events.incomplete;
    sacked_ = events.sacked;
    stopped_ = true;
}

void PlayReviewer::Outcome(const char* outcome) {
    // The first outcome named after the stop is kept; later ones and those before the stop are
    // ignored.
    if (stopped_ && outcome_.empty()) outcome_ = outcome;
    // Counted to the goal line whatever the spot says: a start at 70 makes 30 yards.
    if (outcome_ == "touchdown") yards_ = 100 - startZ_;
}

void PlayReviewer::OnCatch() {
    if (!open_) return;
    const engine::GameObject* ball = engine::FindWithTag("Football");
    // The ball must already hang on the catcher when this is called. A holder who is not an
    // offensive AI player gives -1 and does not count as a completion.
    const engine::Transform* holder = ball ? ball->transform().parent() : nullptr;
    caughtBy_ = OffenseNumber(holder);
    caughtByOffense_ = caughtBy_ >= 0;
}

void PlayReviewer::Tell() {
    stopped_ = false;
    open_ = false;
    PlayReviewRecord& review = PlayReview();
    if (!thrown_) review.lastThrow = {};
    // The ball has changed sides, so the difference between the two spots is not this offense's
    // gain.
    if (outcome_ == "intercepted" || outcome_ == "turnover on downs") yards_ = 0;
    std::string outcome = outcome_;
    // Puts the play's own ending ahead of a weightier outcome: an incomplete pass told as "fourth
    // down" becomes "incomplete, fourth down". With no outcome named, the ending stands alone.
    if (outcome != "incomplete" && outcome != "sacked" && (incomplete_ || sacked_))
        outcome = std::string(incomplete_ ? "incomplete" : "sacked") + (outcome.empty() ? "" : ", " + outcome);
    // Settled here because the stop or an interception can still undo a catch noted earlier.
    review.lastThrow.completed = thrown_ && caughtByOffense_ && !incomplete_ && outcome_ != "intercepted";
    review.lastResult = ResultText(outcome, thrown_, yards_, review.lastThrow.target, caughtBy_, caughtByOffense_);
    ++review.told;
}
