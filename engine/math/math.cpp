/*
 * Scalar, vector, quaternion and colour helpers over glm, with angles in degrees at the interface
 * and radians only inside. The functions keep no state. Many build on Normalized, which returns
 * exactly kZero for a vector too short to have a direction; callers compare against that and fall
 * back to the identity rotation instead of dividing by almost nothing. Interpolation clamps t to
 * 0..1 except in LerpUnclamped.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace engine::math {

namespace {
constexpr float kEpsilon = 1e-5f;
// Mostly compared with squared lengths, so a vector shorter than about 1e-6 counts as zero.
constexpr float kNormalizeEpsilon = 1e-12f;
}  // namespace

// A NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) {
    // Avoids 0/0. The range may run downwards: a = 10, b = 0, v = 2.5 gives 0.75.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Lands exactly on the target instead of swinging around it. A negative maxDelta moves away
    // from it.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// floor, unlike fmod, brings negatives into range: Repeat(-30, 360) is 330. The clamp catches
// rounding at the edges; length must not be zero.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }

float DeltaAngle(float current, float target) {
    // The result lies above -180 and up to 180: from 350 to 10 gives 20, from 10 to 350 gives -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger value but never drops below 1e-6, so numbers near zero
    // can still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

Vector3 Normalized(const Vector3& v) {
    const float sq = glm::dot(v, v);
    if (sq < kNormalizeEpsilon) return kZero;
    return v / std::sqrt(sq);
}

Vector2 Normalized(const Vector2& v) {
    const float sq = glm::dot(v, v);
    if (sq < kNormalizeEpsilon) return Vector2(0.0f);
    return v / std::sqrt(sq);
}

float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 d = target - current;
    const float dist = Magnitude(d);
    // The zero test matters when maxDelta is negative: it prevents dividing by a zero distance.
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sq = glm::dot(v, v);
    // Comparing squares saves the root, and a zero vector returns here before the division.
    if (sq <= maxLength * maxLength) return v;
    return v / std::sqrt(sq) * maxLength;
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sq = glm::dot(onNormal, onNormal);
    if (sq < kNormalizeEpsilon) return kZero;
    // Dividing by the squared length means onNormal need not be a unit vector.
    return onNormal * (glm::dot(v, onNormal) / sq);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }

Vector3 Reflect(const Vector3& direction, const Vector3& normal) {
    // The normal must have unit length. (1, -1, 0) off (0, 1, 0) gives (1, 1, 0).
    return direction - 2.0f * glm::dot(direction, normal) * normal;
}

float Angle(const Vector3& a, const Vector3& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < kNormalizeEpsilon) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float unsignedAngle = Angle(from, to);
    // A dot of exactly zero counts as positive, so opposite vectors give +180.
    const float sign = glm::dot(axis, glm::cross(from, to)) < 0.0f ? -1.0f : 1.0f;
    return unsignedAngle * sign;
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = Normalized(axis);
    if (n == kZero) return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quaternion Euler(float x, float y, float z) {
    // Applied to a vector: first about z, then x, then y.
    return AngleAxis(y, kUp) * AngleAxis(x, kRight) * AngleAxis(z, kForward);
}

Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

Vector3 EulerAngles(const Quaternion& qIn) {
    // In double: near straight up or down the split between y and z hangs on tiny matrix entries.
    const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(qIn)));
    // For R = Ry * Rx * Rz the z column is (cos x sin y, -sin x, cos x cos y).
    const double cx = std::hypot(m[2][0], m[2][2]);
    // cx is never negative, so the pitch stays within -90 to 90 degrees before wrap turns, say,
    // -30 into 330.
    const double x = std::atan2(-m[2][1], cx);
    double y, z;
    if (cx > 1e-9) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0;
    }
    auto wrap = [](double rad) {
        float d = static_cast<float>(std::fmod(rad * (180.0 / 3.14159265358979323846), 360.0));
        if (d < 0.0f) d += 360.0f;
        // A tiny negative angle would otherwise show up as almost 360 instead of 0.
        if (d >= 360.0f - 1e-4f) d = 0.0f;
        return d;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = Normalized(forward);
    if (f == kZero) return kIdentity;
    Vector3 r = glm::cross(up, f);
    // Looking along the up vector: the shortest turn from forward, so straight up or down is a
    // pure pitch rather than a pitch with a half turn about y.
    if (SqrMagnitude(r) < 1e-10f) return FromToRotation(kForward, f);
    r = Normalized(r);
    // f and r are perpendicular unit vectors, so u already has unit length.
    const Vector3 u = glm::cross(f, r);
    glm::mat3 m;
    // The columns are the images of the x, y and z axes, so the rotation carries z onto f.
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = Normalized(from), b = Normalized(to);
    if (a == kZero || b == kZero) return kIdentity;
    const float d = Clamp(glm::dot(a, b), -1.0f, 1.0f);
    // Opposite vectors have no unique axis and their cross product vanishes. Any perpendicular
    // axis does; kUp steps in when a lies along kRight.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = glm::cross(kRight, a);
        if (SqrMagnitude(axis) < 1e-6f) axis = glm::cross(kUp, a);
        return AngleAxis(180.0f, axis);
    }
    // The half-way form stays exact for small turns, where acos of a dot near 1 loses them.
    const Vector3 c = glm::cross(a, b);
    // For a right angle d is 0 and c has length 1; normalizing gives w = cos 45°, the half angle a
    // quaternion stores.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping b takes the shorter way round.
    const Quaternion bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(
        Quaternion(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    Quaternion bb = b;
    float c = glm::dot(a, b);
    if (c < 0.0f) {
        bb = -b;
        c = -c;
    }
    // For nearly equal rotations s approaches zero and the weights below would be unreliable. This
    // also keeps c above 1 away from acos.
    if (c > 1.0f - kEpsilon) return Lerp(a, bb, t);
    const float angle = std::acos(c);
    const float s = std::sin(angle);
    const float wa = std::sin((1.0f - t) * angle) / s;
    const float wb = std::sin(t * angle) / s;
    return glm::normalize(
        Quaternion(a.w * wa + bb.w * wb, a.x * wa + bb.x * wb, a.y * wa + bb.y * wb, a.z * wa + bb.z * wb));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as equal, and the dot is the cosine of half the angle,
    // hence the doubling.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-7f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and maxDegrees 30, t is 1/3. The zero case above keeps this division
    // valid.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Color LerpColor(const Color& a, const Color& b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine::math
