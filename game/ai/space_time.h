#pragma once
// A field position tagged with the time it is reached: where and when a pass can be caught, or where
// a player can be at full speed. For an interception estimate the time is a margin instead.
#include "engine/math/math.h"

struct SpaceTime {
    engine::Vector3 point{0.0f};
    float time = 0;

    SpaceTime() = default;
    SpaceTime(const engine::Vector3& point, float time) : point(point), time(time) {}

    // Where a point moving from this one to b at the constant rate that covers them in
    // (b.time - time) seconds is after t seconds; t may be negative. b.time must differ from time.
    SpaceTime Delta(const SpaceTime& b, float t) const;

    // The point at fraction f of the way from a to b.
    static SpaceTime Middle(const SpaceTime& a, const SpaceTime& b, float f);
};
