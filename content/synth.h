#pragma once
// Small building blocks of the sounds synthesised in code. Every sound draws its noise from a
// generator of its own, so building a scene never moves the game's random numbers.
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace content::synth {

inline constexpr int kRate = 22050;
inline constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

struct Noise {
    std::uint32_t state;
    // Uniform in [-1, 1).
    float White() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / 8388608.0f - 1.0f;
    }
    // Uniform in [0, 1).
    float Unit() { return 0.5f * (White() + 1.0f); }
};

// One-pole low-pass: each sample moves `factor` of the way to the input.
struct LowPass {
    float factor;
    float value = 0;
    float operator()(float in) { return value += factor * (in - value); }
};

// The low-pass factor for a cut-off frequency.
inline float LowPassFactor(float hertz) { return 1 - std::exp(-kTwoPi * hertz / kRate); }

inline float NoteHertz(int semitonesFromA4) { return 440.0f * std::pow(2.0f, float(semitonesFromA4) / 12.0f); }

// A mono clip of `frames` made by `render`: at once where a window or headset draws the scene, so
// its first play does not stall a frame, and otherwise only when a mixer first reads it, so a
// headless run never makes it. `render` must own what it uses.
engine::AudioClipPtr LazyClip(std::string name, int frames, std::function<std::vector<float>()> render);

}  // namespace content::synth
