#pragma once
// Starts the store's platform service once per run and learns who is signed in. The first one to
// wake lives for the whole run; later copies remove themselves.
#include <cstdint>
#include <string>

#include "engine/core/component.h"

class PlatformManager : public engine::Component {
public:
    void Awake() override;
};

// Who is signed in, and the one live bootstrap.
struct PlatformIdentityRecord {
    engine::Ref<PlatformManager> instance;
    // The signed-in user's id on the store; 0 until sign-in has answered.
    std::uint64_t myID = 0;
    std::string myOculusID;
    // Set when initialisation or sign-in failed: the service is left alone for the rest of the run.
    bool serviceUnusable = false;
};

PlatformIdentityRecord& PlatformIdentity();
