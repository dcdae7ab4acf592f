#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "content/field_scene.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sdl_audio_device.h"
#include "engine/core/engine.h"
#include "engine/runtime/desktop_runtime.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/interaction/interaction_links.h"
#include "game/presentation/announcer.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/subprocess.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int FPS = 72;
constexpr int kRate = 8000;  // what the stream is brought down to for the comparisons

// Mono at kRate from interleaved stereo at `rate`, by averaging.
std::vector<float> Down(const std::vector<float>& stereo, int rate) {
    const int step = rate / kRate;
    std::vector<float> mono;
    for (std::size_t i = 0; i + 2 * std::size_t(step) <= stereo.size(); i += 2 * std::size_t(step)) {
        float sum = 0;
        for (int s = 0; s < step; ++s) sum += stereo[i + 2 * std::size_t(s)] + stereo[i + 2 * std::size_t(s) + 1];
        mono.push_back(sum / float(2 * step));
    }
    return mono;
}

// The clip as the sound card gets it (linearly resampled to `rate`, both channels), then brought
// down like the stream, so both pass the same filters.
std::vector<float> AsStreamed(const engine::AudioClip& clip, int rate) {
    std::vector<float> stereo(2 * std::size_t(clip.length() * float(rate)));
    for (std::size_t i = 0; i < stereo.size() / 2; ++i) {
        const double at = double(i) * clip.frequency() / rate;
        const int a = int(at);
        const float f = float(at - a);
        stereo[2 * i] = stereo[2 * i + 1] =
            clip.Sample(a, 0) * (1 - f) + clip.Sample(std::min(a + 1, clip.frameCount() - 1), 0) * f;
    }
    return Down(stereo, rate);
}

float Rms(const std::vector<float>& x, double from, double to) {
    const auto a = std::size_t(std::max(0.0, from) * kRate), b = std::min(x.size(), std::size_t(to * kRate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(x[i]) * x[i];
    return b > a ? float(std::sqrt(sum / double(b - a))) : 0.0f;
}

// Loudness every hundredth of a second, below 500 Hz: where a voice's pitch and first formant are,
// under the crowd's roar.
std::vector<float> Envelope(std::vector<float> x) {
    constexpr std::size_t window = kRate / 100;
    const float k = 1 - std::exp(-2 * 3.14159265f * 500 / kRate);
    for (int pass = 0; pass < 3; ++pass) {
        float low = 0;
        for (float& v : x) v = low += k * (v - low);
    }
    std::vector<float> envelope;
    for (std::size_t at = 0; at + window <= x.size(); at += window) {
        double sum = 0;
        for (std::size_t i = 0; i < window; ++i) sum += double(x[at + i]) * x[at + i];
        envelope.push_back(float(std::sqrt(sum / window)));
    }
    return envelope;
}

float Correlation(const float* a, const float* b, std::size_t n) {
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
    ma /= double(n), mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? float(ab / std::sqrt(aa * bb)) : 0.0f;
}

// How well the rise and fall of the line's words shows in the stream's loudness where it would
// start `at` seconds in. Words and the pauses between them stand out of a crowd's steady roar. The
// line is taken in thirds, each matched where it fits best within a few hundredths of its place, so
// the card's buffering or a short stall moves a third a little without spoiling the match.
float HeardLine(const std::vector<float>& stream, const std::vector<float>& line, double at) {
    const std::vector<float> heard = Envelope(stream), said = Envelope(line);
    const std::size_t third = said.size() / 3;
    const auto start = std::size_t(std::max(0.0, at) * 100);
    float sum = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        float best = 0;
        const std::size_t place = start + part * third;
        for (std::size_t x = place - std::min<std::size_t>(place, 5); x <= place + 15 && x + third <= heard.size(); ++x) {
            best = std::max(best, Correlation(heard.data() + x, said.data() + part * third, third));
        }
        sum += best;
    }
    return sum / 3;
}

constexpr int kCardRate = 48000;  // the sound card's rate the game asks for, which the disk driver takes
// The stream is judged from this long before the touchdown: a whole number of the envelope's
// hundredths, so every whole take is cut the same way and scores the same.
constexpr double kLeadSeconds = 2.0;

// A touchdown in the window, as the sound card heard it.
struct Recording {
    std::vector<float> mono;  // the stream from kLeadSeconds before the touchdown, brought down to kRate
    double touchdownAt = 0;   // where in it the touchdown's sounds begin, seconds
    engine::AudioClipPtr line;  // the announcer's call
    bool ranDry = false;        // the machine stalled and the card played silence mid-stream
};

// Where the card stands, in sample frames: what it has played (the file so far) and what waits in
// its queue, against all the game has handed it. The card plays silence whenever its queue runs
// short, even for part of one of its periods, so played + queued - handed over is the silence it
// has played, a sum that only grows. The card writes a period to the file just after taking it
// from the queue; a reading that falls between the two is taken again.
struct CardReading {
    int64_t silence = 0;
    int64_t reached = 0;  // played + queued: where the next frame's sound will stand
};

CardReading ReadCard(const engine::SdlAudioDevice& card, const std::filesystem::path& played, int rate) {
    const auto fileFrames = [&] {
        std::error_code ignored;
        return int64_t(std::filesystem::file_size(played, ignored) / (2 * sizeof(float)));
    };
    for (;;) {
        const int64_t before = fileFrames();
        const auto queued = int64_t(std::llround(card.queuedSeconds() * rate));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (fileFrames() != before) continue;
        const auto handedOver = int64_t(std::llround(card.handedOverSeconds() * rate));
        return {before + queued - handedOver, before + queued};
    }
}

// Three seconds of the field, a touchdown, three seconds more, through SDL's file-writing driver.
void RecordTouchdown(const std::filesystem::path& played, Recording& recording) {
    int64_t touchdownFrame = 0;
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    {
        engine::DesktopSettings settings;
        settings.window = {.width = 320, .height = 180, .hidden = true, .vsync = false};
        settings.frameCap = 0;
        settings.showHelp = false;
        std::string error;
        auto runtime = engine::DesktopRuntime::Open(content::StoreCatalog(), settings,
                                                    std::make_unique<engine::HeadlessClock>(), error);
        ASSERT_TRUE(runtime) << error;
        ASSERT_TRUE(runtime->soundOn());
        auto* card = dynamic_cast<engine::SdlAudioDevice*>(&runtime->audio());
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(card->driver(), "disk");
        content::RegisterScenes(runtime->engine().scenes());
        GameManager().NewGame();
        GameManager().saveGame.music = -1;  // the crowd alone, so the murmur is what sounds before
        ASSERT_TRUE(runtime->engine().scenes().LoadScene(
            content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bot})));
        // Frames as fast as the sound card takes them: the queue stays a fifth of a second ahead of
        // the card (short of where the device would cut it back). The card waits while a frame is
        // made, so a slow frame on a busy machine does not run it dry.
        const auto frame = [&](int count) {
            for (int i = 0; i < count; ++i) {
                while (card->queuedSeconds() > 0.2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                SDL_LockAudioDevice(card->deviceId());
                runtime->Frame();
                SDL_UnlockAudioDevice(card->deviceId());
            }
        };
        // The announcer's welcome has ended and the murmur sounds alone for two seconds first.
        frame(FPS);
        auto* announcer = engine::FindObjectOfType<Announcer>();
        ASSERT_NE(announcer, nullptr);
        auto* announcerVoice = announcer->GetComponent<engine::AudioSource>();
        for (int i = 0; i < FPS * 8 && announcerVoice->isPlaying(); ++i) frame(1);
        ASSERT_FALSE(announcerVoice->isPlaying());
        // The scene's start and the welcome may well outrun the card; from here on the stream
        // must be whole, since both the murmur and the call are judged in it.
        const CardReading first = ReadCard(*card, played, kCardRate);
        frame(FPS * 2);
        // The outcome as the play cycle raises it (the cycle itself, waiting for a snap, stays out of it).
        Events().touchdown = true;
        Events().PlayStop();
        // Its sounds go out after what is already played and queued.
        touchdownFrame = ReadCard(*card, played, kCardRate).reached;
        recording.line = announcer->GetComponent<engine::AudioSource>()->clip;
        ASSERT_NE(recording.line, nullptr) << "the announcer calls the touchdown";
        ASSERT_TRUE(announcer->GetComponent<engine::AudioSource>()->isPlaying());
        frame(FPS * 3);
        recording.ranDry = ReadCard(*card, played, kCardRate).silence > first.silence;
        EXPECT_EQ(announcer->GetComponent<engine::AudioSource>()->clip, recording.line) << "nothing cut the call off";
        for (int i = 0; i < 100 && card->queuedSeconds() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    // Silence the card played before the watch began moves everything by an odd amount; the cut
    // at a fixed lead before the touchdown takes that away.
    const auto lead = int64_t(kLeadSeconds * kCardRate);
    ASSERT_GE(touchdownFrame, lead) << "the field sounds long enough before the touchdown";
    std::ifstream in(played, std::ios::binary);
    in.seekg(std::streamoff((touchdownFrame - lead) * 2 * int64_t(sizeof(float))));
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    recording.mono = Down(samples, kCardRate);
    recording.touchdownAt = kLeadSeconds;
}

TEST(WindowSoundTest, AfterATouchdownTheSoundCardGetsTheCallAndTheCheerOverTheMurmur) {
    std::string why;
    const std::string display = testing_support::TestDisplay(why);
    if (display.empty()) GTEST_SKIP() << why;
    testing_support::DisplayScope scope(display);
    // A stall that runs the card dry pads the stream with silence; such a take is recorded again,
    // from the same start (seed, data folder, globals), so every whole take is the same stream.
    Recording take;
    for (int attempt = 0; attempt < 5 && (attempt == 0 || take.ranDry); ++attempt) {
        testing_support::TempDir data;
        std::vector<testing_support::LogLine> log;
        testing_support::BeginTestSession(data.path(), log);
        ResetGlobalsForTesting();
        take = {};
        RecordTouchdown(data.path() / "played.raw", take);
        testing_support::EndTestSession();
        ASSERT_FALSE(HasFatalFailure());
    }
    // Like a missing display, a machine too busy to feed a sound card leaves nothing to judge.
    if (take.ranDry) GTEST_SKIP() << "the machine was too busy to feed the sound card in five takes";
    const std::vector<float>& mono = take.mono;
    const double at = take.touchdownAt;
    ASSERT_GT(mono.size(), std::size_t((at + 3) * kRate)) << "the stream holds the run";

    const float murmur = Rms(mono, at - 1.5, at - 0.1);
    const float cheer = Rms(mono, at + 0.3, at + 2.3);
    EXPECT_GT(murmur, 0.003f) << "the crowd murmurs before the play";
    EXPECT_GT(cheer, 2 * murmur) << "and cheers above it after the touchdown";

    const std::vector<float> call = AsStreamed(*take.line, kCardRate);
    const float heardAfter = HeardLine(mono, call, at);
    // Where the murmur alone sounded, the same match finds little (about 0.25 here, as it does
    // after a touchdown with the announcer muted; about 0.9 where the call played).
    const float heardBefore = HeardLine(mono, call, at - 0.2 - take.line->length());
    EXPECT_GT(heardAfter, 0.55f) << "the announcer's '" << take.line->name() << "' is in the stream";
    EXPECT_GT(heardAfter, heardBefore + 0.2f) << "and was not before";
}

TEST(WindowSoundTest, AHeadlessRunWithoutASoundCardIsSilentWithoutAnErrorLine) {
    testing_support::TempDir data;
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const auto run = testing_support::RunProgram(
        GRIDIRON_EXE, {"--headless", "--frames", "600", "--scene", "FieldRockets", "--data-dir", data.path().string()});
    ::unsetenv("SDL_AUDIODRIVER");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("scene=FieldRockets"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("rror"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "speech" / "en_announcer_165_40.pcm")) << "the lines were spoken all the same";
}

}  // namespace
