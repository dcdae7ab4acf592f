#pragma once
// The tutorial coach's voice. While he speaks the whole game is turned down by ten decibels.
//
// The turning down has a mixer level of its own ("DuckVolume", above "GameVolume"), so it never
// fights the scene loaders' volume fades: a fade-out reaches silence whatever the coach does.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

struct MustacheGlobals {
    engine::AudioClipPtr speach;
    bool startSpeaking = false;
    bool stopSpeaking = false;
};
MustacheGlobals& MustacheStatics();

class Mustache : public engine::Component {
public:
    static constexpr const char* DUCK_PARAMETER = "DuckVolume";
    static constexpr float SPEAKING_DB = -10;
    static constexpr float SILENT_DB = 0;
    static constexpr float DUCK_RATE = 20;

    engine::AudioMixerPtr audioManager;

    static void Speak(const engine::AudioClipPtr& clip);
    static void StopSpeaking();

    void Update() override;
};
