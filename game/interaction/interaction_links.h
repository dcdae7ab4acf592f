#pragma once
// The calls the hands and the grabbable objects make into parts of the game that are not there
// yet: the player's catch, the stiff arm and the announcer. Each is set by the
// code that provides it; while one is unset its call is skipped, and a question reads as stated
// beside it.
#include "engine/core/component.h"

struct InteractionLinks {
    // The player grabbed the flying ball: his catch begins.
    void (*transitionToCaught)(engine::GameObject& ball) = nullptr;
    // The quarterback's snap call, said by the announcer mouth the hand was given.
    void (*saySnap)(engine::GameObject& mouth) = nullptr;
};

InteractionLinks& InteractionLinkage();

// Sets what the ball, the rig, the player's hit box and the reset list ask of the hands.
void WireHandLinks();
