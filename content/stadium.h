#pragma once
// The world a field scene stands in: ground, the marked field, goal posts, stands and walls, the big
// screen with its clocks and the score panels. Gameplay objects are added by the field builder.
#include <string>

#include "engine/math/math.h"

namespace content {

enum class StadiumKind : int { Home, BonusStadium1, BonusStadium2, ChampBowl };

// Layers of the field scenes. The ground holds players up but lets the ball through (a ball has
// landed once its centre is below the ground); lined-up players do not shove each other.
namespace layers {
inline constexpr int Default = 0;
inline constexpr int Ground = 8;
// Players stand on these while they line up, so neither teammates nor opponents shove each other
// before the snap; the snap puts every player on the default layer, where all of them meet.
inline constexpr int Player = 9;  // the player's team
inline constexpr int Opponent = 14;
// The human player's hit box: the others run into it; his throws leave through it.
inline constexpr int Quarterback = 15;
// The body the thumbsticks drive: it only glides over the ground.
inline constexpr int QuarterbackBody = 16;
inline constexpr int Ball = 10;
inline constexpr int Stadium = 11;
inline constexpr int Hand = 12;
inline constexpr int Trigger = 13;  // handoff reaches: they meet only hands
// The helmets: hands take them, the ground and the stands hold them, nothing of the play meets them.
inline constexpr int Helmet = 17;
// The passer's own body: seen by every camera but his own eyes.
inline constexpr int PasserModel = 18;
}  // namespace layers

// Sets the collision matrix the field scenes rely on.
void SetFieldLayerCollisions();

struct StadiumLook {
    StadiumKind kind = StadiumKind::Home;
    std::string homeName = "HOME";
    engine::Color homeColor{0.1f, 0.2f, 0.6f, 1};
    engine::Color homeColor2{1, 1, 1, 1};
};

// Builds the static world under a root object named "Stadium". Returns nothing: the parts are
// found by name ("Ground", "Field", "JumboTron", "ScorePanel") and tag ("Stadium").
void BuildStadium(const StadiumLook& look);

// The strips of the big screen ("JumboTron") that the pictures built on it later fill, in the
// board's own frame: the outcome banner's line above the live picture and the ticker along the
// bottom edge.
struct BoardStrips {
    float bannerY, bannerFontSize, tickerY, tickerWidth;
};
BoardStrips BigScreenStrips();

}  // namespace content
