/*
 * Plays one main clip plus overlapping one-shots, each with its own position in seconds. Advance
 * alone moves those positions with the clock, while CollectVoices reads them to describe what
 * should sound now, so playback ends on time even if nothing is mixed. Live sources register
 * themselves in one shared list, which the audio device walks every frame.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::vector<AudioSource*>& Registry() {
    static std::vector<AudioSource*> sources;
    return sources;
}

}  // namespace

AudioSource::AudioSource() { Registry().push_back(this); }

AudioSource::~AudioSource() { std::erase(Registry(), this); }

const std::vector<AudioSource*>& AudioSource::All() { return Registry(); }

bool AudioSource::CanPlay() const {
    if (isActiveAndEnabled()) return true;
    Log::Warning("AudioSource on '" + gameObject().name + "' is disabled or inactive and cannot play");
    return false;
}

void AudioSource::Play() {
    if (!CanPlay()) return;
    // A SetTime made while stopped counts for one Play only: after a seek to 2 s the first Play
    // begins there, the next at 0.
    if (!startFromSeek_) position_ = 0.0;
    startFromSeek_ = false;
    // A seek to the very end leaves nothing to play, even when looping.
    playing_ = clip != nullptr && clip->frameCount() > 0 && position_ < double(clip->length());
    if (!playing_) position_ = 0.0;
}

void AudioSource::Stop() {
    playing_ = false;
    startFromSeek_ = false;
    position_ = 0.0;
    oneShots_.clear();
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    // CanPlay comes last because it logs a warning, which a null or empty clip shouldn't cause.
    if (!oneShot || oneShot->frameCount() == 0 || !CanPlay()) return;
    oneShots_.push_back({oneShot, volumeScale, 0.0});
}

// The clip is checked again because it can be taken away while playing_ is still set; the next
// Advance clears that.
bool AudioSource::PlaysClip() const { return playing_ && clip && clip->frameCount() > 0; }

bool AudioSource::isPlaying() const { return PlaysClip() || !oneShots_.empty(); }

std::vector<AudioClipPtr> AudioSource::playingClips() const {
    std::vector<AudioClipPtr> clips;
    if (PlaysClip()) clips.push_back(clip);
    for (const OneShot& shot : oneShots_) clips.push_back(shot.clip);
    return clips;
}

void AudioSource::SetTime(float seconds) {
    const double length = clip ? double(clip->length()) : 0.0;
    // Without a clip the length is 0, so every seek lands on 0.
    position_ = std::clamp(double(seconds), 0.0, length);
    if (!playing_) startFromSeek_ = true;
}

void AudioSource::PlayOnAwake() {
    // Returning before the flag is set keeps the play due, so a clip assigned before Start can
    // still begin by itself.
    if (!playOnAwake || !clip) return;
    awakePlayDone_ = true;
    Play();
}

void AudioSource::OnEnable() { PlayOnAwake(); }

void AudioSource::PlayOnAwakeIfDue() {
    if (!awakePlayDone_ && isActiveAndEnabled()) PlayOnAwake();
}

// Without a device nothing came before; after its start a later playOnAwake waits for an enable.
void AudioSource::Start() {
    PlayOnAwakeIfDue();
    awakePlayDone_ = true;
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Advance(float seconds) {
    // Most sources are silent most frames: every source is advanced every frame, headless too.
    if (seconds <= 0.0f || (!playing_ && oneShots_.empty())) return;
    if (playing_) {
        const double length = clip ? double(clip->length()) : 0.0;
        position_ += seconds;
        if (length <= 0.0) {
            // The clip was taken away while playing: it ends, the one-shots play on.
            playing_ = false;
            position_ = 0.0;
        } else if (position_ >= length) {
            if (loop) {
                // Keeps the overshoot: a 2 s clip at 1.9 s moved on by 0.3 s continues at 0.2 s.
                position_ = std::fmod(position_, length);
            } else {
                playing_ = false;
                position_ = 0.0;
            }
        }
    }
    for (OneShot& shot : oneShots_) shot.position += seconds;
    std::erase_if(oneShots_, [](const OneShot& s) { return s.position >= double(s.clip->length()); });
}

float AudioSource::OutputGain() const {
    if (mute) return 0.0f;
    const float group = outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f;
    // The source's own volume can't amplify, but a mixer group can.
    return std::clamp(volume, 0.0f, 1.0f) * group;
}

void AudioSource::Spatialise(float& gain, float& pan) const {
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    const AudioListener* listener = AudioListener::Current();
    if (blend <= 0.0f || !listener) return;
    const Transform& ears = listener->transform();
    // Turned into the listener's own axes, so x tells how far to the side the source lies.
    const Vector3 offset = math::Inverse(ears.rotation()) * (transform().position() - ears.position());
    const float distance = glm::length(offset);
    const float nearest = std::max(minDistance, 1e-3f);
    // With distances 1 to 10, a source 4 away is heard at 0.25, and one 50 away stays at 0.1. The
    // upper bound is raised to the lower one if needed, as clamp requires them in order.
    const float heard = nearest / std::clamp(distance, nearest, std::max(maxDistance, nearest));
    // A blend of 0.5 with heard at 0.25 gives a factor of 0.625.
    gain *= 1.0f - blend + blend * heard;
    pan = distance > 1e-4f ? blend * std::clamp(offset.x / distance, -1.0f, 1.0f) : 0.0f;
}

void AudioSource::CollectVoices(std::vector<MixVoice>& voices) const {
    float gain = OutputGain(), pan = 0.0f;
    if (gain <= 0.0f) return;
    Spatialise(gain, pan);
    // Voices carry bare clip pointers, so they must be mixed before the source lets go of its
    // clips.
    if (PlaysClip()) voices.push_back({clip.get(), position_, gain, loop, pan});
    for (const OneShot& shot : oneShots_)
        voices.push_back({shot.clip.get(), shot.position, gain * std::max(shot.volumeScale, 0.0f), false, pan});
}

}  // namespace engine
