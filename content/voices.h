#pragma once
// Every spoken line of the game: the announcer's calls, the team names and round numbers in the
// announcer's voice, and the quarterback's snap and audible calls in each of the eight voices the
// voice knob offers.
#include <vector>

#include "content/speech.h"
#include "game/presentation/announcer.h"

namespace content {

inline constexpr int kQuarterbackVoices = 8;

const SpeechVoice& AnnouncerVoice();
const SpeechVoice& QuarterbackVoice(int voice);

// Fills every clip list of the announcer.
void FillAnnouncer(Announcer& announcer);
// The eight voices of the quarterback's calls, by voice number.
std::vector<Voice> QuarterbackVoices();
// By team index, and by round (0 to 7).
ClipList TeamNameClips();
ClipList RoundNumberClips();

// Speaks (or reads from the cache) every line above; returns how many lines there are.
int SpeakEveryLine();

}  // namespace content
