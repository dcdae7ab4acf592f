#pragma once
// Drives an AI player's animator: stance before the snap, running forwards or backwards, catching,
// the game-over poses and the contact triggers.
#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

struct PlayerAnimationGlobals {
    // Read at game over: the winners celebrate, everyone else looks defeated.
    bool wonGame = false;
};

PlayerAnimationGlobals& PlayerAnimationStatics();

class PlayerAnimationController : public engine::Component {
public:
    // Scene values.
    bool takesStanceBeforeSnap = false;
    std::string randomFrameAnimationName = "Run";

    // Taken at start.
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Animator> anim;

    // Set before the snap to whether the player's assignment is a route.
    bool HasRoute() const { return hasRoute_; }
    void SetHasRoute(bool hasRoute) { hasRoute_ = hasRoute; }

    void Start() override;
    void Update() override;

    void Celebrate(bool b);
    void Defeated(bool b);
    void Catch(bool b);
    void TakeStance(bool b);
    // Running backwards sets "isBackpedaling", forwards "isBouncing"; standing clears both.
    void Running(bool isRunning);
    void GotTackled();
    void Tackling();
    void Pushing();

private:
    // The animator's bools this controller sets, one bit each.
    enum class Flag : std::uint32_t { Celebrating, Defeated, CaughtBall, Stance, Backpedaling, Bouncing };
    void SetBool(Flag flag, const char* name, bool value);

    const engine::Animator* flagsOf_ = nullptr;  // the animator the bits below describe
    std::uint32_t flagsKnown_ = 0;
    std::uint32_t flagsSet_ = 0;

    bool hasRoute_ = true;
};
