/*
 * Steps linearly in space and time: Middle at 0.5 between times 2 and 4 gives 3.
 */
#include "game/ai/space_time.h"

SpaceTime SpaceTime::Delta(const SpaceTime& b, float t) const {
    return SpaceTime(point + (b.point - point) * (t / (b.time - time)), time + t);
}

SpaceTime SpaceTime::Middle(const SpaceTime& a, const SpaceTime& b, float f) {
    return a.Delta(b, (b.time - a.time) * f);
}
