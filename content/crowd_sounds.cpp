/*
 * Computes the stadium's sounds sample by sample from noise, sine waves and sawtooth waves. Each
 * public function keeps its clip, or set of three, in a static, so callers share one instance,
 * made on the first call. A clip is handed over as a name, a length and a function that renders
 * the samples; noise starts from fixed seeds, so a rendering can be repeated exactly.
 */
#include "content/crowd_sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/synth.h"

namespace content {
namespace {

using synth::kRate;
using synth::kTwoPi;

std::size_t Frames(float seconds) { return std::size_t(seconds * kRate); }

// The frame count is given apart from the samples, so `render` must return Frames(seconds) of
// them. The callers repeat the same length inside their lambdas; change both together.
engine::AudioClipPtr Clip(const std::string& name, float seconds, std::function<std::vector<float>()> render) {
    return synth::LazyClip(name, int(Frames(seconds)), std::move(render));
}

// Noise shaped like many open-mouthed voices: a band around `centre`, its loudness wandering.
std::vector<float> VoicesBand(float seconds, float centre, float level, std::uint32_t seed,
                              float (*envelope)(float t, float seconds)) {
    std::vector<float> samples(Frames(seconds));
    synth::Noise noise{seed};
    synth::LowPass low{synth::LowPassFactor(centre * 1.6f)}, lower{synth::LowPassFactor(centre * 0.6f)};
    synth::LowPass wander{synth::LowPassFactor(3)};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float t = float(i) / kRate;
        const float white = noise.White();
        // What passes the higher cutoff but not the lower one is the band: around 500 that is 800
        // less 300. Both filters must be fed the same white sample, or the low part would not
        // cancel.
        const float band = low(white) - lower(white);
        // Noise filtered this slowly is very faint, hence the 40 before clamping. The loudness
        // then wanders between 0.4 and 1.
        const float swell = 0.7f + 0.3f * std::clamp(wander(noise.White()) * 40, -1.0f, 1.0f);
        samples[i] = level * envelope(t, seconds) * swell * band * 4;
    }
    return samples;
}

float Steady(float t, float seconds) {
    // Fades at both ends over a tenth of a second so the loop joins without a click.
    return std::min({1.0f, t * 10, (seconds - t) * 10});
}

// Rises over the first quarter second and falls over the last second and a half: a 5-second clip
// is at full level from 0.25 to 3.5.
float Roar(float t, float seconds) { return std::min(1.0f, t * 4) * std::min(1.0f, (seconds - t) / 1.5f); }

// A bell: inharmonic partials dying away at their own rates.
engine::AudioClipPtr Bell(const std::string& name, float hertz) {
    return Clip(name, 1.4f, [hertz] {
        std::vector<float> samples(Frames(1.4f));
        // Each row holds a multiple of the base pitch, a level and a decay rate per second. The
        // levels add up to 1.13, so after the 0.7 below the peak stays under 0.8.
        constexpr float partials[][3] = {{1, 0.6f, 2}, {2.76f, 0.3f, 3.5f}, {5.4f, 0.15f, 6}, {8.93f, 0.08f, 9}};
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float t = float(i) / kRate;
            float value = 0;
            for (const auto& p : partials) value += p[1] * std::exp(-t * p[2]) * std::sin(kTwoPi * hertz * p[0] * t);
            samples[i] = 0.7f * std::min(1.0f, t * 500) * value;
        }
        return samples;
    });
}

// A short throaty "hup": a low buzz through a closing mouth.
engine::AudioClipPtr Grunt(const std::string& name, float hertz, std::uint32_t seed) {
    return Clip(name, 0.32f, [hertz, seed] {
        std::vector<float> samples(Frames(0.32f));
        synth::Noise noise{seed};
        synth::LowPass mouth{synth::LowPassFactor(700)};
        float phase = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float t = float(i) / kRate;
            // The pitch slides down, so the phase is summed step by step; multiplying the current
            // pitch by t would bend it wrongly. Its fractional part makes the sawtooth.
            phase += hertz * (1 - 0.3f * t) / kRate;
            const float buzz = 2 * (phase - std::floor(phase)) - 1 + 0.2f * noise.White();
            samples[i] = 0.9f * std::min(1.0f, t * 60) * std::exp(-t * 9) * mouth(buzz);
        }
        return samples;
    });
}

}  // namespace

engine::AudioClipPtr CrowdMurmurClip() {
    static const engine::AudioClipPtr clip =
        Clip("Crowd Murmur", 6, [] { return VoicesBand(6, 500, 0.2f, 4242u, Steady); });
    return clip;
}

engine::AudioClipPtr CrowdCheerClip() {
    static const engine::AudioClipPtr clip = Clip("Crowd Cheer", 5, [] {
        std::vector<float> samples = VoicesBand(5, 1400, 0.5f, 777u, Roar);
        // Whistles and shrieks over the roar.
        synth::Noise noise{99u};
        for (int whistle = 0; whistle < 6; ++whistle) {
            const float start = 0.3f + 3.5f * noise.Unit(), hertz = 1800 + 1400 * noise.Unit();
            // Half a second each, under a half-sine that starts and ends at silence. The factor 1
            // + 0.1t inside the sine raises the pitch by a tenth by the end, 2000 Hz to 2200.
            for (std::size_t i = 0; i < Frames(0.5f); ++i) {
                const float t = float(i) / kRate;
                const std::size_t at = Frames(start) + i;
                if (at < samples.size()) samples[at] += 0.12f * std::sin(kTwoPi * hertz * (1 + 0.1f * t) * t) * std::sin(3.14159f * t / 0.5f);
            }
        }
        return samples;
    });
    return clip;
}

engine::AudioClipPtr CrowdBooClip() {
    static const engine::AudioClipPtr clip = Clip("Crowd Boo", 4.5f, [] {
        std::vector<float> samples(Frames(4.5f));
        synth::Noise noise{31337u};
        synth::LowPass oo{synth::LowPassFactor(400)};
        std::vector<float> pitches(24), phases(24, 0);
        for (float& p : pitches) p = 95 + 60 * noise.Unit();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float t = float(i) / kRate;
            float voices = 0;
            for (std::size_t v = 0; v < pitches.size(); ++v) {
                // Each voice keeps its own phase while all sink by 4% a second, so a 120 Hz voice
                // ends near 98 Hz.
                phases[v] += pitches[v] * (1 - 0.04f * t) / kRate;
                voices += 2 * (phases[v] - std::floor(phases[v])) - 1;
            }
            samples[i] = 0.12f * Roar(t, 4.5f) * oo(voices + 2 * noise.White());
        }
        return samples;
    });
    return clip;
}

engine::AudioClipPtr WhistleClip() {
    static const engine::AudioClipPtr clip = Clip("Whistle", 0.7f, [] {
        std::vector<float> samples(Frames(0.7f));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float t = float(i) / kRate;
            // Swings between half and full loudness 32 times a second.
            const float trill = 0.75f + 0.25f * std::sin(kTwoPi * 32 * t);  // the pea rattling
            samples[i] = 0.5f * std::min({1.0f, t * 80, (0.7f - t) * 30}) * trill * std::sin(kTwoPi * 2900 * t);
        }
        return samples;
    });
    return clip;
}

const std::array<engine::AudioClipPtr, 3>& BellClips() {
    static const std::array<engine::AudioClipPtr, 3> clips{Bell("Bell 1", 523), Bell("Bell 2", 659), Bell("Bell 3", 784)};
    return clips;
}

const std::array<engine::AudioClipPtr, 3>& GruntClips() {
    // The three differ in pitch and in noise seed; unlike the bells they are not in order of
    // pitch.
    static const std::array<engine::AudioClipPtr, 3> clips{Grunt("Grunt 1", 110, 5u), Grunt("Grunt 2", 95, 6u),
                                                           Grunt("Grunt 3", 125, 7u)};
    return clips;
}

}  // namespace content
