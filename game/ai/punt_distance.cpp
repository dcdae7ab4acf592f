#include "game/ai/punt_distance.h"

#include "game/ai/normal_distribution.h"

namespace Punts {

float UserPunt(float z) {
    if (z >= PUNT_AIM_LINE) return NormalDistribution::NormalizedRandom(95 - z, PUNT_AIM_SIGMA);
    return NormalDistribution::NormalizedRandom(PUNT_MEAN, PUNT_SIGMA);
}

float OpponentPunt(float ownLine, int round) {
    // The first draw is made either way, so the random sequence is the same whichever applies.
    float d = NormalDistribution::NormalizedRandom(OPP_PUNT_MEAN_MIN + PUNT_MEAN_PER_DIFF * static_cast<float>(round),
                                                   PUNT_SIGMA);
    if (ownLine >= PUNT_AIM_LINE) d = NormalDistribution::NormalizedRandom(95 - ownLine, PUNT_AIM_SIGMA);
    return d;
}

}  // namespace Punts
