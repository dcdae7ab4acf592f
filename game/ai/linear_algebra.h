#pragma once
// Two-dimensional segment intersection, for steering against lines drawn on the field.
#include "engine/math/math.h"

namespace LinearAlgebra {

// Whether the segments cross. *intersection is the crossing of the two lines whenever they are
// not parallel (even when the crossing lies off a segment), else (0, 0). A crossing exactly at a
// segment's start does not count, nor does a second segment that starts on the first one's line.
bool GetIntersection(const engine::Vector2& line1Start, const engine::Vector2& line1End,
                     const engine::Vector2& line2Start, const engine::Vector2& line2End, engine::Vector2* intersection);
// Each segment packed as (start.x, start.y, end.x, end.y).
bool GetIntersection(const engine::Vector4& line1, const engine::Vector4& line2, engine::Vector2* intersection);

}  // namespace LinearAlgebra
