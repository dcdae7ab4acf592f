/*
 * Checks the path a sound's level and samples take to the output: decibels become gains, gains
 * multiply down a tree of mixer groups, and MixVoices writes the scaled, resampled sum of its
 * voices into a float buffer. The clips are a few samples long at tiny rates, so the expected
 * output can be worked out by hand. Mixer tests share a fixture with a small group tree, while
 * clip and mixing tests build what they need. Some tests capture the log and must release it
 * before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/mixing.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// The sample count is frames times channels, so a stereo clip of 10 frames holds 20 values.
std::shared_ptr<AudioClip> ConstantClip(float value, int frames, int rate = 100, int channels = 1) {
    return std::make_shared<AudioClip>("constant", std::vector<float>(size_t(frames * channels), value), rate,
                                       channels);
}

TEST(AudioDecibels, GainFollowsTwentyLogTen) {
    struct Case {
        float db;
        float gain;
    };
    // -6.0206 dB is exactly half the amplitude; a power formula (10^(dB/10)) would give 0.25.
    for (const Case c :
         {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{6.0206f, 2.0f}, Case{-80, 0}, Case{-120, 0}}) {
        EXPECT_NEAR(DecibelsToGain(c.db), c.gain, 1e-4f) << c.db << " dB";
    }
    // NaN has to come out as exact silence, since a NaN gain would turn each sample it scales into
    // NaN.
    EXPECT_EQ(DecibelsToGain(std::nanf("")), 0.0f);
    EXPECT_NEAR(GainToDecibels(0.5f), -6.0206f, 1e-3f);
    // The logarithm of zero is minus infinity, so zero gain has to give the finite floor instead.
    EXPECT_EQ(GainToDecibels(0.0f), kSilenceDecibels);
}

// Music sits under Game, and Game under the master group. Members are built in declaration order,
// so the mixer must stay above the groups and Game above Music.
struct MixerFixture : ::testing::Test {
    AudioMixer mixer{"Main"};
    AudioMixerGroupPtr game = mixer.AddGroup("Game");
    AudioMixerGroupPtr music = mixer.AddGroup("Music", game);
    void SetUp() override {
        mixer.ExposeParameter("GameVolume", game);
        mixer.ExposeParameter("MusicVolume", music);
    }
};

// A new group reads 0 dB; db starts at 1 so that a read which wrote nothing would show. The
// request for -200 is stored as -80.
TEST_F(MixerFixture, ExposedParametersReadBackClampedDecibels) {
    float db = 1.0f;
    ASSERT_TRUE(mixer.GetFloat("GameVolume", db));
    EXPECT_EQ(db, 0.0f);
    EXPECT_TRUE(mixer.SetFloat("MusicVolume", -9.0f));
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", db));
    EXPECT_EQ(db, -9.0f);
    mixer.SetFloat("GameVolume", -200.0f);
    mixer.GetFloat("GameVolume", db);
    EXPECT_EQ(db, -80.0f);
}

// Two halvings in a row give 0.5 * 0.5 = 0.25. Silencing the master silences Music two levels
// below it, with an exact zero.
TEST_F(MixerFixture, GroupGainMultipliesThroughParents) {
    mixer.SetFloat("GameVolume", -6.0206f);
    mixer.SetFloat("MusicVolume", -6.0206f);
    EXPECT_NEAR(game->Gain(), 0.5f, 1e-4f);
    EXPECT_NEAR(music->Gain(), 0.25f, 1e-4f);
    mixer.master()->SetVolumeDecibels(-80.0f);
    EXPECT_EQ(music->Gain(), 0.0f);
}

TEST_F(MixerFixture, UnknownParameterChangesNothingAndWarnsOnce) {
    int warnings = 0;
    // The capture refers to a local counter, so it has to be released before the test returns.
    Log::SetCapture([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning && line.find("MasterVolume") != std::string_view::npos) ++warnings;
    });
    float db = 3.0f;
    EXPECT_FALSE(mixer.SetFloat("MasterVolume", -10.0f));
    EXPECT_FALSE(mixer.GetFloat("MasterVolume", db));
    EXPECT_FALSE(mixer.SetFloat("MasterVolume", -20.0f));
    Log::SetCapture(nullptr);
    EXPECT_EQ(db, 3.0f);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(game->volumeDecibels(), 0.0f);
}

TEST_F(MixerFixture, MixScalesSourcesByVolumeAndMixerLevel) {
    const auto clip = ConstantClip(0.8f, 100);
    struct Case {
        float db;
        float volume;
        float expected;
    };
    for (const Case c : {Case{0, 1, 0.8f}, Case{-6.0206f, 1, 0.4f}, Case{-6.0206f, 0.5f, 0.2f}, Case{-80, 1, 0}}) {
        mixer.SetFloat("GameVolume", c.db);
        const MixVoice voice{clip.get(), 0.0, c.volume * game->Gain(), false};
        // Filled with 9 so that a mix which added to the buffer, or skipped part of it, would
        // fail.
        std::vector<float> out(20, 9.0f);
        MixVoices({&voice, 1}, out, 2, 100);
        for (float s : out) ASSERT_NEAR(s, c.expected, 1e-4f) << c.db << " dB, volume " << c.volume;
    }
}

// Clamping comes after the whole sum: 0.6 + 0.6 = 1.2 gives 1, but adding the inverted third voice
// gives 1.2 - 0.3 = 0.9. Clamping voice by voice would give 0.7.
TEST(AudioMix, VoicesSumAndClampToFullScale) {
    const auto clip = ConstantClip(0.6f, 10);
    const MixVoice voices[] = {
        {clip.get(), 0.0, 1.0f, false}, {clip.get(), 0.0, 1.0f, false}, {clip.get(), 0.0, -0.5f, false}};
    std::vector<float> out(4);
    MixVoices({voices, 2}, out, 1, 100);
    EXPECT_EQ(out[0], 1.0f);
    MixVoices(voices, out, 1, 100);
    EXPECT_NEAR(out[0], 0.9f, 1e-5f);
}

TEST(AudioMix, ClipEndsOrWrapsAtItsLength) {
    const auto clip = std::make_shared<AudioClip>("ramp", std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}, 4, 1);
    // Start half way (frame 2): two frames of sound, then silence, or the start again when looping.
    MixVoice voice{clip.get(), 0.5, 1.0f, false};
    std::vector<float> out(6);
    MixVoices({&voice, 1}, out, 1, 4);
    EXPECT_EQ(out, (std::vector<float>{0.3f, 0.4f, 0, 0, 0, 0}));
    // The same voice starts from frame 2 again, so mixing does not move its start time on.
    voice.loop = true;
    MixVoices({&voice, 1}, out, 1, 4);
    EXPECT_EQ(out, (std::vector<float>{0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(AudioMix, AClipMadeOnDemandHasItsLengthAtOnceAndItsSamplesWhenFirstMixed) {
    int renders = 0;
    // The maker returns one frame too many: the promised length holds.
    const auto clip = std::make_shared<AudioClip>("ramp", 4, 4, 1, [&] {
        ++renders;
        return std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    });
    EXPECT_EQ(clip->frameCount(), 4);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_EQ(renders, 0) << "nothing is made until something reads the samples";
    MixVoice voice{clip.get(), 0.5, 1.0f, true};
    std::vector<float> out(4);
    MixVoices({&voice, 1}, out, 1, 4);
    EXPECT_EQ(out, (std::vector<float>{0.3f, 0.4f, 0.1f, 0.2f}));
    // A second mix must reuse the samples already made, which the count of one render below
    // confirms.
    MixVoices({&voice, 1}, out, 1, 4);
    EXPECT_EQ(clip->samples().size(), 4u);
    EXPECT_EQ(renders, 1);

    const auto shortMade = std::make_shared<AudioClip>("short", 3, 4, 1, [] { return std::vector<float>{0.5f}; });
    EXPECT_EQ(shortMade->samples(), (std::vector<float>{0.5f, 0, 0})) << "padded with silence to its length";
}

// Each output frame moves half a clip frame, so the second lies midway between 0.0 and 0.4, at
// 0.2. The last one reads position 1.5, still inside the clip.
TEST(AudioMix, ResamplesLinearlyAndSpreadsMonoOverChannels) {
    const auto clip = std::make_shared<AudioClip>("ramp", std::vector<float>{0.0f, 0.4f, 0.8f}, 2, 1);
    const MixVoice voice{clip.get(), 0.0, 1.0f, false};
    std::vector<float> out(8);  // 4 stereo frames at twice the clip's rate
    MixVoices({&voice, 1}, out, 2, 4);
    const std::vector<float> expected{0.0f, 0.0f, 0.2f, 0.2f, 0.4f, 0.4f, 0.6f, 0.6f};
    for (size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-6f) << i;
}

// Mono output is the average of both sides: (0.8 + 0) / 2 = 0.4, then (0 + 0.6) / 2 = 0.3.
TEST(AudioMix, AStereoClipOnAMonoOutputIsHeardOnBothSides) {
    // Left only, then right only.
    const auto clip = std::make_shared<AudioClip>("pan", std::vector<float>{0.8f, 0.0f, 0.0f, 0.6f}, 2, 2);
    const MixVoice voice{clip.get(), 0.0, 1.0f, false};
    std::vector<float> mono(2);
    MixVoices({&voice, 1}, mono, 1, 2);
    EXPECT_NEAR(mono[0], 0.4f, 1e-6f);
    EXPECT_NEAR(mono[1], 0.3f, 1e-6f);
    std::vector<float> stereo(4);
    MixVoices({&voice, 1}, stereo, 2, 2);
    EXPECT_EQ(stereo, (std::vector<float>{0.8f, 0.0f, 0.0f, 0.6f}));
}

// Nine samples in two channels make four whole frames and one left over, which is not counted. A
// rate of zero gives an empty clip of length 0, although four samples were passed in.
TEST(AudioClipData, LengthFromFramesAndRateDropsPartialFrame) {
    const AudioClip stereo("s", std::vector<float>(9, 0.0f), 4, 2);
    EXPECT_EQ(stereo.frameCount(), 4);
    EXPECT_FLOAT_EQ(stereo.length(), 1.0f);
    Log::SetCapture([](LogLevel, std::string_view) {});
    const AudioClip broken("b", std::vector<float>(4, 0.0f), 0, 1);
    Log::SetCapture(nullptr);
    EXPECT_EQ(broken.frameCount(), 0);
    EXPECT_EQ(broken.length(), 0.0f);
    EXPECT_NEAR(AudioClip::Silence("one", 1.0f, 22050)->length(), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace engine
