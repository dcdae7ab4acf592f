#pragma once
#include <span>
#include <vector>

#include "engine/audio/mixing.h"
#include "engine/core/engine.h"

namespace engine {

// The sound output, chosen by the app at start-up and added to the loop as a system. Once a
// frame, before Start and Update, it moves every playing source on by the unscaled frame time (a
// device with a real output first mixes that stretch of sound and hands it over), then starts the
// sources whose playOnAwake came due.
class AudioDevice : public System {
public:
    ~AudioDevice() override;
    void BeginFrame() override;

    // Fills `out` with `frames` interleaved frames (`channels` wide, at `rate`) of what the live
    // sources sound from their current positions.
    static void MixSources(std::vector<float>& out, int frames, int channels, int rate);

protected:
    // Output format; a rate of 0 means the device takes no samples and nothing is mixed.
    virtual int outputRate() const = 0;
    virtual int outputChannels() const = 0;
    // Receives each frame's mix, interleaved.
    virtual void Submit(std::span<const float> samples) = 0;

private:
    double pendingFrames_ = 0.0;
    std::vector<float> buffer_;
};

// Headless output: sources play and end on the clock, no sound is made.
class NullAudioDevice final : public AudioDevice {
protected:
    int outputRate() const override { return 0; }
    int outputChannels() const override { return 0; }
    void Submit(std::span<const float>) override {}
};

}  // namespace engine
