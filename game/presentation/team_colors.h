#pragma once
#include "engine/math/math.h"

// Whether two team colours are different enough to tell apart on one field: a different hue, or the
// same hue at a clearly different strength.
bool ColorDiff(const engine::Color& a, const engine::Color& b);
