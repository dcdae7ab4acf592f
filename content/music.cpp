/*
 * Synthesises looping music as raw samples: each track number gives a tempo, key and seed, and
 * from these come three arrangements over the same four-bar chord sequence. Notes, kicks and noise
 * hits are added into a Clip, which Finish scales to a set peak. MusicTracks builds the list once,
 * but hands each audio clip a function, so the samples are rendered only when asked for. Length
 * depends on the Style alone, which keeps a track's arrangements equally long.
 */
#include "content/music.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "content/synth.h"

namespace content {
namespace {

using synth::kRate;
using synth::kTwoPi;

constexpr int kBars = 4;
constexpr int kBeatsPerBar = 4;

// What varies from track to track.
struct Style {
    float bpm;
    int root;  // semitones from A4 of the key's root, an octave or two below
    bool minor;
    std::uint32_t seed;
};

// Track 0 is 96 bpm, root -21, major; track 7 is 102 bpm, root -17, minor. Tempo repeats every six
// tracks and key every five, so the first 30 differ.
Style StyleOf(int track) {
    static constexpr std::array<int, 5> roots{-9, -7, -5, -4, -2};  // C D E F G
    return {96.0f + 6.0f * float(track % 6), roots[std::size_t(track % 5)] - 12, track % 2 == 1,
            1000u + std::uint32_t(track) * 7919u};
}

// The chord of each bar: scale degrees of the root (I V vi IV, or i VI III VII in minor).
int ChordRoot(const Style& style, int bar) {
    // Offsets are in semitones: bar 1 of track 0 has its root at -21 + 7 = -14.
    static constexpr std::array<int, 4> major{0, 7, 9, 5};
    static constexpr std::array<int, 4> minor{0, 8, 3, 10};
    return style.root + (style.minor ? minor : major)[std::size_t(bar % 4)];
}

std::array<int, 3> Triad(const Style& style, int bar) {
    const int root = ChordRoot(style, bar);
    // These tables repeat those of ChordRoot and must change with them, or the chord quality no
    // longer fits its root. Bar 2 of track 0 has degree 9, a minor chord: -12, -9, -5.
    const int degree = (style.minor ? std::array<int, 4>{0, 8, 3, 10} : std::array<int, 4>{0, 7, 9, 5})[std::size_t(bar % 4)];
    // Minor chords on the sixth (major key) and the tonic (minor key); the rest major.
    const bool minorChord = style.minor ? degree == 0 : degree == 9;
    return {root, root + (minorChord ? 3 : 4), root + 7};
}

struct Clip {
    std::vector<float> samples;
    float beat;  // seconds
    // Adds rather than overwrites, so sounds mix. Anything past the end is dropped, so a tail is
    // cut there instead of wrapping to the start.
    void Add(std::size_t at, float value) {
        if (at < samples.size()) samples[at] += value;
    }
};

float Beat(const Style& style) { return 60.0f / style.bpm; }
// Sixteen beats: at 96 bpm a beat is 0.625 s, so the clip lasts 10 s.
std::size_t Frames(const Style& style) { return std::size_t(Beat(style) * kBars * kBeatsPerBar * kRate); }

Clip Empty(const Style& style) { return {std::vector<float>(Frames(style)), Beat(style)}; }

// A note from `start` seconds for `length` seconds: a tone with a quick attack and a decay.
template <class Wave>
void Note(Clip& clip, float start, float length, float hertz, float level, float decay, Wave wave) {
    const auto first = std::size_t(start * kRate);
    const int frames = int(length * kRate);
    float phase = 0;
    for (int i = 0; i < frames; ++i) {
        const float t = float(i) / kRate;
        // Rises over the first 5 ms and fades over the last 20 ms, so that a note neither starts
        // nor stops with a click; the exponential decay runs between.
        const float envelope = std::min(1.0f, t * 200) * std::exp(-t * decay) * std::min(1.0f, (length - t) * 50);
        phase += hertz / kRate;
        clip.Add(first + std::size_t(i), level * envelope * wave(phase - std::floor(phase)));
    }
}

// The waves take a phase from 0 to 1, one cycle.
float Sine(float p) { return std::sin(kTwoPi * p); }
float Saw(float p) { return 2 * p - 1; }
float Square(float p) { return p < 0.5f ? 0.6f : -0.6f; }

void Kick(Clip& clip, float start, float level) {
    const auto first = std::size_t(start * kRate);
    float phase = 0;
    for (int i = 0; i < kRate / 5; ++i) {
        const float t = float(i) / kRate;
        // The pitch drops from 135 Hz towards 45 Hz. Phase is summed step by step, since
        // multiplying a changing frequency by time would bend the pitch wrongly.
        phase += (45 + 90 * std::exp(-t * 30)) / kRate;
        clip.Add(first + std::size_t(i), level * std::exp(-t * 18) * std::sin(kTwoPi * phase));
    }
}

// The generator is passed by reference so that successive hits continue its sequence instead of
// repeating the same noise.
void Hit(Clip& clip, synth::Noise& noise, float start, float length, float level, float cutoff) {
    const auto first = std::size_t(start * kRate);
    synth::LowPass low{synth::LowPassFactor(cutoff)};
    for (int i = 0; i < int(length * kRate); ++i) {
        const float t = float(i) / kRate;
        const float white = noise.White();
        // High-passed for hats (cut-off well up), low-passed body for snares.
        const float tone = cutoff > 4000 ? white - low(white) : low(white);
        // Dividing by the length makes every hit fade to about 2% (e^-4) by its end, however long
        // it is.
        clip.Add(first + std::size_t(i), level * std::exp(-t * 4 / length) * tone);
    }
}

// Kicks fall on the first and third beats of a bar and snares on the second and fourth, with hats
// on every eighth. `busy` adds a softer kick half a beat after the fourth.
void Drums(Clip& clip, synth::Noise& noise, float level, bool busy) {
    for (int beat = 0; beat < kBars * kBeatsPerBar; ++beat) {
        const float at = float(beat) * clip.beat;
        if (beat % 2 == 0) Kick(clip, at, 0.9f * level);
        if (busy && beat % 4 == 3) Kick(clip, at + clip.beat / 2, 0.6f * level);
        if (beat % 2 == 1) Hit(clip, noise, at, 0.18f, 0.5f * level, 2500);
        for (int eighth = 0; eighth < 2; ++eighth) Hit(clip, noise, at + eighth * clip.beat / 2, 0.05f, 0.25f * level, 6000);
    }
}

void Bass(Clip& clip, const Style& style, float level) {
    for (int beat = 0; beat < kBars * kBeatsPerBar; ++beat) {
        const int bar = beat / kBeatsPerBar;
        // An octave below the chord, with a step up to the fifth on the bar's last beat: -33, -33,
        // -33, -26 in bar 0 of track 0.
        const int note = ChordRoot(style, bar) - 12 + (beat % 4 == 3 ? 7 : 0);
        Note(clip, float(beat) * clip.beat, clip.beat * 0.9f, synth::NoteHertz(note), level, 3, Saw);
    }
}

void Normalise(Clip& clip, float peak) {
    float loudest = 0;
    for (float s : clip.samples) loudest = std::max(loudest, std::abs(s));
    // A silent clip is left as it is; scaling it would divide by zero.
    if (loudest > 0) {
        for (float& s : clip.samples) s *= peak / loudest;
    }
}

std::vector<float> Finish(Clip clip, float peak) {
    Normalise(clip, peak);
    // Without the move the samples would be copied, as a member of a local is not moved on return
    // by itself.
    return std::move(clip.samples);
}

// Played only where a mixer reads it: the samples are made then, the length is known now.
engine::AudioClipPtr Track(const Style& style, const std::string& name, std::function<std::vector<float>()> render) {
    // The declared length and the rendered samples both come from Frames; a render function must
    // return exactly that many.
    return std::make_shared<engine::AudioClip>(name, int(Frames(style)), kRate, 1, std::move(render));
}

// Warm held chords over a soft beat.
std::vector<float> Locker(const Style& style) {
    Clip clip = Empty(style);
    for (int bar = 0; bar < kBars; ++bar) {
        for (const int note : Triad(style, bar)) {
            Note(clip, float(bar * kBeatsPerBar) * clip.beat, kBeatsPerBar * clip.beat, synth::NoteHertz(note), 0.25f,
                 0.4f, Sine);
        }
    }
    for (int beat = 0; beat < kBars * kBeatsPerBar; beat += 2) Kick(clip, float(beat) * clip.beat, 0.4f);
    return Finish(std::move(clip), 0.5f);
}

// The band: drums, bass and off-beat chord stabs.
std::vector<float> Field(const Style& style, int track) {
    Clip clip = Empty(style);
    synth::Noise noise{style.seed + 1};
    Drums(clip, noise, 1, track % 3 == 0);
    Bass(clip, style, 0.5f);
    for (int beat = 0; beat < kBars * kBeatsPerBar; ++beat) {
        for (const int note : Triad(style, beat / kBeatsPerBar)) {
            // Half a beat late and an octave above the triad, to sit between the drum beats.
            Note(clip, (float(beat) + 0.5f) * clip.beat, clip.beat * 0.3f, synth::NoteHertz(note + 12), 0.12f, 8,
                 Square);
        }
    }
    return Finish(std::move(clip), 0.55f);
}

// A lead arpeggio in sixteenths and claps, over the field track's chords and length.
std::vector<float> Fire(const Style& style) {
    Clip clip = Empty(style);
    synth::Noise noise{style.seed + 2};
    const float sixteenth = clip.beat / 4;
    for (int step = 0; step < kBars * kBeatsPerBar * 4; ++step) {
        const auto triad = Triad(style, step / (kBeatsPerBar * 4));
        // Cycles through the three chord notes, two octaves up, with the last two of every eight
        // steps another octave higher. Step 6 of track 0 plays -21 + 24 + 12 = 15.
        const int note = triad[std::size_t(step % 3)] + 24 + (step % 8 >= 6 ? 12 : 0);
        Note(clip, float(step) * sixteenth, sixteenth * 0.9f, synth::NoteHertz(note), 0.3f, 10, Saw);
    }
    // On the same beats as the field track's snares; a cut-off above 4000 selects the high-passed
    // noise in Hit.
    for (int beat = 1; beat < kBars * kBeatsPerBar; beat += 2) Hit(clip, noise, float(beat) * clip.beat, 0.12f, 0.6f, 4500);
    // This peak and the field track's 0.55 add up to 1, so the two layers together stay within
    // full scale at unit volume.
    return Finish(std::move(clip), 0.45f);
}

}  // namespace

const std::vector<MusicTrack>& MusicTracks() {
    static const std::vector<MusicTrack> tracks = [] {
        std::vector<MusicTrack> built;
        for (int track = 0; track < kMusicTracks; ++track) {
            const Style style = StyleOf(track);
            const std::string number = std::to_string(track + 1);
            // The functions run long after this loop, so they capture `style` and `track` by
            // value.
            built.push_back({Track(style, "Locker Track " + number, [style] { return Locker(style); }),
                             Track(style, "Field Track " + number, [style, track] { return Field(style, track); }),
                             Track(style, "Fire Track " + number, [style] { return Fire(style); })});
        }
        return built;
    }();
    return tracks;
}

}  // namespace content
