#pragma once

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

// Cloth simulated by the render device; the game only pushes it around.
class Cloth : public Component {
public:
    Vector3 externalAcceleration{0, 0, 0};
    Vector3 randomAcceleration{0, 0, 0};
};

}  // namespace engine
