#pragma once
#include <cstdint>
#include <random>

#include "engine/math/math.h"

namespace engine {

// A seedable uniform source.
class RandomStream {
public:
    explicit RandomStream(std::uint32_t seed = 0x5eed5eedu) : source_(seed) {}
    void Seed(std::uint32_t seed) { source_.seed(seed); }
    float value();                  // [0, 1], both ends included
    float Range(float a, float b);  // [a, b], both ends included
    int Range(int a, int b);        // [a, b): b excluded; a when b <= a
    Vector2 insideUnitCircle();
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();

private:
    std::mt19937 source_;
};

// The engine's one uniform source. A fixed seed makes a headless run reproducible.
class Random {
public:
    static void InitState(std::uint32_t seed);  // seeds Decor() too, from a seed of its own
    static float value();                       // [0, 1], both ends included
    static float Range(float a, float b);       // [a, b], both ends included
    static int Range(int a, int b);             // [a, b): b excluded; a when b <= a
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();

    // A second stream for what only decorates a scene (a shaking prop, a random poster): its draws
    // leave the engine's source alone, so placing such a prop changes no seeded match.
    static RandomStream& Decor();
};

}  // namespace engine
