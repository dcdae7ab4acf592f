/*
 * Tests whether two segments cross by intersecting their infinite lines first and checking the
 * result against both segments afterwards. Each line is described by its normal and its offset
 * along that normal, which gives two linear equations to solve. The output is written before the
 * segment check, so it can hold a crossing even when the answer is false.
 */
#include "game/ai/linear_algebra.h"

#include <algorithm>
#include <cmath>

namespace LinearAlgebra {
namespace {

using engine::Vector2;

// Degrees between two vectors, 0 to 180; 0 when either is zero.
float AngleBetween(const Vector2& a, const Vector2& b) {
    const float lengths = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (lengths < 1e-15f) return 0;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    const float cosine = std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    return std::acos(cosine) * engine::math::kRad2Deg;
}

// Past the segment's start, towards its end, and no farther than its end.
bool IsBetween(const Vector2& start, const Vector2& end, const Vector2& point) {
    const Vector2 along = end - start;
    const Vector2 toPoint = point - start;
    // Valid only for a point already on the line. For (0, 0) to (4, 0), the point (4, 0) passes
    // with 16 >= 16 and (5, 0) fails.
    return glm::dot(along, toPoint) > 0 && glm::dot(along, along) >= glm::dot(toPoint, toPoint);
}

}  // namespace

bool GetIntersection(const Vector2& line1Start, const Vector2& line1End, const Vector2& line2Start,
                     const Vector2& line2End, Vector2* intersection) {
    Vector2 crossing(0.0f);
    if (intersection) *intersection = crossing;
    const Vector2 dA = engine::math::Normalized(line1End - line1Start);
    const Vector2 dB = engine::math::Normalized(line2End - line2Start);
    const Vector2 nA(-dA.y, dA.x);
    const Vector2 nB(-dB.y, dB.x);

    const float angle = AngleBetween(nA, nB);
    if (angle == 0 || angle == 180) return false;
    if (std::abs(glm::dot(line1Start - line2Start, nA)) < 0.000001f) return false;

    const float a = glm::dot(line1Start, nA);
    const float b = glm::dot(line2Start, nB);
    const float c = nA.x * nB.y - nA.y * nB.x;
    // Lines a hair off parallel: the crossing would be at infinity.
    if (c == 0) return false;
    // Cramer's rule. For (0, 1) to (4, 1) and (2, 0) to (2, 3), a = 1, b = -2 and c = 1, which
    // gives (2, 1).
    crossing = Vector2((nB.y * a - nA.y * b) / c, (nA.x * b - nB.x * a) / c);
    if (intersection) *intersection = crossing;
    return IsBetween(line1Start, line1End, crossing) && IsBetween(line2Start, line2End, crossing);
}

bool GetIntersection(const engine::Vector4& line1, const engine::Vector4& line2, Vector2* intersection) {
    return GetIntersection(Vector2(line1.x, line1.y), Vector2(line1.z, line1.w), Vector2(line2.x, line2.y),
                           Vector2(line2.z, line2.w), intersection);
}

}  // namespace LinearAlgebra
