/*
 * Plays clips through AudioSource components and checks when they start, advance and end as the
 * engine steps frame by frame. Playback follows unscaled time, so the expected positions are
 * counts of 1/72 s frames. Some tests look past the source at what reaches the mix: CollectVoices
 * gives a source's voices with their gains, MixSources mixes the playing sources, and a recording
 * device keeps the samples a frame loop hands to it. Clips of silence are enough wherever just the
 * timing matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "tests/support/device_fixture.h"

namespace engine {
namespace {

// Length of one frame made by Step, used to turn frame counts into seconds.
constexpr float kFrame = 1.0f / 72.0f;

struct AudioSourceTest : testing_support::DeviceTest {
    AudioSource* speaker = nullptr;
    // Shared by the tests as a clip of 72 frames' length.
    AudioClipPtr second = AudioClip::Silence("second", 1.0f);
    void SetUp() override {
        DeviceTest::SetUp();
        speaker = &GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    AudioSource& source() { return *speaker; }
};

TEST_F(AudioSourceTest, OneSecondClipPlaysOneUnscaledSecondEvenWhenTimeIsFrozen) {
    Time::timeScale = 0.0f;
    source().clip = second;
    source().Play();
    EXPECT_TRUE(source().isPlaying());
    // 71 frames are 0.986 s, just short of the end; two more pass it. A finished source reads time
    // 0, not the clip's length.
    Step(71);
    EXPECT_TRUE(source().isPlaying());
    EXPECT_NEAR(source().time(), 71 * kFrame, 1e-4f);
    Step(2);
    EXPECT_FALSE(source().isPlaying());
    EXPECT_EQ(source().time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopingClipKeepsPlayingAndWraps) {
    source().clip = second;
    source().loop = true;
    source().Play();
    Step(90);
    EXPECT_TRUE(source().isPlaying());
    // 90 frames are 1.25 s, so after one wrap of the 1 s clip the position is 0.25 s, or 18
    // frames.
    EXPECT_NEAR(source().time(), 18 * kFrame, 1e-3f);
    source().Stop();
    EXPECT_FALSE(source().isPlaying());
}

TEST_F(AudioSourceTest, PlayStartsFromASeekElseFromTheStart) {
    source().clip = second;
    // A seek made while stopped is kept for the next Play. The later Play has no new seek before
    // it, so it goes back to 0 from half a second in.
    source().SetTime(0.15f);
    source().Play();
    EXPECT_FLOAT_EQ(source().time(), 0.15f);
    Step(36);
    source().Play();  // restart
    EXPECT_EQ(source().time(), 0.0f);
    source().SetTime(5.0f);  // beyond the clip: clamped, so it ends on the next frame
    Step(1);
    EXPECT_FALSE(source().isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipWithoutReplacingIt) {
    const AudioClipPtr grunt = AudioClip::Silence("grunt", 0.25f);
    source().clip = second;
    source().PlayOneShot(grunt, 0.5f);
    EXPECT_TRUE(source().isPlaying());
    EXPECT_EQ(source().clip, second);
    // 0.25 s is 18 frames, so the one-shot is over after 19. The clip assigned above was never
    // started and does not keep the source playing.
    Step(19);
    EXPECT_FALSE(source().isPlaying());

    source().Play();
    source().PlayOneShot(grunt);
    // The main clip comes first and the one-shots follow; the voice indices below rely on that
    // order.
    EXPECT_EQ(source().playingClips(), (std::vector<AudioClipPtr>{second, grunt}));
    std::vector<MixVoice> voices;
    // Changed after both sounds began: the gain is worked out when voices are collected, so a new
    // volume also reaches a one-shot that is already running.
    source().volume = 0.5f;
    source().CollectVoices(voices);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].clip, second.get());
    EXPECT_EQ(voices[1].clip, grunt.get());
    EXPECT_FLOAT_EQ(voices[1].gain, 0.5f);
    source().Stop();
    EXPECT_FALSE(source().isPlaying());
}

TEST_F(AudioSourceTest, TakingTheClipAwayEndsItButNotTheOneShots) {
    const AudioClipPtr grunt = AudioClip::Silence("grunt", 0.5f);
    source().clip = second;
    source().Play();
    source().PlayOneShot(grunt);
    // Takes effect in playingClips straight away, before a frame has passed.
    source().clip = nullptr;
    EXPECT_EQ(source().playingClips(), (std::vector<AudioClipPtr>{grunt}));
    Step(1);
    EXPECT_TRUE(source().isPlaying());
    EXPECT_EQ(source().playingClips(), (std::vector<AudioClipPtr>{grunt}));
    // With the step above this makes 37 frames, one more than the 36 that the 0.5 s one-shot
    // lasts.
    Step(36);
    EXPECT_FALSE(source().isPlaying());
}

TEST_F(AudioSourceTest, MuteAndMixerGroupSetTheVoiceGain) {
    AudioMixer mixer("Main");
    const AudioMixerGroupPtr music = mixer.AddGroup("Music");
    mixer.ExposeParameter("MusicVolume", music);
    source().clip = second;
    source().outputAudioMixerGroup = music;
    source().Play();
    std::vector<MixVoice> voices;
    mixer.SetFloat("MusicVolume", -6.0206f);
    source().CollectVoices(voices);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_NEAR(voices[0].gain, 0.5f, 1e-4f);
    // Emptied so that the next check sees just what the muted source contributes, which is
    // nothing.
    voices.clear();
    source().mute = true;
    source().CollectVoices(voices);
    EXPECT_TRUE(voices.empty());
    EXPECT_TRUE(source().isPlaying());  // muted sources still run
}

TEST_F(AudioSourceTest, MixOfLiveSourcesFollowsTheMixerParameter) {
    AudioMixer mixer("Main");
    const AudioMixerGroupPtr game = mixer.AddGroup("Game");
    mixer.ExposeParameter("GameVolume", game);
    source().clip = std::make_shared<AudioClip>("tone", std::vector<float>(100, 0.8f), 100, 1);
    source().outputAudioMixerGroup = game;
    source().Play();
    AudioSource& idle = GameObject::Create("Idle")->AddComponent<AudioSource>();
    idle.clip = source().clip;  // not playing: not in the mix
    struct Case {
        float db;
        float expected;
    };
    for (const Case c : {Case{0.0f, 0.8f}, Case{-6.0206f, 0.4f}, Case{-80.0f, 0.0f}}) {
        mixer.SetFloat("GameVolume", c.db);
        std::vector<float> out;
        // The vector comes in empty and is sized by the call: 10 frames of 2 channels are 20
        // samples.
        AudioDevice::MixSources(out, 10, 2, 100);
        ASSERT_EQ(out.size(), 20u);
        for (float sample : out) ASSERT_NEAR(sample, c.expected, 1e-4f) << c.db << " dB";
    }
}

TEST_F(AudioSourceTest, InactiveSourceDoesNotPlay) {
    source().clip = second;
    source().gameObject().SetActive(false);
    source().Play();
    source().PlayOneShot(second);
    EXPECT_FALSE(source().isPlaying());
    // Play and PlayOneShot are each refused with a warning of their own.
    EXPECT_EQ(LogLines(LogLevel::Warning).size(), 2u);
}

TEST_F(AudioSourceTest, DestroyingItsObjectEndsWhatItPlaysAndLeavesTheDeviceWalkingNoStaleSource) {
    source().clip = second;
    source().loop = true;
    source().Play();
    AudioSource& other = GameObject::Create("Other")->AddComponent<AudioSource>();
    other.clip = second;
    other.Play();
    Destroy(&source().gameObject());
    Step(1);
    EXPECT_EQ(AudioSource::All(), (std::vector<AudioSource*>{&other}));
    // Together with the step above, the other source has run for three frames. Its time shows that
    // removing a neighbour neither skipped it nor advanced it twice.
    Step(2);
    EXPECT_NEAR(other.time(), 3 * kFrame, 1e-6f);
}

TEST_F(AudioSourceTest, DisablingStopsAndPlayOnAwakeRestarts) {
    source().clip = second;
    source().playOnAwake = true;
    source().Play();
    source().SetEnabled(false);
    EXPECT_FALSE(source().isPlaying());
    // With playOnAwake set, enabling the source starts the clip again without a call to Play.
    source().SetEnabled(true);
    EXPECT_TRUE(source().isPlaying());
}

// Sees, when it starts, whether the source on its object is playing (as a music mute does).
struct PlayingAtStart : Component {
    bool sawPlaying = false;
    // Needs an AudioSource on the same object by the time Start runs, because the lookup result is
    // used unchecked.
    void Start() override { sawPlaying = GetComponent<AudioSource>()->isPlaying(); }
};

TEST_F(AudioSourceTest, PlayOnAwakeSetRightAfterAddingPlaysBeforeAnyStart) {
    GameObject* music = GameObject::Create("Music");
    // Starts run in creation order, so this one comes before the source's own. A source that began
    // playing in its Start would be seen here as silent.
    const PlayingAtStart& mute = music->AddComponent<PlayingAtStart>();  // added before the source
    AudioSource& track = music->AddComponent<AudioSource>();
    track.clip = second;
    track.loop = true;
    track.playOnAwake = true;
    // AddComponent has returned before the flag is set, so nothing can be playing yet; the flag is
    // picked up in the next frame.
    EXPECT_FALSE(track.isPlaying());
    Step(1);
    EXPECT_TRUE(mute.sawPlaying);
    EXPECT_TRUE(track.isPlaying());
    EXPECT_EQ(track.time(), 0.0f);  // started this frame, not restarted by its own start
    Step(1);
    EXPECT_NEAR(track.time(), kFrame, 1e-6f);

    // Once started, a playOnAwake set later waits for the next enable.
    AudioSource& late = GameObject::Create("Late")->AddComponent<AudioSource>();
    late.clip = second;
    Step(1);
    late.playOnAwake = true;
    Step(1);
    EXPECT_FALSE(late.isPlaying());
    late.SetEnabled(false);
    late.SetEnabled(true);
    EXPECT_TRUE(late.isPlaying());
}

// A device with an output: records what it is handed.
class RecordingAudioDevice final : public AudioDevice {
public:
    std::vector<float> received;

protected:
    // At 72 frames a second this rate asks for 612.5 sample frames per engine frame, so the device
    // has to carry a remainder from one to the next.
    int outputRate() const override { return 44100; }
    int outputChannels() const override { return 2; }
    void Submit(std::span<const float> samples) override {
        // Copies the samples, as a span does not own the memory it points to.
        received.insert(received.end(), samples.begin(), samples.end());
    }
};

using AudioOutputTest = testing_support::EngineTest;

TEST_F(AudioOutputTest, ADeviceWithOutputReceivesTheMixAtTheClockRate) {
    RecordingAudioDevice output;
    Engine::Get().AddSystem(output);
    AudioSource& source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    source.clip = std::make_shared<AudioClip>("tone", std::vector<float>(44100, 0.5f), 44100, 1);
    source.volume = 0.5f;
    source.Play();
    // 72 frames are one second, the full length of the clip. The clip's 0.5 times the volume of
    // 0.5 gives the 0.25 expected in the output.
    Step(72);
    // 612.5 frames a frame: the carried half frames add up to exactly one second.
    EXPECT_EQ(output.received.size(), 2u * 44100u);
    EXPECT_NEAR(output.received[100], 0.25f, 1e-5f);
}

}  // namespace
}  // namespace engine
