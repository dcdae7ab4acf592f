// The offense's closed-form estimates: the catchable stretch of a pass, how long a player needs to a
// point, where on the stretch he plays the ball, and how soon a defender closes on a target.
#include <cmath>
#include <limits>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "game/ai/offense.h"
#include "game/core/records.h"

OffenseRecord& OffenseGlobals() { return Record<OffenseRecord>(); }

namespace {

constexpr float INFINITE_TIME = std::numeric_limits<float>::infinity();

float MarginAt(const Mover& player, const SpaceTime& x) { return Offense::TimeToPoint(player, x.point) - x.time; }

SpaceTime WithMargin(const Mover& player, const engine::Vector3& point, float time) {
    return SpaceTime(point, Offense::TimeToPoint(player, point) - time);
}

}  // namespace

float Offense::QuadraticRootMax(float a, float b, float c) {
    const float root = std::sqrt(b * b - 4 * a * c);
    return std::max((-b - root) / (2 * a), (root - b) / (2 * a));
}

void Offense::GetCatchableZone() {
    OffenseRecord& offense = OffenseGlobals();
    if (!offense.football) return;
    const engine::Vector3 p = offense.football->position();
    const engine::Vector3 v = BodyVelocity(*offense.football);
    const float g = engine::Physics::gravity.y;
    // Without gravity pulling it down the ball never comes down to the receivers: the stretch is
    // where it is now.
    if (!(g < 0)) {
        offense.catchableZone = {SpaceTime({p.x, 0, p.z}, 0), SpaceTime({p.x, 0, p.z}, 0)};
        return;
    }
    const float ta = -v.y / g;
    const float apex = p.y + v.y * ta + g * ta * ta / 2;
    float t0 = 0;
    if (apex > CATCH_HEIGHT && (v.y >= 0 || p.y > CATCH_HEIGHT)) t0 = QuadraticRootMax(g / 2, v.y, p.y - CATCH_HEIGHT);
    // A ball already below the ground has no crossing ahead; it is on the ground now.
    float t1 = QuadraticRootMax(g / 2, v.y, p.y);
    if (std::isnan(t1) || t1 < 0) t1 = 0;
    if (std::isnan(t0) || t0 > t1) t0 = 0;
    offense.catchableZone[0] = SpaceTime({p.x + v.x * t0, 0, p.z + v.z * t0}, t0);
    offense.catchableZone[1] = SpaceTime({p.x + v.x * t1, 0, p.z + v.z * t1}, t1);
}

float Offense::TimeToPoint(const Mover& player, const engine::Vector3& point) {
    const float a = player.acceleration;
    const float d = player.deceleration;
    const float m = player.maxSpeed;
    const engine::Vector3 v = player.velocity;
    const engine::Vector3 D = point - player.position;
    const float dist = engine::math::Magnitude(D);
    // A player who cannot speed up never gets anywhere he is not already.
    if (!(a > 0) || !(m > 0)) return dist == 0 ? 0 : INFINITE_TIME;
    const float s = glm::dot(v, engine::math::Normalized(D));
    const float speed = engine::math::Magnitude(v);
    if (s < 0) {
        if (!(d > 0)) return INFINITE_TIME;
        // He first has to stop.
        const engine::Vector3 stop = player.position + engine::math::Normalized(v) * (speed * speed / (2 * d));
        const float r = engine::math::Distance(stop, point);
        const float f = m * m / (2 * a);
        if (r > f) return m / a + speed / d + (r - f) / m;
        return speed / d + std::sqrt(2 * r / a);
    }
    const float e = (m * m - s * s) / (2 * a);
    if (dist > e) return (m - s) / a + (dist - e) / m;
    return (std::sqrt(s * s + 2 * a * dist) - s) / a;
}

SpaceTime Offense::EstimateIntercept(const Mover& player, const SpaceTime& sp0, const SpaceTime& sp1) {
    const float dt = engine::Time::fixedDeltaTime;
    const float m0 = MarginAt(player, sp0);
    if (m0 <= 0) return SpaceTime(sp0.point, m0);
    const float m1 = MarginAt(player, sp1);
    if (m1 == 0) return SpaceTime(sp1.point, 0);
    const auto betterEnd = [&] { return m1 <= m0 ? SpaceTime(sp1.point, m1) : SpaceTime(sp0.point, m0); };
    // A stretch without length (a ball already on the ground) has only its ends to offer.
    if (sp1.time == sp0.time) return betterEnd();

    const SpaceTime A = sp0.Delta(sp1, dt);
    const SpaceTime B = sp1.Delta(sp0, -dt);
    const float mA = MarginAt(player, A);
    const float mB = MarginAt(player, B);
    if (m0 <= mA) return betterEnd();

    // Where the margin would reach zero if it kept its slope at either end.
    const float tA = -(m0 * dt) / (mA - m0);
    const float tB = -(mB * dt) / (m1 - mB);
    SpaceTime F;
    if (m1 < 0) {
        F = tB + B.time < tA + sp0.time ? B.Delta(sp1, tB) : sp0.Delta(sp1, tA);
    } else if (m1 <= mB) {
        return betterEnd();
    } else if (tA + sp0.time <= tB + B.time) {
        F = sp0.Delta(sp1, tA);
    } else {
        F = SpaceTime::Middle(sp0, sp1, std::abs(m1 - mB) / (std::abs(mA - m0) + std::abs(m1 - mB)));
    }
    return WithMargin(player, F.point, F.time);
}

float Offense::InterceptTime(const engine::Transform* defender, const engine::Vector3& target,
                             const engine::Vector3& targetVel) {
    if (!defender) return INFINITE_TIME;
    const float dt = engine::Time::fixedDeltaTime;
    const engine::Vector3 position = defender->position();
    const float d0 = engine::math::Distance(position, target);
    const float d1 = engine::math::Magnitude(position + BodyVelocity(*defender) * dt - target - targetVel * dt);
    if (d1 >= d0) return INFINITE_TIME;
    return d0 * dt / (d0 - d1);
}
