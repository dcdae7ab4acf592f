/*
 * Registers each listener for its lifetime and picks the one to hear from afresh at each call.
 */
#include "engine/audio/audio_listener.h"

#include <algorithm>

namespace engine {

std::vector<AudioListener*>& AudioListener::All() {
    static std::vector<AudioListener*> listeners;
    return listeners;
}

AudioListener::AudioListener() { All().push_back(this); }

AudioListener::~AudioListener() { std::erase(All(), this); }

const AudioListener* AudioListener::Current() {
    const std::vector<AudioListener*>& all = All();
    // Walks backwards, so disabling the newest listener falls back to an older one.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->isActiveAndEnabled()) return *it;
    return nullptr;
}

}  // namespace engine
