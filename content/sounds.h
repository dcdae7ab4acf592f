#pragma once
// Sounds synthesised in code: the thump of pads meeting and the crunch of a tackle.
#include "engine/audio/audio_clip.h"

namespace content {

// One of a few pad hits, a little different in pitch and length (variant 0 to 2).
engine::AudioClipPtr PadHitClip(int variant);
// A player brought down: a heavier, longer hit.
engine::AudioClipPtr TackleClip();

}  // namespace content
