/*
 * Builds short sound effects from arithmetic instead of audio files. Each public function keeps
 * its clips in function-local statics, made on its first call and handed to every later caller.
 * The hits share one recipe and differ only in length, pitch, noise level and seed, while the
 * chime sums two decaying sines.
 */
#include "content/sounds.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "content/synth.h"

namespace content {
namespace {

using synth::kRate;

// A thud: a low tone falling in pitch under a burst of noise, both dying away. The noise comes
// from its own generator so building a scene never moves the game's random numbers.
engine::AudioClipPtr Thud(const std::string& name, float seconds, float pitch, float noiseLevel, std::uint32_t seed) {
    const int frames = static_cast<int>(seconds * kRate);
    return synth::LazyClip(name, frames, [=] {
        std::vector<float> samples(static_cast<std::size_t>(frames));
        synth::Noise noise{seed};
        float phase = 0, smoothed = 0;
        for (int i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) / kRate;
            // The decay is scaled by the length, so any thud ends at exp(-6), about 0.25% of its
            // starting level.
            const float envelope = std::exp(-t * 6.0f / seconds);
            // Phase is accumulated because the pitch slides to half by the end, for example from
            // 120 to 60 Hz.
            phase += synth::kTwoPi * pitch * (1 - 0.5f * t / seconds) / kRate;
            smoothed += 0.25f * (noise.White() - smoothed);  // a soft noise, not a hiss
            samples[static_cast<std::size_t>(i)] = envelope * (0.7f * std::sin(phase) + noiseLevel * smoothed);
        }
        return samples;
    });
}

}  // namespace

engine::AudioClipPtr PadHitClip(int variant) {
    static const std::array<engine::AudioClipPtr, 3> clips{Thud("Pad Hit 1", 0.16f, 120, 0.6f, 11u),
                                                           Thud("Pad Hit 2", 0.18f, 105, 0.7f, 23u),
                                                           Thud("Pad Hit 3", 0.14f, 135, 0.5f, 37u)};
    // The second modulo keeps negative variants in range: -1 gives -1, then 2, then index 2.
    return clips[static_cast<std::size_t>(((variant % 3) + 3) % 3)];
}

engine::AudioClipPtr StartChimeClip() {
    constexpr float seconds = 0.9f;
    static const engine::AudioClipPtr clip = synth::LazyClip("Start Chime", static_cast<int>(seconds * kRate), [] {
        // Must match the frame count given to LazyClip above.
        const int frames = static_cast<int>(seconds * kRate);
        std::vector<float> samples(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) / kRate;
            const float second = t - 0.18f;
            float s = 0.35f * std::exp(-t * 5) * std::sin(2 * std::numbers::pi_v<float> * 660 * t);
            // Timed from its own start, the second tone enters at sine zero, without a click.
            if (second > 0) s += 0.35f * std::exp(-second * 4) * std::sin(2 * std::numbers::pi_v<float> * 880 * second);
            samples[static_cast<std::size_t>(i)] = s;
        }
        return samples;
    });
    return clip;
}

engine::AudioClipPtr TackleClip() {
    static const engine::AudioClipPtr clip = Thud("Tackle", 0.35f, 80, 0.9f, 53u);
    return clip;
}

}  // namespace content
