#pragma once
// The game's music, synthesised in code: ten tracks, each with a locker-room arrangement, a field
// arrangement and a fire layer of the field arrangement's length that plays in step with it.
#include <vector>

#include "game/presentation/music.h"

namespace content {

inline constexpr int kMusicTracks = 10;

// Built once a run and shared.
const std::vector<MusicTrack>& MusicTracks();

}  // namespace content
