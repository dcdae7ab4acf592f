#include "app/sim/bot_kicking.h"

namespace app {

const char* FourthDownCallName(FourthDownCall call) {
    switch (call) {
        case FourthDownCall::GoForIt: return "go for it";
        case FourthDownCall::Punt: return "punt";
        case FourthDownCall::FieldGoal: return "field goal";
    }
    return "";
}

FourthDownCall CoachCall(const FourthDown& s) {
    const bool inRange = s.yardLine >= FIELD_GOAL_RANGE;
    // Three points are worth nothing when more is needed and little time is left to get it.
    const bool needsTouchdown = s.lead < -3 && s.timeLeft < 150;
    // The last play of the game: kick when three points tie, win or add to a lead.
    if (s.timeLeft < 10) return inRange && s.lead >= -3 ? FourthDownCall::FieldGoal : FourthDownCall::GoForIt;
    if (needsTouchdown) return FourthDownCall::GoForIt;
    // Inches from a first down or a touchdown: go for it where a failure costs little.
    if (s.toGo <= 1 && s.yardLine >= 45) return FourthDownCall::GoForIt;
    if (inRange) return FourthDownCall::FieldGoal;
    // Behind late between the 40s: the ball is worth more than field position.
    if (s.lead < 0 && s.timeLeft < 240 && s.yardLine >= 40 && s.toGo <= 5) return FourthDownCall::GoForIt;
    return FourthDownCall::Punt;
}

}  // namespace app
