#pragma once
// Sounds synthesised in code: the thump of pads meeting, the crunch of a tackle and the title's
// start chime.
#include "engine/audio/audio_clip.h"

namespace content {

// One of a few pad hits, a little different in pitch and length (variant 0 to 2).
engine::AudioClipPtr PadHitClip(int variant);
// A player brought down: a heavier, longer hit.
engine::AudioClipPtr TackleClip();
// The title's answer to the start: two rising bell tones.
engine::AudioClipPtr StartChimeClip();

}  // namespace content
