#pragma once
// Fireworks: every launcher in the stadium sends one up when a touchdown, a bonus receiver's run
// or a show calls for it.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/core/notification.h"

// A rocket: it leaves within a cone about straight up and bursts when its fuse has burnt.
class Firework : public engine::Component {
public:
    float launchSpeedMin = 35;
    float launchSpeedMax = 45;
    float launchConeDegrees = 10;
    float fuseTimeMin = 1.5f;
    float fuseTimeMax = 2;
    engine::Ref<engine::ParticleSystem> trail;
    engine::Ref<engine::ParticleSystem> explosion;
    engine::Ref<engine::AudioSource> explosionAudioSource;
    std::vector<engine::AudioClipPtr> explosionSounds;
    std::vector<engine::Color> colors;

    float launchSpeed = 0;
    float fuseTime = 0;

    void Start() override;
    void Update() override;

private:
    void Explode();
};

struct FireworkLauncherGlobals {
    Notification OnLaunch;
};

FireworkLauncherGlobals& FireworkLauncherStatics();

// A launch point: on every launch it sends up a copy of one of its rockets.
class FireworkLauncher : public engine::Component {
public:
    std::vector<std::string> fireworkPrefabs;

    static void Launch();

    void Start() override;
    void OnDestroy() override;

private:
    void LaunchFirework();
    bool subscribed_ = false;
};

// Launches at a steady rhythm while it runs: the first after `frequency` − `timer` seconds.
class FireworksShow : public engine::Component {
public:
    float frequency = 3;
    float timer = 2;

    void Update() override;
};
