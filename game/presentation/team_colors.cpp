/*
 * Compares colours as RGB vectors: an angle of about 30 degrees or more, or a distance of at least
 * 0.5, counts as different.
 */
#include "game/presentation/team_colors.h"

bool ColorDiff(const engine::Color& a, const engine::Color& b) {
    if (a == b) return false;
    const engine::Vector3 rgbA{a.r, a.g, a.b};
    const engine::Vector3 rgbB{b.r, b.g, b.b};
    const float cosine = glm::dot(engine::math::Normalized(rgbA), engine::math::Normalized(rgbB));
    if (!(cosine > 0.866f)) return true;
    return engine::math::Magnitude(rgbA - rgbB) >= 0.5f;
}
