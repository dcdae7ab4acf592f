#pragma once
// Starts the store's platform service once per run and learns who is signed in. The first one to
// wake lives for the whole run; later copies remove themselves.
#include <cstdint>
#include <string>

#include "engine/core/component.h"

class PlatformManager : public engine::Component {
public:
    static inline engine::Ref<PlatformManager> instance;
    // The signed-in user's id on the store; 0 until sign-in has answered.
    static inline std::uint64_t myID = 0;
    static inline std::string myOculusID;
    // Set when initialisation or sign-in failed: the service is left alone for the rest of the run.
    static inline bool serviceUnusable = false;

    void Awake() override;
};

void ResetPlatformManagerForTesting();
