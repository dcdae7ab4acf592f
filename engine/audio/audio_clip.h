#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved float PCM in [-1, 1]. Clips are shared assets; sources and lists of
// clips hold them by shared pointer, so a clip lives as long as anything may still play it.
class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> interleavedSamples, int frequency, int channels);

    // A clip of `frames` sample frames whose samples `render` makes when they are first read. A run
    // that never mixes (headless, no sound card) then never pays for making them; the length is
    // known at once, so everything timed by it is the same either way.
    AudioClip(std::string name, int frames, int frequency, int channels, std::function<std::vector<float>()> render);

    // A clip of `seconds` of silence; content and tests use it where only the length matters.
    static std::shared_ptr<AudioClip> Silence(std::string name, float seconds, int frequency = 22050, int channels = 1);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const;
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one sample per channel each).
    int frameCount() const { return frames_; }
    // Seconds.
    float length() const { return frequency_ > 0 ? float(frames_) / float(frequency_) : 0.0f; }

    // The sample of `channel` at frame `frame`; channels beyond the clip's repeat its last one.
    float Sample(int frame, int channel) const;

private:
    void Validate();

    std::string name_;
    mutable std::vector<float> samples_;
    mutable std::function<std::vector<float>()> render_;
    mutable std::once_flag rendered_;
    int frequency_;
    int channels_;
    int frames_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
