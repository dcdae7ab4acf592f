/*
 * Drives three kinds of screen: a texture offset worked out afresh from game time each frame, one
 * object picked at start while the rest are switched off, and an endless routine that moves a box
 * to random spots.
 */
#include "game/presentation/screen_decor.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"

void TvTicker::Update() {
    auto* renderer = GetComponent<engine::Renderer>();
    if (!renderer) return;
    if (auto material = renderer->material()) {
        material->SetMainTextureOffset({engine::Time::time * speed, 0});
    }
}

void TickerRandomizer::Start() {
    if (tickers.empty()) return;
    const int chosen = engine::Random::Range(0, static_cast<int>(tickers.size()));
    for (std::size_t i = 0; i < tickers.size(); ++i) {
        if (tickers[i]) tickers[i]->SetActive(static_cast<int>(i) == chosen);
    }
}

void NoSignalBox::Start() { StartRoutine(Wander()); }

engine::Routine NoSignalBox::Wander() {
    for (;;) {
        const float x = engine::Random::Range(-xBound, xBound);
        const float y = engine::Random::Range(-yBound, yBound);
        transform().SetLocalPosition({x, y, 0});
        // This wait hands control back each round; without it the loop would never return.
        co_await engine::WaitForSeconds{moveFrequency};
    }
}
