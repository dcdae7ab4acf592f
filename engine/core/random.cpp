#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr std::uint32_t kDecorSalt = 0x9e3779b9u;

RandomStream& Source() {
    static RandomStream source;
    return source;
}

}  // namespace

float RandomStream::value() {
    // 24 random bits map exactly onto floats, and the top value reaches 1.
    const std::uint32_t bits = source_() >> 8;
    return static_cast<float>(bits) * (1.0f / 16777215.0f);
}

float RandomStream::Range(float a, float b) {
    // a + (b - a) can round past b: keep the result between the ends it promises.
    const float v = a + (b - a) * value();
    return std::clamp(v, std::min(a, b), std::max(a, b));
}

int RandomStream::Range(int a, int b) {
    if (b <= a) return a;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Multiply-shift keeps the mapping unbiased enough and independent of the library's distributions.
    const std::uint64_t r = (static_cast<std::uint64_t>(source_()) * span) >> 32;
    return static_cast<int>(a + static_cast<std::int64_t>(r));
}

Vector2 RandomStream::insideUnitCircle() {
    for (;;) {
        const Vector2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 RandomStream::insideUnitSphere() {
    for (;;) {
        const Vector3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 RandomStream::onUnitSphere() {
    for (;;) {
        const Vector3 p = insideUnitSphere();
        const float sq = glm::dot(p, p);
        if (sq > 1e-6f) return p / std::sqrt(sq);
    }
}

void Random::InitState(std::uint32_t seed) {
    Source().Seed(seed);
    Decor().Seed(seed ^ kDecorSalt);
}

float Random::value() { return Source().value(); }
float Random::Range(float a, float b) { return Source().Range(a, b); }
int Random::Range(int a, int b) { return Source().Range(a, b); }
Vector2 Random::insideUnitCircle() { return Source().insideUnitCircle(); }
Vector3 Random::insideUnitSphere() { return Source().insideUnitSphere(); }
Vector3 Random::onUnitSphere() { return Source().onUnitSphere(); }

RandomStream& Random::Decor() {
    static RandomStream decor(0x5eed5eedu ^ kDecorSalt);
    return decor;
}

}  // namespace engine
