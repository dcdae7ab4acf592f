#include "engine/audio/mixing.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

void AddVoice(const MixVoice& voice, std::span<float> out, int outChannels, int outRate) {
    const AudioClip& clip = *voice.clip;
    const int frames = clip.frameCount();
    if (frames == 0 || voice.gain == 0.0f) return;
    const int clipChannels = clip.channels();
    const float* samples = clip.samples().data();
    const double step = double(clip.frequency()) / double(outRate);
    double frame = voice.position * double(clip.frequency());
    const size_t outFrames = out.size() / size_t(outChannels);
    const float pan = outChannels == 2 ? std::clamp(voice.pan, -1.0f, 1.0f) : 0.0f;
    const float side[2] = {voice.gain * std::min(1.0f, 1.0f - pan), voice.gain * std::min(1.0f, 1.0f + pan)};
    for (size_t f = 0; f < outFrames; ++f, frame += step) {
        if (frame >= double(frames)) {
            if (!voice.loop) return;
            frame = std::fmod(frame, double(frames));
        }
        // Linear interpolation between neighbouring frames; past the last frame comes silence,
        // or the first frame again for a loop.
        const int i0 = int(frame);
        const float t = float(frame - double(i0));
        int i1 = i0 + 1;
        if (i1 >= frames) i1 = voice.loop ? 0 : -1;
        const float* a = samples + size_t(i0) * size_t(clipChannels);
        const float* b = i1 >= 0 ? samples + size_t(i1) * size_t(clipChannels) : nullptr;
        float* o = &out[f * size_t(outChannels)];
        if (outChannels == 1 && clipChannels > 1) {
            // A mono output hears every channel of the clip, not just the first.
            float sum = 0.0f;
            for (int k = 0; k < clipChannels; ++k) sum += a[k] + ((b ? b[k] : 0.0f) - a[k]) * t;
            o[0] += voice.gain * sum / float(clipChannels);
            continue;
        }
        for (int c = 0; c < outChannels; ++c) {
            // Output channels beyond the clip's repeat its last one (a mono clip feeds them all).
            const int k = c < clipChannels ? c : clipChannels - 1;
            const float next = b ? b[k] : 0.0f;
            o[c] += side[c < 2 ? c : 0] * (a[k] + (next - a[k]) * t);
        }
    }
}

}  // namespace

void MixVoices(std::span<const MixVoice> voices, std::span<float> out, int outChannels, int outRate) {
    std::fill(out.begin(), out.end(), 0.0f);
    if (outChannels <= 0 || outRate <= 0) return;
    for (const MixVoice& voice : voices)
        if (voice.clip && voice.position >= 0.0) AddVoice(voice, out, outChannels, outRate);
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
}

}  // namespace engine
