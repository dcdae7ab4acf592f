/*
 * Plays the coach's clips and lowers the game's sound while one is running. Static calls leave
 * requests in a shared record, and the component's next Update carries them out, so callers need
 * no reference to him.
 */
#include "game/presentation/mustache.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "game/core/records.h"

MustacheGlobals& MustacheStatics() { return Record<MustacheGlobals>(); }

void Mustache::Speak(const engine::AudioClipPtr& clip) {
    MustacheStatics().speach = clip;
    MustacheStatics().startSpeaking = true;
}

void Mustache::StopSpeaking() { MustacheStatics().stopSpeaking = true; }

void Mustache::Update() {
    MustacheGlobals& voice = MustacheStatics();
    auto* source = GetComponent<engine::AudioSource>();
    if (voice.startSpeaking) {
        voice.startSpeaking = false;
        if (source) {
            source->clip = voice.speach;
            source->Play();
        }
    }
    // Handled after the start, so when both requests are waiting the clip ends at once. Both flags
    // are cleared even without a source.
    if (voice.stopSpeaking) {
        voice.stopSpeaking = false;
        if (source && source->isPlaying()) source->Stop();
    }
    const bool talking = source && source->isPlaying();
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetBool("talking", talking);
    if (!audioManager) return;
    // Stands in if the mixer does not fill in a level.
    float level = SILENT_DB;
    audioManager->GetFloat(DUCK_PARAMETER, level);
    // The level glides; at 60 frames a second the first step goes from 0 to about -3.3.
    const float t = std::min(engine::Time::deltaTime * DUCK_RATE, 1.0f);
    audioManager->SetFloat(DUCK_PARAMETER, level + ((talking ? SPEAKING_DB : SILENT_DB) - level) * t);
}
