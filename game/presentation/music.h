#pragma once
// The one music player of the run: a locker-room track, per-team field tracks with a layer for the
// ball on fire, the boombox that cycles the tracks and the switch that keeps a scene's own music
// quiet while music is off.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "game/interaction/interactable.h"

struct MusicTrack {
    engine::AudioClipPtr lockerClip, fieldClip, fireClip;
};

class Music;
struct MusicGlobals {
    engine::Ref<Music> self;  // the live player
};
MusicGlobals& MusicStatics();

class Music : public engine::Component {
public:
    static constexpr int CHAMPIONSHIP_TRACK = 9;
    static constexpr int CHAMPIONSHIP_ROUND = 6;

    engine::AudioMixerPtr audioManager;
    engine::Ref<engine::AudioSource> lockerSource, fieldSource, fireSource;
    float fadeRate = 20;
    std::vector<MusicTrack> tracks;

    float currentMusicVol = 1;
    bool musicSet = false;
    int currentIndex = -1;

    // The boombox: the next track, after the last one music off, then the first again. Saved.
    static void NextTrack();
    void PlaySelectedTrack();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ChooseFieldMusic();
    void LoadFieldTrack(int index);
    void Fade(engine::AudioSource* source, float volume) const;
    int sceneLoadedHandler_ = 0;
};

// Clicking it plays the next track; its indicators show the chosen one (the last: music off).
class Boombox : public Clickable {
public:
    std::vector<engine::Ref<engine::GameObject>> indicators;
    int currentIndicator = -1;

    void OnClick() override { Music::NextTrack(); }
    void Update() override;

private:
    engine::GameObject* Indicator(int music) const;
};

// Stops the scene's own music source at the start when music is off.
class MuteMusic : public engine::Component {
public:
    void Start() override;
};
