#pragma once
#include <cstdint>

#include "engine/math/math.h"

namespace engine {

// The engine's one uniform source. A fixed seed makes a headless run reproducible.
class Random {
public:
    static void InitState(std::uint32_t seed);
    static float value();                  // [0, 1], both ends included
    static float Range(float a, float b);  // [a, b], both ends included
    static int Range(int a, int b);        // [a, b): b excluded; a when b <= a
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
};

}  // namespace engine
