#pragma once
// Shows an object only in one kind of game: exhibition (and series) games, or the others.
#include <cstdint>

#include "engine/core/component.h"

enum class VisibleMode : std::int32_t { Standard = 0, Exhibition = 1 };

class ExhibitionObjectToggle : public engine::Component {
public:
    // Given at creation: the object is switched as soon as it is made.
    explicit ExhibitionObjectToggle(VisibleMode mode = VisibleMode::Standard) : showsForMode(mode) {}

    VisibleMode showsForMode;

    void Awake() override;
};
