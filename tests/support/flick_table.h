#pragma once
// The desktop throw's table of flicks, played both by the headset stand-in alone and through the
// window's own event queue: the same mouse gives the same throw either way.
#include "engine/math/math.h"

namespace testing_support {

struct FlickCase {
    int pixelsPerFrame;  // the mouse's rise each frame
    int frames;          // the button goes up in the last
    float speed, angle;  // the ball's, in yd/s and degrees above level
};

// Figures at 72 frames a second, the hand at rest when the button goes down.
extern const FlickCase kFlickCases[9];

// Prints the table's head; then each case's row, and checks the ball's velocity against it.
void PrintFlickTableHead();
void ExpectFlickThrow(const FlickCase& c, const engine::Vector3& velocity);

}  // namespace testing_support
