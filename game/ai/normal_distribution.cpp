#include "game/ai/normal_distribution.h"

#include <cmath>

#include "engine/core/random.h"

namespace NormalDistribution {

float NormalizedRandom(float mean, float sigma) { return NextGaussianFloat() * sigma + mean; }

float NextGaussianFloat() {
    float u = 0;
    float v = 0;
    float s = 0;
    // s == 0 would give 0 / 0; the draw is simply repeated like one outside the circle.
    do {
        u = 2 * engine::Random::value() - 1;
        v = 2 * engine::Random::value() - 1;
        s = u * u + v * v;
    } while (s >= 1 || s == 0);
    return u * std::sqrt(-2 * std::log(s) / s);
}

}  // namespace NormalDistribution
