#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/sdl_audio_device.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace engine;

// SDL's disk driver writes what it would have played to a file, at the pace of a sound card.
class SdlAudioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        output_ = dataDir() / "played.raw";
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
        std::string error;
        device_ = SdlAudioDevice::Open(error);
        if (!device_) GTEST_SKIP() << error;
        engine().AddSystem(*device_);
    }
    void TearDown() override {
        device_.reset();
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
        EngineTest::TearDown();
    }

    // Waits for the queue to play out, closes the device and reads what it played, interleaved.
    std::vector<float> Played() {
        for (int i = 0; i < 200 && device_->queuedSeconds() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        engine().RemoveSystem(*device_);
        device_.reset();
        std::ifstream in(output_, std::ios::binary);
        std::vector<float> samples;
        float s;
        while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
        return samples;
    }

    std::unique_ptr<SdlAudioDevice> device_;
    std::filesystem::path output_;
};

TEST_F(SdlAudioTest, PlaysTheMixInStereoThroughTheMixerLevels) {
    ASSERT_EQ(device_->driver(), "disk");
    auto mixer = std::make_shared<AudioMixer>("Main");
    AudioMixerGroupPtr game = mixer->AddGroup("Game");
    mixer->ExposeParameter("GameVolume", game);
    mixer->SetFloat("GameVolume", -6.0206f);

    GameObject& head = *GameObject::Create("Head");
    head.AddComponent<AudioListener>();
    GameObject& crowd = *GameObject::Create("Crowd");
    crowd.transform().SetPosition({1, 0, 0});  // on the right, at the near distance
    AudioSource& source = crowd.AddComponent<AudioSource>();
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(2.0f * 3.14159265f * 440.0f * float(i) / 48000.0f);
    source.clip = std::make_shared<AudioClip>("Tone", tone, 48000, 1);
    source.outputAudioMixerGroup = game;
    source.spatialBlend = 1;
    source.loop = true;
    source.Play();
    // A sixth of a second, at once: the queue stays within its bound, so all of it plays. The card
    // waits meanwhile, so a busy machine does not let it run dry between two frames.
    SDL_LockAudioDevice(device_->deviceId());
    Step(12);
    SDL_UnlockAudioDevice(device_->deviceId());
    const std::vector<float> played = Played();

    // The card hears silence before the cushion ends and after the queue runs dry: measure between.
    size_t first = played.size(), last = 0;
    for (size_t i = 0; i < played.size(); ++i)
        if (played[i] != 0.0f) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last);
    const size_t frames = (last - first) / 2;
    EXPECT_GE(frames, size_t(48000 / 6 - 100)) << "a sixth of a second, all of it";
    double left = 0, right = 0;
    for (size_t i = first & ~size_t(1); i + 1 <= last; i += 2) {
        left += played[i] * played[i];
        right += played[i + 1] * played[i + 1];
    }
    // A full-scale sine has an RMS of 1/sqrt(2); the mixer takes it to half.
    EXPECT_NEAR(std::sqrt(right / frames), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_LT(std::sqrt(left / frames), 0.01) << "the source is on the right";
}

TEST_F(SdlAudioTest, SoundNeverRunsFarAheadOfTheGame) {
    // Frames far faster than the card plays them, as after a stall: the queue is cut back.
    for (int i = 0; i < 72; ++i) {
        Step();
        ASSERT_LE(device_->queuedSeconds(), SdlAudioDevice::kMaxQueuedSeconds + 1.0 / 60.0) << "frame " << i;
    }
    // With the card held, nothing plays: all that was handed over and not cut back is queued.
    SDL_LockAudioDevice(device_->deviceId());
    const double before = device_->handedOverSeconds() - device_->queuedSeconds();
    Step(72);
    EXPECT_NEAR(device_->handedOverSeconds() - device_->queuedSeconds(), before, 1e-6);
    EXPECT_LE(device_->queuedSeconds(), SdlAudioDevice::kMaxQueuedSeconds + 1.0 / 60.0);
    SDL_UnlockAudioDevice(device_->deviceId());
}

TEST_F(SdlAudioTest, SilenceWhenNothingPlays) {
    Step(10);
    const std::vector<float> played = Played();
    ASSERT_FALSE(played.empty());
    for (float s : played) ASSERT_EQ(s, 0.0f);
}

}  // namespace
