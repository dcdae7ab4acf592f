#pragma once

namespace engine::xr {

// The headset's fade to dark: 0 is clear, 1 fully dark. Fades run on the unscaled clock, so a
// frozen or slowed game still fades.
class ScreenFade {
public:
    float level() const { return level_; }
    bool isFading() const { return fading_; }

    // Sets the level at once (clamped to 0..1), ending any fade under way.
    void SetLevel(float level);
    // Fades from the current level to clear over `seconds` (at once for 0 or less).
    void FadeIn(float seconds) { FadeTo(0.0f, seconds); }
    // Fades from the current level to dark over `seconds` (at once for 0 or less).
    void FadeOut(float seconds) { FadeTo(1.0f, seconds); }

    void Advance(float unscaledSeconds);

private:
    void FadeTo(float target, float seconds);

    float level_ = 0.0f;
    float from_ = 0.0f;
    float to_ = 0.0f;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    bool fading_ = false;
};

}  // namespace engine::xr
