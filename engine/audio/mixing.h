#pragma once
#include <span>
#include <vector>

namespace engine {

class AudioClip;

// One sound to mix: a clip read from `position` seconds on, scaled by `gain` (source volume times
// the gains of its mixer groups).
struct MixVoice {
    const AudioClip* clip = nullptr;
    double position = 0.0;
    float gain = 1.0f;
    bool loop = false;
    // -1 full left .. 1 full right. A stereo output turns the far side down (the near side keeps
    // its level, so a centred voice sounds as it always did); other outputs ignore it.
    float pan = 0.0f;
};

// Writes the sum of `voices` into `out` (interleaved, `outChannels` per frame, at `outRate`),
// resampling each clip linearly and clamping the sum to [-1, 1]. A voice that is not looping falls
// silent at its clip's end; a looping one wraps. Mono clips feed every output channel; a mono
// output gets the average of a clip's channels.
void MixVoices(std::span<const MixVoice> voices, std::span<float> out, int outChannels, int outRate);

}  // namespace engine
