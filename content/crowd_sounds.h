#pragma once
// The stadium's sounds synthesised in code: the crowd's murmur, cheer and boo, the referee's
// whistle, the fourth-down bells and the coach's grunts.
#include <array>

#include "engine/audio/audio_clip.h"

namespace content {

// A loop of many voices talking at once, quiet.
engine::AudioClipPtr CrowdMurmurClip();
// The whole stand roaring, a few seconds long.
engine::AudioClipPtr CrowdCheerClip();
// A low, long "boo"; it is played from one second in.
engine::AudioClipPtr CrowdBooClip();
engine::AudioClipPtr WhistleClip();
// Three bells, low to high.
const std::array<engine::AudioClipPtr, 3>& BellClips();
const std::array<engine::AudioClipPtr, 3>& GruntClips();

}  // namespace content
