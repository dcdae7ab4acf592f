#pragma once
#include <vector>

#include "engine/core/component.h"

namespace engine {

// The ears of the scene, usually on the head. Sources with a spatial blend are heard from here:
// quieter with distance, and from the side they are on.
class AudioListener : public Component {
public:
    AudioListener();
    ~AudioListener() override;

    // The newest listener that is enabled on an active object, or none.
    static const AudioListener* Current();

private:
    static std::vector<AudioListener*>& All();
};

}  // namespace engine
