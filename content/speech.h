#pragma once
// Lines spoken by espeak-ng. A voice's whole set of lines is spoken once and kept in one file of
// the data folder ("speech/<voice>_<speed>_<pitch>.pcm"); later runs check that file's opening and
// keep it open, and a clip reads its samples from it only when first played. A missing, broken or
// out-of-date file is spoken again and replaced, and a synthesiser that cannot start gives silent
// clips of about the line's length, so no run fails for want of a voice.
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace content {

struct SpeechVoice {
    std::string name;     // espeak-ng voice and variant, "en+m3"
    int wordsPerMinute = 175;
    int pitch = 50;       // 0..100
};

// The clips of `lines` in `voice`, in order, named after their text.
std::vector<engine::AudioClipPtr> SpokenLines(const SpeechVoice& voice, const std::vector<std::string>& lines);

// What the last SpokenLines call did: read its file, or spoke the lines (and how long it took).
struct SpeechReport {
    bool fromCache = false;
    double synthesisSeconds = 0;
};
const SpeechReport& LastSpeechReport();

// Forgets the clips kept in memory, so the next call reads or speaks again (tests, benchmarks).
void ForgetSpokenLines();

}  // namespace content
