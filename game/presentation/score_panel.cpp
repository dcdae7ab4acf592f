/*
 * Fills the score panels from the game's shared state and runs the counter and the wall clock
 * beside them. Start sets what stays fixed for the panel, the names, colours and round, and then
 * opens Update, which polls the scores, clocks and down each frame. Each polled text has a
 * remembered key holding just what the text shows, so a label is formatted and written only when
 * its key changes. The displayed clock may trail the real one and catch up at a set speed.
 */
#include "game/presentation/score_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/text_case.h"
#include "engine/core/time.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/presentation/team_colors.h"

namespace {

void AddName(std::string& list, const char* name) {
    if (!list.empty()) list += ", ";
    list += name;
}

// Pads with a leading zero: 7 gives "07", while 120 stays "120".
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// A label that was not assigned is skipped, so a panel may carry only some of the texts.
void SetText(const engine::Ref<engine::TextLabel>& label, std::string text) {
    if (label) label->text = std::move(text);
}

// True, and `shown` takes `now`, when a text no longer shows `now`.
template <class T>
bool Changed(std::optional<T>& shown, const T& now) {
    // An empty `shown` differs from every value, so the first call always reports a change and the
    // text gets its first writing.
    if (shown == now) return false;
    shown = now;
    return true;
}

// Minutes and seconds of the clock's text.
std::pair<int, int> ClockParts(float seconds) {
    // 75.5 seconds gives 1 and 15; the fraction is dropped.
    return {static_cast<int>(std::floor(seconds / 60)), static_cast<int>(std::floor(std::fmod(seconds, 60.0f)))};
}

// The down as shown (any other than 2 to 4 shows as the first) and the yards to go, -1 for goal.
std::pair<int, int> DownParts(int down, float lineToGain, float ballZ) {
    const int shownDown = down >= 2 && down <= 4 ? down : 1;
    return {shownDown, lineToGain >= 100 ? -1 : ScorePanel::YardsToGo(lineToGain, ballZ)};
}

}  // namespace

void ScorePanel::Start() {
    // Labels whose absence is logged. `playClock` is not among them, so a panel without one raises
    // no error.
    const std::pair<const char*, const engine::Ref<engine::TextLabel>*> required[] = {
        {"nameO", &nameO},   {"nameD", &nameD},   {"scoreO", &scoreO},
        {"scoreD", &scoreD}, {"clock", &clock},   {"downAndDist", &downAndDist},
        {"total", &total},   {"record", &record}, {"round", &round}};
    std::string missing;
    for (const auto& [field, label] : required) {
        if (!*label) AddName(missing, field);
    }
    if (!backgroundO) AddName(missing, "backgroundO");
    if (!backgroundD) AddName(missing, "backgroundD");
    if (!missing.empty()) {
        engine::Log::Error("ScorePanel on '" + name() + "' lacks " + missing + "; it shows what it has");
    }

    const auto& gm = GameManager();
    const auto& conference = Conference();
    // Starts at the real time, so a clock that catches up does not run up from zero.
    displayClockTime = gm.timeLeft;
    const engine::Color primary = gm.primaryColor();
    const Team& opponent = conference.opponent();
    if (backgroundO) backgroundO->color = primary;
    // The opponent's second colour is taken when ColorDiff returns false for the first against the
    // player's colour.
    if (backgroundD) backgroundD->color = ColorDiff(opponent.color, primary) ? opponent.color : opponent.color2;
    SetText(nameO, engine::Uppercase(conference.userTeam().name));
    SetText(nameD, engine::Uppercase(opponent.name));
    const int r = conference.round;
    // Rounds count from 0, so 0 reads "1st"; a round outside the list leaves the label as it was.
    if (r >= 0 && r < static_cast<int>(rounds.size())) SetText(round, rounds[static_cast<std::size_t>(r)]);
    // Set even when labels are missing, since the panel goes on with those it has.
    complete_ = true;
}

// Every text is formatted and written only when what it shows changes: most frames change none.
void ScorePanel::Update() {
    if (!complete_) return;
    const auto& gm = GameManager();
    // Every score from a hundred up reads the same.
    if (Changed(shownScoreO_, std::min(gm.score(), 100))) {
        SetText(scoreO, gm.score() >= 100 ? "ER" : std::to_string(gm.score()));
    }
    if (Changed(shownScoreD_, gm.opponentScore)) SetText(scoreD, std::to_string(gm.opponentScore));
    if (Changed(shownTotal_, gm.totalScore)) {
        SetText(total, scoreboard ? "Total: " + std::to_string(gm.totalScore) : std::to_string(gm.totalScore));
    }
    // `scoreboard` is tested first, so other panels never touch the record's label or its key.
    if (scoreboard && Changed(shownRecord_, gm.saveGame.highScore)) {
        SetText(record, "Record: " + std::to_string(gm.saveGame.highScore));
    }
    UpdateClock();
    // Whole seconds, rounded down: 9.7 reads "09", and the label is written about once a second
    // while the clock runs.
    const int playSeconds = static_cast<int>(std::floor(gm.playClock));
    if (Changed(shownPlayClock_, playSeconds)) SetText(playClock, TwoDigits(playSeconds));
    // Down and distance are refreshed only in the Start state; in other states the text stays as
    // it last was.
    if (gm.state == PlayState::Start) {
        const float lineToGain = YardSticks().lineToGain, ballZ = FieldPosition().z;
        if (Changed(shownDown_, DownParts(YardSticks().down, lineToGain, ballZ))) {
            SetText(downAndDist, DownAndDistanceText(YardSticks().down, lineToGain, ballZ));
        }
    }
}

void ScorePanel::UpdateClock() {
    const float timeLeft = GameManager().timeLeft;
    if (!lerpClockTime) {
        displayClockTime = timeLeft;
    } else if (displayClockTime != timeLeft) {
        // The most the shown clock may move this frame: at a catch-up speed of 60 and a 0.02 s
        // frame, 1.2 seconds of clock.
        const float step = catchupSpeed * engine::Time::deltaTime;
        // Closer than one step, it lands exactly on the real time; stepping on would overshoot and
        // swing around it.
        if (std::abs(displayClockTime - timeLeft) < step) {
            displayClockTime = timeLeft;
        } else {
            displayClockTime += displayClockTime < timeLeft ? step : -step;
        }
    }
    // The key is minutes and seconds, so moving from 75.5 to 75.2 writes nothing.
    if (Changed(shownClock_, ClockParts(displayClockTime))) SetText(clock, ClockText(displayClockTime));
}

std::string ScorePanel::ClockText(float seconds) {
    const auto [minutes, secs] = ClockParts(seconds);
    if (minutes == 0) return " :" + TwoDigits(secs);
    return std::to_string(minutes) + ":" + TwoDigits(secs);
}

int ScorePanel::YardsToGo(float lineToGain, float ballZ) {
    // The line to gain is the spot plus ten in floats: 30.7 - 20.7 comes out a hair over 10, and
    // ten yards to go must not read as eleven.
    constexpr float kRounding = 1e-3f;
    // Taking the tolerance off before rounding up turns 10.000002 into 10 rather than 11, while
    // 4.2 still gives 5.
    return static_cast<int>(std::ceil(lineToGain - ballZ - kRounding));
}

std::string ScorePanel::DownAndDistanceText(int down, float lineToGain, float ballZ) {
    static constexpr const char* kDowns[] = {"1st", "2nd", "3rd", "4th"};
    const char* downText = down >= 2 && down <= 4 ? kDowns[down - 1] : kDowns[0];
    // The same limit and the same range of downs as in DownParts; they must change together, or
    // the label would miss a change.
    if (lineToGain >= 100) return std::string(downText) + " & Goal";
    return std::string(downText) + " & " + std::to_string(YardsToGo(lineToGain, ballZ));
}

// With a delay of 1, round 3 and a total of 90, a timer of 2.5 shows 1.5 / 3 * 90 = 45. The
// elapsed time is capped at the round number, so the count stops at the total.
void ScoreCounter::Update() {
    timer += engine::Time::deltaTime;
    if (timer < delay) return;
    auto* label = GetComponent<engine::TextLabel>();
    if (!label) return;
    const int round = Conference().round;
    const int total = GameManager().totalScore;
    // Round 0 counts nothing up: the total is shown as 0.
    const float shown = round > 0 ? std::min(timer - delay, static_cast<float>(round)) / round * total : 0.0f;
    label->text = std::to_string(static_cast<int>(shown));
}

void TextClock::Start() {
    // A label assigned beforehand wins over the one on this object.
    if (!textClock) textClock = GetComponent<engine::TextLabel>();
}

void TextClock::Update() {
    if (!textClock) return;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // Converts to the device's time zone, writing into the caller's own struct rather than a
    // shared one.
    localtime_r(&now, &local);
    textClock->text = Format(local.tm_hour, local.tm_min);
}

// Hours run from 0 to 23 as Update passes them: 9 and 5 give "09:05".
std::string TextClock::Format(int hours, int minutes) { return TwoDigits(hours) + ":" + TwoDigits(minutes); }
