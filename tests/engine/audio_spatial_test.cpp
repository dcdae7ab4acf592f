/*
 * Places sources and listeners in space and reads the first stereo frame of the mix to see how
 * distance, direction and blend shape each ear. The helpers create the objects, and Heard mixes
 * whatever is active at that moment. No frames are stepped, so results depend just on the current
 * poses and on which listener is active.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "tests/support/device_fixture.h"

namespace {

using namespace engine;

// A source playing a steady full-scale tone at `at`; what both ears hear of it.
class SpatialAudioTest : public testing_support::DeviceTest {
protected:
    AudioSource& Source(Vector3 at, float blend) {
        GameObject& o = *GameObject::Create("Source");
        o.transform().SetPosition(at);
        AudioSource& s = o.AddComponent<AudioSource>();
        // Each sample is 0.5, so an ear that hears 0.5 receives the sound at full gain.
        s.clip = std::make_shared<AudioClip>("Hum", std::vector<float>(4800, 0.5f), 4800, 1);
        s.loop = true;
        s.spatialBlend = blend;
        s.Play();
        return s;
    }
    // The yaw is in degrees; at 0 the listener faces +z and has +x on its right.
    GameObject& Listener(Vector3 at, float yaw = 0) {
        GameObject& o = *GameObject::Create("Head");
        o.transform().SetPosition(at);
        o.transform().SetRotation(math::Euler(0, yaw, 0));
        o.AddComponent<AudioListener>();
        return o;
    }
    // Left and right of the first frame of the mix.
    std::pair<float, float> Heard() {
        std::vector<float> out;
        AudioDevice::MixSources(out, 4, 2, 4800);
        return {out[0], out[1]};
    }
};

TEST_F(SpatialAudioTest, DistanceAndSideShapeWhatEachEarHears) {
    struct Case {
        const char* what;
        Vector3 source;
        float blend;
        float yaw;
        float left, right;
    };
    // Gain falls as 1 / distance between near distance 1 and a far limit: 0.5 / 4 = 0.125, while
    // the 0.001 at 1000 matches a limit of 500. Blend works on distance and side separately. At
    // blend 0.5 and distance 2 the distance gain is (1 + 0.5) / 2 = 0.75 and the far ear's share
    // (1 + 0) / 2 = 0.5, so the left hears 0.5 x 0.75 x 0.5 = 0.1875 and the right 0.375.
    const Case cases[] = {
        {"in front, at the near distance", {0, 0, 1}, 1, 0, 0.5f, 0.5f},
        {"in front, four times as far", {0, 0, 4}, 1, 0, 0.125f, 0.125f},
        {"inside the near distance", {0, 0, 0.25f}, 1, 0, 0.5f, 0.5f},
        {"on the right", {2, 0, 0}, 1, 0, 0.0f, 0.25f},
        {"on the left", {-2, 0, 0}, 1, 0, 0.25f, 0.0f},
        {"on the right of a listener turned round", {2, 0, 0}, 1, 180, 0.25f, 0.0f},
        {"half way between flat and spatial", {2, 0, 0}, 0.5f, 0, 0.1875f, 0.375f},
        {"flat sources ignore the listener", {50, 0, 0}, 0, 0, 0.5f, 0.5f},
        {"beyond the far distance it falls no further", {0, 0, 1000}, 1, 0, 0.001f, 0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& listener = Listener({0, 0, 0}, c.yaw);
        AudioSource& source = Source(c.source, c.blend);
        const auto [left, right] = Heard();
        EXPECT_NEAR(left, c.left, 1e-4f);
        EXPECT_NEAR(right, c.right, 1e-4f);
        // Removed at once, so that the next case does not mix this source or hear through this
        // listener.
        DestroyImmediate(&source.gameObject());
        DestroyImmediate(&listener);
    }
}

TEST_F(SpatialAudioTest, WithoutAListenerSpatialSourcesPlayFlat) {
    Source({30, 0, 0}, 1);
    const auto [left, right] = Heard();
    EXPECT_FLOAT_EQ(left, 0.5f);
    EXPECT_FLOAT_EQ(right, 0.5f);
}

TEST_F(SpatialAudioTest, TheNewestActiveListenerHears) {
    Listener({100, 0, 0});
    GameObject& near = Listener({0, 0, 0});
    Source({0, 0, 1}, 1);
    EXPECT_NEAR(Heard().first, 0.5f, 1e-4f);
    // The source is now on the older listener's left, so the left ear gets its whole distance
    // gain: 0.5 / 100 = 0.005.
    near.SetActive(false);
    EXPECT_NEAR(Heard().first, 0.005f, 1e-4f) << "the older listener, 100 yards away";
}

}  // namespace
