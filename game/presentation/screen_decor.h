#pragma once
// Decorative screens around the stadium.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"

// Scrolls its renderer's ticker texture with game time.
class TvTicker : public engine::Component {
public:
    float speed = 0.25f;

    void Update() override;
};

// Shows one ticker of the set, drawn at random.
class TickerRandomizer : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> tickers;

    void Start() override;
};

// The bouncing "no signal" box of an idle screen.
class NoSignalBox : public engine::Component {
public:
    float moveFrequency = 3;
    float xBound = 11.5f;
    float yBound = 6.8f;

    void Start() override;

private:
    engine::Routine Wander();
};
