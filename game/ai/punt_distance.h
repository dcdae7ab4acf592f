#pragma once
// How far punts carry, drawn from the engine's random source. The player's punt is called from
// the special-teams control, the opponent's from its simulated drive.
namespace Punts {

// The player's punt (yards).
inline constexpr float PUNT_MEAN = 45;
inline constexpr float PUNT_SIGMA = 15;
// From this yard line on the punt is aimed at the opponent's 5-yard line.
inline constexpr float PUNT_AIM_LINE = 55;
inline constexpr float PUNT_AIM_SIGMA = 10;
// The opponent's punt: 40 yards plus 2.5 a round on average.
inline constexpr float OPP_PUNT_MEAN_MIN = 40;
inline constexpr float PUNT_MEAN_PER_DIFF = 2.5f;

// A punt by the player's team from yard line z.
float UserPunt(float z);
// A punt by the opponent from `ownLine` yards off its own goal line.
float OpponentPunt(float ownLine, int round);

}  // namespace Punts
