#pragma once
// The calls the hands and the grabbable objects make into the rest of the game: the player's rig,
// the ball's catch, the AI players, the coordinators, the announcer and the scene loaders. Each is
// set by the code that provides it; while one is unset its call is skipped, and a question reads
// as stated beside it.
#include "engine/core/component.h"
#include "engine/math/math.h"

struct InteractionLinks {
    // The moving origin of the player's rig; unset or none, the world origin.
    engine::Transform* (*playArea)() = nullptr;
    // The velocity of the player's locomotion body; part of it carries into a throw.
    engine::Vector3 (*moveTargetVelocity)() = nullptr;
    // The player's rig is in receiver mode; unset reads as no.
    bool (*isReceiver)() = nullptr;
    // The player grabbed the flying ball: his catch begins.
    void (*transitionToCaught)(engine::GameObject& ball) = nullptr;
    // The ball has been thrown: the offense picks the receiver who plays it.
    void (*determineTarget)() = nullptr;
    // How many AI players of the player's team are moving; unset reads as none.
    int (*teammatesMoving)() = nullptr;
    // The team of an AI player's body; false when the body is no AI player (it is not shoved).
    bool (*playerTeam)(engine::GameObject& body, bool& isOffense) = nullptr;
    // A shoved defender breaks the carrier's stiff arm.
    void (*breakStiffArm)(engine::GameObject& defender) = nullptr;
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
