// Passing statistics kept alike for the career (SaveGame) and the current series (SeriesStats).
#include <algorithm>
#include <limits>

#include "game/core/save_game.h"

namespace {

// Works for any record type that has these field names, so a counter renamed in one must be
// renamed in both. Yards are added whatever the result is, and a touchdown counts as a completion
// too.
template <class Record>
void RecordPassAttempt(Record& record, float yards, PassAttemptResult result) {
    CountOne(record.passAttempts);
    AddYards(record.passingYards, yards);
    switch (result) {
        case PassAttemptResult::Interception: CountOne(record.interceptions); break;
        case PassAttemptResult::Touchdown:
            CountOne(record.passTds);
            CountOne(record.passesCompleted);
            break;
        case PassAttemptResult::Completion: CountOne(record.passesCompleted); break;
        case PassAttemptResult::Incomplete: break;
    }
}

}  // namespace

// Stops at the largest int, because overflowing a signed integer is undefined behaviour.
void CountOne(int& counter) {
    if (counter < std::numeric_limits<int>::max()) ++counter;
}

void AddYards(float& total, float yards) { total = std::clamp(total + yards, -MAX_CAREER_YARDS, MAX_CAREER_YARDS); }

// Four parts, each clamped to 0..2.375, are summed and scaled. For 20 attempts, 12 completions,
// 150 yards, 1 touchdown and 1 interception they are 1.5, 1.125, 1 and 1.125; 4.75 / 6 * 100 gives
// about 79.2. With all four at the cap the result is about 158.3.
float PasserRating(int attempts, int completed, float yards, int touchdowns, int interceptions) {
    // Guards the divisions below when no pass has been thrown.
    if (attempts <= 0) return 0;
    constexpr float kCap = 2.375f;
    const float a = static_cast<float>(attempts);
    const float completion = std::clamp((static_cast<float>(completed) / a - 0.3f) * 5, 0.0f, kCap);
    const float gain = std::clamp((yards / a - 3) * 0.25f, 0.0f, kCap);
    const float scoring = std::clamp(static_cast<float>(touchdowns) / a * 20, 0.0f, kCap);
    const float safety = std::clamp(kCap - static_cast<float>(interceptions) / a * 25, 0.0f, kCap);
    return (completion + gain + scoring + safety) / 6 * 100;
}

void SaveGame::PassAttemptMade(float yards, PassAttemptResult result) { RecordPassAttempt(*this, yards, result); }

void SeriesStats::PassAttemptMade(float yards, PassAttemptResult result) { RecordPassAttempt(*this, yards, result); }

float SeriesStats::SeriesPasserRating() const {
    return PasserRating(passAttempts, passesCompleted, passingYards, passTds, interceptions);
}

void SeriesStats::ClearStats() { *this = SeriesStats{}; }
