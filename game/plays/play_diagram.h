#pragma once
// The playbook for people: which control selects a play, and a small text drawing of it.
#include <string>

#include "game/plays/plays.h"

struct PlayControl {
    const char* hand;       // "right" or "left"
    const char* direction;  // "left", "up", "right" or "down"
};

// The thumbstick push that selects play number playNum (0 to 7).
PlayControl PlayControlFor(int playNum);

// The formation and routes seen from behind the passer, four characters to three yards across and
// a line to two yards along the field: digits are the players by index at their start, "Q" the passer, "." the
// routes, an arrowhead each route's end; the line of scrimmage is the dashed row with the ball "o".
// mirrored draws the play flipped left to right, as it runs while mirrored.
std::string PlayDiagram(const Play& play, bool mirrored);
