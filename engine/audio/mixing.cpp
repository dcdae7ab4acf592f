#include "engine/audio/mixing.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

// Linear interpolation between two neighbouring frames; the frame after the last is silence, or
// the first frame again for a loop.
float ReadClip(const AudioClip& clip, double frame, int channel, bool loop) {
    const int frames = clip.frameCount();
    const int i0 = int(std::floor(frame));
    const float t = float(frame - double(i0));
    int i1 = i0 + 1;
    if (loop && i1 >= frames) i1 -= frames;
    return clip.Sample(i0, channel) * (1.0f - t) + clip.Sample(i1, channel) * t;
}

void AddVoice(const MixVoice& voice, std::span<float> out, int outChannels, int outRate) {
    const AudioClip& clip = *voice.clip;
    const int frames = clip.frameCount();
    if (frames == 0 || voice.gain == 0.0f) return;
    const double step = double(clip.frequency()) / double(outRate);
    double frame = voice.position * double(clip.frequency());
    const size_t outFrames = out.size() / size_t(outChannels);
    for (size_t f = 0; f < outFrames; ++f, frame += step) {
        if (frame >= double(frames)) {
            if (!voice.loop) return;
            frame = std::fmod(frame, double(frames));
        }
        for (int c = 0; c < outChannels; ++c)
            out[f * size_t(outChannels) + size_t(c)] += voice.gain * ReadClip(clip, frame, c, voice.loop);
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
