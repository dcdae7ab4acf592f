/*
 * Launches rockets on a shared event and runs each one from launch to burst. Launch raises the
 * event, and every subscribed launcher answers by creating one random prefab at its own position.
 * The show raises it on a timer, while touchdowns reach it through a hook in the football links.
 * Each rocket draws its fuse, speed and direction in Start, counts the fuse down in Update and
 * destroys itself after exploding.
 */
#include "game/presentation/fireworks.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/core/records.h"
#include "game/play/football.h"

void Firework::Start() {
    fuseTime = engine::Random::Range(fuseTimeMin, fuseTimeMax);
    launchSpeed = engine::Random::Range(launchSpeedMin, launchSpeedMax);
    const float rx = engine::Random::Range(-1.0f, 1.0f);
    const float rz = engine::Random::Range(-1.0f, 1.0f);
    const engine::Vector3 side = engine::math::Normalized(engine::Vector3{rx, 0, rz});
    // The cone is given in degrees: its half-angle is launchConeDegrees from straight up.
    const float widest = std::tan(launchConeDegrees * engine::math::kDeg2Rad);
    // Adding a sideways step of length s to the unit up vector tilts it by atan(s). At 45 degrees
    // `widest` is 1, so s = 1 gives the full tilt; the angle must stay below 90, where the tangent
    // has no finite value.
    const float s = engine::Random::Range(0.0f, widest);
    const engine::Vector3 direction = engine::math::Normalized(engine::Vector3{0, 1, 0} + s * side);
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(launchSpeed * direction);
}

void Firework::Update() {
    // A spent fuse returns here, so Explode is not repeated during the delay before destruction.
    if (fuseTime <= 0) return;
    fuseTime -= engine::Time::deltaTime;
    if (fuseTime <= 0) Explode();
}

void Firework::Explode() {
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetVelocity({0, 0, 0});
        // Freezing the body holds the burst where the fuse ended instead of letting it fall.
        body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
    if (trail) trail->Stop();
    if (explosion) explosion->Play();
    if (explosionAudioSource && !explosionSounds.empty()) {
        const int pick = engine::Random::Range(0, static_cast<int>(explosionSounds.size()));
        explosionAudioSource->PlayOneShot(explosionSounds[static_cast<std::size_t>(pick)]);
    }
    // The four-second delay leaves the effect and sound time to play, as they may depend on this
    // object.
    engine::Destroy(&gameObject(), 4);
}

FireworkLauncherGlobals& FireworkLauncherStatics() { return Record<FireworkLauncherGlobals>(); }

void FireworkLauncher::Launch() { FireworkLauncherStatics().OnLaunch.Raise(); }

void FireworkLauncher::Start() {
    FireworkLauncherStatics().OnLaunch.Add(this, "LaunchFirework", [this] { LaunchFirework(); });
    subscribed_ = true;
    // The touchdowns' fireworks go up from the launchers the scene holds.
    FootballLinkage().launchFireworks = &FireworkLauncher::Launch;
}

void FireworkLauncher::OnDestroy() {
    // A launcher destroyed before its Start never subscribed, so there is nothing to remove.
    if (subscribed_) FireworkLauncherStatics().OnLaunch.Remove(this, "LaunchFirework");
    subscribed_ = false;
}

void FireworkLauncher::LaunchFirework() {
    if (fireworkPrefabs.empty()) return;
    const int pick = engine::Random::Range(0, static_cast<int>(fireworkPrefabs.size()));
    engine::Instantiate(fireworkPrefabs[static_cast<std::size_t>(pick)], transform().position(),
                        engine::math::kIdentity, &transform());
}

void FireworksShow::Update() {
    timer += engine::Time::deltaTime;
    if (timer < frequency) return;
    // Subtracting keeps the overshoot, so the rhythm does not drift: with a `frequency` of 1, a
    // timer at 1.1 carries 0.1 over. `frequency` is therefore the seconds between launches, with
    // at most one launch per frame.
    timer -= frequency;
    FireworkLauncher::Launch();
}
