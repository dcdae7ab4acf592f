#include "content/speech.h"

#include <espeak-ng/speak_lib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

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

// A voice's file held open from the moment its opening was checked: a clip reads its own samples
// from it only when first played, so a run that never mixes never reads them. The file is only
// ever replaced by renaming another over it, so the open one keeps the bytes that were checked.
class CachedFile {
public:
    // The file when it holds exactly `count` lines for `digest`, each line's place in it known.
    static std::shared_ptr<const CachedFile> Open(const std::filesystem::path& path, const std::string& digest,
                                                  std::size_t count) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return nullptr;
        auto file = std::shared_ptr<CachedFile>(new CachedFile(fd));
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
        const std::size_t opening = sizeof kMagic + 4 + digest.size() + 4 + 4;
        std::string head(opening + 4 * count, '\0');
        if (!file->ReadAt(head.data(), head.size(), 0)) return nullptr;
        std::size_t at = 0;
        auto take = [&](void* into, std::size_t size) {
            std::memcpy(into, head.data() + at, size);
            at += size;
        };
        char magic[4];
        std::uint32_t format = 0, rate = 0, lines = 0;
        std::string stored(digest.size(), '\0');
        take(magic, 4);
        take(&format, 4);
        take(stored.data(), stored.size());
        take(&rate, 4);
        take(&lines, 4);
        if (std::memcmp(magic, kMagic, 4) != 0 || format != kFormat || stored != digest || rate == 0 ||
            rate > 192000 || lines != count) {
            return nullptr;
        }
        file->rate_ = int(rate);
        std::uint64_t offset = head.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t samples = 0;
            take(&samples, 4);
            file->lines_.push_back({offset, samples});
            offset += std::uint64_t(samples) * 2;
        }
        if (offset != std::uint64_t(info.st_size)) return nullptr;
        return file;
    }

    CachedFile(const CachedFile&) = delete;
    CachedFile& operator=(const CachedFile&) = delete;
    ~CachedFile() { ::close(fd_); }

    int rate() const { return rate_; }
    std::uint32_t Samples(std::size_t line) const { return lines_[line].samples; }

    // Line `line`, or nothing when it cannot be read any more (the clip then plays silence).
    std::vector<std::int16_t> Line(std::size_t line) const {
        std::vector<std::int16_t> samples(lines_[line].samples);
        if (!ReadAt(samples.data(), samples.size() * 2, lines_[line].offset)) samples.clear();
        return samples;
    }

private:
    struct Place {
        std::uint64_t offset;
        std::uint32_t samples;
    };

    explicit CachedFile(int fd) : fd_(fd) {}

    bool ReadAt(void* into, std::size_t size, std::uint64_t offset) const {
        auto* out = static_cast<char*>(into);
        while (size > 0) {
            const ssize_t got = ::pread(fd_, out, size, off_t(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            out += got;
            size -= std::size_t(got);
            offset += std::uint64_t(got);
        }
        return true;
    }

    int fd_;
    int rate_ = 0;
    std::vector<Place> lines_;
};

std::vector<float> ToFloat(const std::vector<std::int16_t>& line) {
    std::vector<float> samples(line.size());
    for (std::size_t s = 0; s < samples.size(); ++s) samples[s] = float(line[s]) / 32768.0f;
    return samples;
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

    // Each clip knows its length at once and makes its samples when first read: from the file, or
    // from the lines just spoken.
    std::vector<engine::AudioClipPtr> clips;
    clips.reserve(lines.size());
    const std::filesystem::path file = CacheFile(voice);
    if (auto cached = CachedFile::Open(file, digest, lines.size())) {
        state.report = {true, 0};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            clips.push_back(std::make_shared<engine::AudioClip>(lines[i], int(cached->Samples(i)), cached->rate(), 1,
                                                                [cached, i] { return ToFloat(cached->Line(i)); }));
        }
    } else {
        state.report = {false, 0};
        const auto start = std::chrono::steady_clock::now();
        auto spoken = std::make_shared<Spoken>(Speak(voice, lines));
        state.report.synthesisSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::string error;
        if (!spoken->silent && !engine::io::ReplaceFileAtomically(file, Encode(digest, *spoken), &error)) {
            engine::Log::Warning("Speech cache not written (" + error + "); the lines are spoken again next run");
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            clips.push_back(std::make_shared<engine::AudioClip>(lines[i], int(spoken->lines[i].size()), spoken->rate, 1,
                                                                [spoken, i] { return ToFloat(spoken->lines[i]); }));
        }
    }
    state.clips.emplace(digest, clips);
    return clips;
}

const SpeechReport& LastSpeechReport() { return State().report; }

void ForgetSpokenLines() { State().clips.clear(); }

}  // namespace content
