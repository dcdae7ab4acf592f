#pragma once
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace engine {

// A particle effect. The null device keeps only whether it plays and for how long; a drawing
// device emits from that state.
class ParticleSystem : public Component {
public:
    float duration = 5.0f;     // seconds of one cycle
    bool loop = false;         // a looping effect plays until stopped
    bool playOnAwake = false;  // start when enabled, or at start when set up after being added
    bool useUnscaledTime = false;
    Color startColor{1, 1, 1, 1};
    float startSize = 0.24f;  // width of a spark, world units
    float startSpeed = 4.0f;  // how fast a spark leaves the effect's origin, units a second

    // Starts (or restarts) the effect, and with `withChildren` every effect below this object.
    void Play(bool withChildren = true);
    // Stops emitting, and with `withChildren` every effect below this object.
    void Stop(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    // Seconds into the current cycle.
    float time() const { return time_; }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    void ForEachBelow(bool withChildren, void (ParticleSystem::*action)());
    void StartCycle();
    void Halt();

    bool playing_ = false;
    bool awakePlayDone_ = false;
    float time_ = 0.0f;
};

}  // namespace engine
