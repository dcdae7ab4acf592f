#include "engine/audio/audio_device.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"

namespace engine {

AudioDevice::~AudioDevice() {
    if (Engine::Exists()) Engine::Get().RemoveSystem(*this);
}

void AudioDevice::MixSources(std::vector<float>& out, int frames, int channels, int rate) {
    std::vector<MixVoice> voices;
    for (const AudioSource* source : AudioSource::All())
        if (source->isPlaying()) source->CollectVoices(voices);
    out.assign(size_t(frames) * size_t(channels), 0.0f);
    MixVoices(voices, out, channels, rate);
}

void AudioDevice::BeginFrame() {
    const float dt = Time::unscaledDeltaTime;
    const int rate = outputRate();
    if (rate > 0 && dt > 0.0f) {
        // Carry the fraction of a sample frame over, so the output keeps pace with the clock.
        pendingFrames_ += double(dt) * double(rate);
        const int frames = int(std::floor(pendingFrames_));
        pendingFrames_ -= frames;
        if (frames > 0) {
            MixSources(buffer_, frames, outputChannels(), rate);
            Submit(buffer_);
        }
    }
    // Index loops: the walk must survive a source list that changes under it.
    const std::vector<AudioSource*>& sources = AudioSource::All();
    for (size_t i = 0; i < sources.size(); ++i) sources[i]->Advance(dt);
    // After the advance, so a source that starts now is at 0 when Update first sees it.
    for (size_t i = 0; i < sources.size(); ++i) sources[i]->PlayOnAwakeIfDue();
}

}  // namespace engine
