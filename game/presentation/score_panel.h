#pragma once
// Text fields of the stadium's score panels and the small counters beside them.
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"

class ScorePanel : public engine::Component {
public:
    bool scoreboard = false;
    engine::Ref<engine::Image> backgroundO, backgroundD;
    engine::Ref<engine::TextLabel> nameO, nameD, scoreO, scoreD, clock, playClock, downAndDist, total, record, round;
    bool lerpClockTime = false;
    float catchupSpeed = 60;  // seconds of clock per second
    std::array<std::string, 8> rounds{"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
    float displayClockTime = 0;

    void Start() override;
    void Update() override;

    // "1:15" for 75 s; a blank before the colon under a minute (" :45").
    static std::string ClockText(float seconds);
    // Whole yards to go, rounded up: 4.2 yards is 5 to go.
    static int YardsToGo(float lineToGain, float ballZ);
    // "3rd & 5", "1st & Goal".
    static std::string DownAndDistanceText(int down, float lineToGain, float ballZ);

private:
    void UpdateClock();
    bool complete_ = false;
    // What each text shows now, so it is written only when that changes.
    std::optional<int> shownScoreO_, shownScoreD_, shownTotal_, shownRecord_, shownPlayClock_;
    std::optional<std::pair<int, int>> shownClock_, shownDown_;
};

// Counts up to the total score over as many seconds as the round number, after a delay.
class ScoreCounter : public engine::Component {
public:
    float delay = 1;
    float timer = 0;

    void Update() override;
};

// The device's local time as HH:MM.
class TextClock : public engine::Component {
public:
    engine::Ref<engine::TextLabel> textClock;

    void Start() override;
    void Update() override;
    static std::string Format(int hours, int minutes);
};
