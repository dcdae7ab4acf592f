#pragma once
// The calls the hands and the grabbable objects make into parts of the game that are not there
// yet: the player's catch, the stiff arm, the announcer and the scene loaders. Each is set by the
// code that provides it; while one is unset its call is skipped, and a question reads as stated
// beside it.
#include "engine/core/component.h"

struct InteractionLinks {
    // The player grabbed the flying ball: his catch begins.
    void (*transitionToCaught)(engine::GameObject& ball) = nullptr;
    // The quarterback's snap call, said by the announcer mouth the hand was given.
    void (*saySnap)(engine::GameObject& mouth) = nullptr;
    // The current scene's fade-in is done; unset reads as done (no loader fades the scene).
    bool (*sceneFadeDone)() = nullptr;
    // The title's background load, 1 when it waits to be activated; unset reads as 0.
    float (*titleLoadPercentage)() = nullptr;
    // Starts the change from the title to the loaded scene.
    void (*activateTitleScene)() = nullptr;
};

InteractionLinks& InteractionLinkage();

// Sets what the ball, the rig, the player's hit box and the reset list ask of the hands.
void WireHandLinks();
