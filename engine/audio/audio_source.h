#pragma once
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/mixing.h"
#include "engine/core/component.h"

namespace engine {

// Plays clips on its object. Play positions run on the unscaled clock (a paused or slowed game
// does not stretch its sounds); the audio device advances them once per frame.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    AudioClipPtr clip;
    float volume = 1.0f;  // 0..1
    bool loop = false;
    bool mute = false;
    // Start playing `clip` whenever the source becomes enabled. A source set up right after it
    // was added (already enabled by then) starts at the beginning of the next frame, before any
    // component's Start, as if it had been set up first.
    bool playOnAwake = false;
    AudioMixerGroupPtr outputAudioMixerGroup;  // none: straight to the output
    // 0: heard the same everywhere; 1: heard from the listener's place, falling off as
    // minDistance / distance (up to maxDistance, no further) and panned to its side. Without a
    // listener every source is heard as with 0.
    float spatialBlend = 0.0f;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    // Plays `clip` from the start, or from the position set by `SetTime` since it last played.
    // A source already playing restarts. A disabled source, or one on an inactive object, does
    // not play (and says so).
    void Play();
    // Stops `clip` and every one-shot; the position returns to 0.
    void Stop();
    // Plays `oneShot` once on top of whatever plays, without touching `clip`.
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);

    // True while `clip` or any one-shot plays.
    bool isPlaying() const;
    // What sounds now: `clip` while it plays, then each one-shot still playing, oldest first.
    std::vector<AudioClipPtr> playingClips() const;
    // Seconds into `clip`.
    float time() const { return float(position_); }
    // Seeks within `clip` (clamped to its length); before `Play` it sets where play starts.
    void SetTime(float seconds);

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    // Device side: moves every play position on by `seconds`, ending what reaches its clip's end.
    void Advance(float seconds);
    // Device side, before the frame's Starts: plays a source whose playOnAwake was set after its
    // first enable.
    void PlayOnAwakeIfDue();
    // Device side: what this source sounds now, with the gains of volume, mute and mixer groups.
    void CollectVoices(std::vector<MixVoice>& voices) const;

    // Every live source, in creation order.
    static const std::vector<AudioSource*>& All();

private:
    struct OneShot {
        AudioClipPtr clip;
        float volumeScale;
        double position;
    };
    float OutputGain() const;
    // Distance fall-off and side, from the listener.
    void Spatialise(float& gain, float& pan) const;
    bool PlaysClip() const;
    void PlayOnAwake();
    bool CanPlay() const;

    bool playing_ = false;
    bool startFromSeek_ = false;
    bool awakePlayDone_ = false;  // playOnAwake has had its turn (on an enable, or by the start)
    double position_ = 0.0;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
