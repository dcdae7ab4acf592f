/*
 * Fills the score panel's labels and colours from the game manager and the conference.
 * ScorePanel::Start sets what stays fixed, such as names, colours and round, and Update refreshes
 * scores and clocks but does nothing until Start has finished. Static helpers do the formatting
 * without touching any label. Two smaller components count the total score up and show the time of
 * day.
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

// Pads 7 to "07" but does not shorten: 123 stays "123".
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

void SetText(const engine::Ref<engine::TextLabel>& label, std::string text) {
    if (label) label->text = std::move(text);
}

}  // namespace

void ScorePanel::Start() {
    // Missing labels are gathered into one log line. playClock is not listed because a panel may
    // do without it.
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
    // Starts at the real time, so a gliding clock does not run up from its initial value.
    displayClockTime = gm.timeLeft;
    const engine::Color primary = gm.primaryColor();
    const Team& opponent = conference.opponent();
    if (backgroundO) backgroundO->color = primary;
    // The opponent's second colour steps in when ColorDiff does not accept the first beside the
    // user's primary.
    if (backgroundD) backgroundD->color = ColorDiff(opponent.color, primary) ? opponent.color : opponent.color2;
    SetText(nameO, engine::Uppercase(conference.userTeam().name));
    SetText(nameD, engine::Uppercase(opponent.name));
    const int r = conference.round;
    // A round outside the table leaves the label's text as it was.
    if (r >= 0 && r < static_cast<int>(rounds.size())) SetText(round, rounds[static_cast<std::size_t>(r)]);
    // Set even when labels are missing, since SetText skips those.
    complete_ = true;
}

void ScorePanel::Update() {
    if (!complete_) return;
    const auto& gm = GameManager();
    // The switch comes at 100 points, the same score at which JumboTron::Update activates
    // breakEffect.
    SetText(scoreO, gm.score() >= 100 ? "ER" : std::to_string(gm.score()));
    SetText(scoreD, std::to_string(gm.opponentScore));
    if (scoreboard) {
        SetText(total, "Total: " + std::to_string(gm.totalScore));
        SetText(record, "Record: " + std::to_string(gm.saveGame.highScore));
    } else {
        SetText(total, std::to_string(gm.totalScore));
    }
    UpdateClock();
    SetText(playClock, TwoDigits(static_cast<int>(std::floor(gm.playClock))));
    // Refreshed only in the Start state, so the text keeps its last value while the ball moves
    // during a play.
    if (gm.state == PlayState::Start) {
        SetText(downAndDist, DownAndDistanceText(YardSticks().down, YardSticks().lineToGain, FieldPosition().z));
    }
}

void ScorePanel::UpdateClock() {
    const float timeLeft = GameManager().timeLeft;
    if (!lerpClockTime) {
        displayClockTime = timeLeft;
    } else if (displayClockTime != timeLeft) {
        const float step = catchupSpeed * engine::Time::deltaTime;
        // Snapping within one step stops the display from swinging around the target. With a step
        // of 0.2, going from 60 to 59.5 shows 59.8, 59.6, then 59.5.
        if (std::abs(displayClockTime - timeLeft) < step) {
            displayClockTime = timeLeft;
        } else {
            displayClockTime += displayClockTime < timeLeft ? step : -step;
        }
    }
    SetText(clock, ClockText(displayClockTime));
}

// 125.7 seconds gives 2 minutes and 5 whole seconds, "2:05"; 7.9 seconds gives " :07".
std::string ScorePanel::ClockText(float seconds) {
    const int minutes = static_cast<int>(std::floor(seconds / 60));
    const int secs = static_cast<int>(std::floor(std::fmod(seconds, 60.0f)));
    if (minutes == 0) return " :" + TwoDigits(secs);
    return std::to_string(minutes) + ":" + TwoDigits(secs);
}

int ScorePanel::YardsToGo(float lineToGain, float ballZ) {
    // The line to gain is the spot plus ten in floats: 30.7 - 20.7 comes out a hair over 10, and
    // ten yards to go must not read as eleven.
    constexpr float kRounding = 1e-3f;
    // Rounds up, so 4.2 yards reads as 5, while 10.0005 still reads as 10.
    return static_cast<int>(std::ceil(lineToGain - ballZ - kRounding));
}

std::string ScorePanel::DownAndDistanceText(int down, float lineToGain, float ballZ) {
    static constexpr const char* kDowns[] = {"1st", "2nd", "3rd", "4th"};
    // Any down outside 2 to 4 reads as "1st", which also keeps the index inside the table.
    const char* downText = down >= 2 && down <= 4 ? kDowns[down - 1] : kDowns[0];
    // A line to gain at 100 or beyond replaces the distance: third down there reads "3rd & Goal".
    if (lineToGain >= 100) return std::string(downText) + " & Goal";
    return std::string(downText) + " & " + std::to_string(YardsToGo(lineToGain, ballZ));
}

// After the delay the count takes one second per round. With round 4, total 80 and delay 1, a
// timer of 3 shows 2 / 4 * 80 = 40; the min holds it at 80 from 5 on.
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
    // A label assigned beforehand wins over the one on the same object.
    if (!textClock) textClock = GetComponent<engine::TextLabel>();
}

void TextClock::Update() {
    if (!textClock) return;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    textClock->text = Format(local.tm_hour, local.tm_min);
}

// Uses the 24-hour form: 9 and 5 give "09:05".
std::string TextClock::Format(int hours, int minutes) { return TwoDigits(hours) + ":" + TwoDigits(minutes); }
