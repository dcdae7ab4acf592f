#include "engine/core/random.h"

#include <algorithm>
#include <random>

namespace engine {
namespace {

std::mt19937& Source() {
    static std::mt19937 source(0x5eed5eedu);
    return source;
}

}  // namespace

void Random::InitState(std::uint32_t seed) { Source().seed(seed); }

float Random::value() {
    // 24 random bits map exactly onto floats, and the top value reaches 1.
    const std::uint32_t bits = Source()() >> 8;
    return static_cast<float>(bits) * (1.0f / 16777215.0f);
}

float Random::Range(float a, float b) {
    // a + (b - a) can round past b: keep the result between the ends it promises.
    const float v = a + (b - a) * value();
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Multiply-shift keeps the mapping unbiased enough and independent of the library's distributions.
    const std::uint64_t r = (static_cast<std::uint64_t>(Source()()) * span) >> 32;
    return static_cast<int>(a + static_cast<std::int64_t>(r));
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        const Vector3 p = insideUnitSphere();
        const float sq = glm::dot(p, p);
        if (sq > 1e-6f) return p / std::sqrt(sq);
    }
}

}  // namespace engine
