/*
 * Holds a clip's interleaved samples, either handed over at construction or rendered on the first
 * call to samples(). The frame count is settled in the constructor both ways, so timing never
 * needs the samples themselves. Both ways also leave exactly frames times channels samples once
 * samples() returns.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::vector<float> interleavedSamples, int frequency, int channels)
    : name_(std::move(name)),
      samples_(std::move(interleavedSamples)),
      frequency_(frequency),
      channels_(channels),
      frames_(0) {
    Validate();
}

AudioClip::AudioClip(std::string name, int frames, int frequency, int channels,
                     std::function<std::vector<float>()> render)
    : name_(std::move(name)), render_(std::move(render)), frequency_(frequency), channels_(channels), frames_(0) {
    // With no usable render the clip becomes an empty one: samples_ holds nothing yet, so Validate
    // sets the length to 0.
    if (frequency_ <= 0 || channels_ <= 0 || frames < 0 || !render_) {
        render_ = nullptr;
        Validate();
        return;
    }
    frames_ = frames;
}

const std::vector<float>& AudioClip::samples() const {
    // Once per clip, whichever thread reads first (the sound card's mixer or the game).
    std::call_once(rendered_, [this] {
        // Clips built from ready samples have no render and keep what Validate left.
        if (!render_) return;
        samples_ = render_();
        render_ = nullptr;
        // The length was promised before the samples existed: keep it.
        samples_.resize(size_t(frames_) * size_t(channels_));
    });
    return samples_;
}

void AudioClip::Validate() {
    if (frequency_ <= 0 || channels_ <= 0) {
        Log::Error("AudioClip '" + name_ + "' has no valid rate or channel count; treated as empty");
        frequency_ = std::max(frequency_, 1);
        channels_ = std::max(channels_, 1);
        samples_.clear();
    }
    // A trailing partial frame cannot be played; drop it rather than read past the end.
    frames_ = int(samples_.size()) / channels_;
    // Seven stereo samples give 3 frames, so 6 samples stay.
    samples_.resize(size_t(frames_) * size_t(channels_));
}

std::shared_ptr<AudioClip> AudioClip::Silence(std::string name, float seconds, int frequency, int channels) {
    // Rounds to the nearest frame: 0.00125 s at 22050 Hz is 27.56 frames, so 28.
    const size_t frames = seconds > 0 ? size_t(seconds * float(frequency) + 0.5f) : 0;
    return std::make_shared<AudioClip>(std::move(name), std::vector<float>(frames * size_t(channels), 0.0f), frequency,
                                       channels);
}

float AudioClip::Sample(int frame, int channel) const {
    // Returning before samples() means a frame outside the clip doesn't set off the render.
    if (frame < 0 || frame >= frames_) return 0.0f;
    const int c = std::min(channel, channels_ - 1);
    return samples()[size_t(frame) * size_t(channels_) + size_t(c)];
}

}  // namespace engine
