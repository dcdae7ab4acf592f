#pragma once
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

// A line or block of text in the world or on a panel.
class TextLabel : public Component {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 36.0f;
    TextAlignment alignment = TextAlignment::Center;
};

}  // namespace engine
