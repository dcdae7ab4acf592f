#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_device.h"

namespace engine {

// The sound card through SDL: each frame's mix of every playing source is queued for playback,
// in stereo. A short cushion of silence goes first so a late frame does not crackle, and when the
// queue runs far ahead of the game (after a stall of the audio output) it is cut back, so sound
// never lags the picture by more than a fraction of a second.
class SdlAudioDevice final : public AudioDevice {
public:
    static constexpr double kCushionSeconds = 0.05;
    static constexpr double kMaxQueuedSeconds = 0.25;

    // None, with `error` saying why, when no output can be opened.
    static std::unique_ptr<SdlAudioDevice> Open(std::string& error, int rate = 48000);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // The output driver's name ("pulseaudio", "alsa", "disk", ...).
    const std::string& driver() const { return driver_; }
    // SDL's id of the open device.
    uint32_t deviceId() const { return device_; }
    // Seconds of sound handed over and not played yet.
    double queuedSeconds() const;
    // Seconds of sound handed over since the device opened, less what was cut back. What the card
    // has played beyond this and the queue is silence it played for want of sound.
    double handedOverSeconds() const { return double(handedOverFrames_) / double(rate_); }

protected:
    int outputRate() const override { return rate_; }
    int outputChannels() const override { return channels_; }
    void Submit(std::span<const float> samples) override;

private:
    SdlAudioDevice() = default;
    uint32_t device_ = 0;
    int rate_ = 0;
    int channels_ = 0;
    bool primed_ = false;
    int64_t handedOverFrames_ = 0;
    std::string driver_;
};

}  // namespace engine
