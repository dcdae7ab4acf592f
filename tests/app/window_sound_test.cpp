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

// How well the rise and fall of the line's words shows in the stream's loudness between `from` and
// `to` seconds. Words and the pauses between them stand out of a crowd's steady roar. The line is
// taken in thirds, each matched where it fits best, so a stall of the machine that pads the
// stream with a little silence mid-line (a sound card run dry) moves a third, not the whole match.
float HeardLine(const std::vector<float>& stream, const std::vector<float>& line, double from, double to) {
    const std::vector<float> heard = Envelope(stream), said = Envelope(line);
    const std::size_t third = said.size() / 3;
    const auto first = std::size_t(std::max(0.0, from) * 100);
    float sum = 0;
    for (std::size_t part = 0; part < 3; ++part) {
        const auto last = std::min(std::size_t(to * 100) + part * third, heard.size() - third);
        float best = 0;
        for (std::size_t at = first + part * third; at < last; ++at) {
            best = std::max(best, Correlation(heard.data() + at, said.data() + part * third, third));
        }
        sum += best;
    }
    return sum / 3;
}

TEST(WindowSoundTest, AfterATouchdownTheSoundCardGetsTheCallAndTheCheerOverTheMurmur) {
    std::string why;
    const std::string display = testing_support::TestDisplay(why);
    if (display.empty()) GTEST_SKIP() << why;
    testing_support::DisplayScope scope(display);
    testing_support::TempDir data;
    std::vector<testing_support::LogLine> log;
    testing_support::BeginTestSession(data.path(), log);
    ResetGlobalsForTesting();
    const auto played = data.path() / "played.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);

    std::vector<float> stream;
    const int rate = 48000;  // the sound card's rate the game asks for, which the disk driver takes
    double touchdownAt = 0;
    engine::AudioClipPtr line;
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
        // Frames as fast as the sound card takes them: the queue stays a little ahead of the card, so
        // the card never runs dry (which would pad the stream with silence) and the device never
        // has to cut it back, whatever else the machine is doing.
        const auto frame = [&](int count) {
            for (int i = 0; i < count; ++i) {
                while (card->queuedSeconds() > 0.12) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                runtime->Frame();
            }
        };
        frame(FPS * 3);
        touchdownAt = double(engine::Time::frameCount) / FPS;
        // The outcome as the play cycle raises it (the cycle itself, waiting for a snap, stays out of it).
        Events().touchdown = true;
        Events().PlayStop();
        auto* announcer = engine::FindObjectOfType<Announcer>();
        ASSERT_NE(announcer, nullptr);
        line = announcer->GetComponent<engine::AudioSource>()->clip;
        ASSERT_NE(line, nullptr) << "the announcer calls the touchdown";
        ASSERT_TRUE(announcer->GetComponent<engine::AudioSource>()->isPlaying());
        frame(FPS * 3);
        EXPECT_EQ(announcer->GetComponent<engine::AudioSource>()->clip, line) << "nothing cut the call off";
        for (int i = 0; i < 100 && card->queuedSeconds() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    testing_support::EndTestSession();

    std::ifstream in(played, std::ios::binary);
    std::vector<float> samples;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    const std::vector<float> mono = Down(samples, rate);
    ASSERT_GT(mono.size(), std::size_t(5 * kRate)) << "the stream holds the run";

    const float murmur = Rms(mono, touchdownAt - 1.5, touchdownAt - 0.2);
    const float cheer = Rms(mono, touchdownAt + 0.5, touchdownAt + 2.5);
    EXPECT_GT(murmur, 0.003f) << "the crowd murmurs before the play";
    EXPECT_GT(cheer, 2 * murmur) << "and cheers above it after the touchdown";

    const std::vector<float> call = AsStreamed(*line, rate);
    const float heardAfter = HeardLine(mono, call, touchdownAt - 0.3, touchdownAt + 1.5);
    const float heardBefore = HeardLine(mono, call, touchdownAt - 2.8, touchdownAt - 1.0 - line->length());
    EXPECT_GT(heardAfter, 0.75f) << "the announcer's '" << line->name() << "' is in the stream";
    EXPECT_GT(heardAfter, heardBefore + 0.15f) << "and was not before";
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
    EXPECT_TRUE(std::filesystem::exists(data.path() / "speech" / "en_announcer.pcm")) << "the lines were spoken all the same";
}

}  // namespace
