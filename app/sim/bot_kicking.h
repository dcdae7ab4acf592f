#pragma once
// What a coach calls on fourth down in an exhibition game, where the ball can be punted away or
// kicked through the posts: go for it, punt, or try a field goal, by the distance to go, the field
// position, the score and the clock.
#include <cstdint>

namespace app {

enum class FourthDownCall : std::int32_t { GoForIt, Punt, FieldGoal };

const char* FourthDownCallName(FourthDownCall call);

struct FourthDown {
    float yardLine = 20;  // the line of scrimmage, the player's team's own yard line
    float toGo = 10;      // yards to the line to gain
    int lead = 0;         // the player's score less the opponent's
    float timeLeft = 1200;
};

// The longest field goal the bot tries, as the yard line it is snapped from.
inline constexpr float FIELD_GOAL_RANGE = 62;

FourthDownCall CoachCall(const FourthDown& situation);

}  // namespace app
