#include "content/speech.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/io/md5.h"

namespace content {
namespace {

constexpr char kMagic[4] = {'G', 'R', 'S', 'P'};
constexpr std::uint32_t kFormat = 1;
constexpr int kFallbackRate = 22050;

struct Spoken {
    std::vector<std::vector<std::int16_t>> lines;
    int rate = kFallbackRate;
    bool silent = false;  // stand-ins for a synthesiser that could not speak: never cached
};

struct SpeechState {
    bool tried = false;
    int rate = 0;  // 0: the synthesiser could not start
    std::map<std::string, std::vector<engine::AudioClipPtr>> clips;
    SpeechReport report;
};

SpeechState& State() {
    static SpeechState state;
    return state;
}

int SynthCallback(short* samples, int count, espeak_EVENT* events) {
    if (samples && count > 0) {
        auto* out = static_cast<std::vector<std::int16_t>*>(events->user_data);
        out->insert(out->end(), samples, samples + count);
    }
    return 0;
}

bool StartSynthesiser() {
    SpeechState& state = State();
    if (!state.tried) {
        state.tried = true;
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (rate > 0) {
            state.rate = rate;
            espeak_SetSynthCallback(SynthCallback);
        } else {
            engine::Log::Warning("Speech synthesiser did not start; the voices are silent");
        }
    }
    return state.rate > 0;
}

Spoken Speak(const SpeechVoice& voice, const std::vector<std::string>& lines) {
    Spoken spoken;
    spoken.lines.resize(lines.size());
    if (!StartSynthesiser() || espeak_SetVoiceByName(voice.name.c_str()) != EE_OK) {
        if (State().rate > 0) engine::Log::Warning("Speech voice '" + voice.name + "' is missing; its lines are silent");
        // About a word every third of a second, so what waits for a line waits as long.
        spoken.silent = true;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            spoken.lines[i].assign(std::size_t(kFallbackRate / 3 * (1 + std::count(lines[i].begin(), lines[i].end(), ' '))), 0);
        }
        return spoken;
    }
    spoken.rate = State().rate;
    espeak_SetParameter(espeakRATE, voice.wordsPerMinute, 0);
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        espeak_Synth(lines[i].c_str(), lines[i].size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &spoken.lines[i]);
        espeak_Synchronize();
    }
    return spoken;
}

std::string Key(const SpeechVoice& voice, const std::vector<std::string>& lines) {
    std::string key = voice.name + "|" + std::to_string(voice.wordsPerMinute) + "|" + std::to_string(voice.pitch);
    for (const std::string& line : lines) key += "|" + line;
    return engine::io::Md5Hex(key);
}

template <class T>
void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string Encode(const std::string& digest, const Spoken& spoken) {
    std::string out(kMagic, sizeof kMagic);
    Put(out, kFormat);
    out += digest;
    Put(out, std::uint32_t(spoken.rate));
    Put(out, std::uint32_t(spoken.lines.size()));
    for (const auto& line : spoken.lines) Put(out, std::uint32_t(line.size()));
    for (const auto& line : spoken.lines) out.append(reinterpret_cast<const char*>(line.data()), line.size() * 2);
    return out;
}

// The lines in the file, when it holds exactly `count` lines for `digest`.
std::optional<Spoken> Decode(const std::string& bytes, const std::string& digest, std::size_t count) {
    std::size_t at = 0;
    auto take = [&](void* into, std::size_t size) {
        if (bytes.size() - at < size) return false;
        std::memcpy(into, bytes.data() + at, size);
        at += size;
        return true;
    };
    char magic[4];
    std::uint32_t format = 0, rate = 0, lines = 0;
    std::string stored(digest.size(), '\0');
    if (!take(magic, 4) || std::memcmp(magic, kMagic, 4) != 0 || !take(&format, 4) || format != kFormat ||
        !take(stored.data(), stored.size()) || stored != digest || !take(&rate, 4) || rate == 0 || rate > 192000 ||
        !take(&lines, 4) || lines != count) {
        return std::nullopt;
    }
    Spoken spoken;
    spoken.rate = int(rate);
    std::vector<std::uint32_t> sizes(count);
    for (auto& size : sizes) {
        if (!take(&size, 4)) return std::nullopt;
    }
    spoken.lines.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if ((bytes.size() - at) / 2 < sizes[i]) return std::nullopt;
        spoken.lines[i].resize(sizes[i]);
        take(spoken.lines[i].data(), std::size_t(sizes[i]) * 2);
    }
    if (at != bytes.size()) return std::nullopt;
    return spoken;
}

// The speed and pitch are in the name: the coach and a quarterback share an espeak voice, and one
// file for both would have each set of lines replace the other's on every run.
std::filesystem::path CacheFile(const SpeechVoice& voice) {
    std::string name = voice.name + "-" + std::to_string(voice.wordsPerMinute) + "-" + std::to_string(voice.pitch);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return engine::io::DataFolder() / "speech" / (name + ".pcm");
}

}  // namespace

std::vector<engine::AudioClipPtr> SpokenLines(const SpeechVoice& voice, const std::vector<std::string>& lines) {
    SpeechState& state = State();
    const std::string digest = Key(voice, lines);
    if (auto it = state.clips.find(digest); it != state.clips.end()) return it->second;

    const std::filesystem::path file = CacheFile(voice);
    std::optional<Spoken> spoken;
    if (const auto bytes = engine::io::ReadFile(file)) spoken = Decode(*bytes, digest, lines.size());
    state.report = {spoken.has_value(), 0};
    if (!spoken) {
        const auto start = std::chrono::steady_clock::now();
        spoken = Speak(voice, lines);
        state.report.synthesisSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::string error;
        if (!spoken->silent && !engine::io::ReplaceFileAtomically(file, Encode(digest, *spoken), &error)) {
            engine::Log::Warning("Speech cache not written (" + error + "); the lines are spoken again next run");
        }
    }

    std::vector<engine::AudioClipPtr> clips;
    clips.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<float> samples(spoken->lines[i].size());
        for (std::size_t s = 0; s < samples.size(); ++s) samples[s] = float(spoken->lines[i][s]) / 32768.0f;
        clips.push_back(std::make_shared<engine::AudioClip>(lines[i], std::move(samples), spoken->rate, 1));
    }
    state.clips.emplace(digest, clips);
    return clips;
}

const SpeechReport& LastSpeechReport() { return State().report; }

void ForgetSpokenLines() { State().clips.clear(); }

}  // namespace content
