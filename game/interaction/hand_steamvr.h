#pragma once
// The hand of one of the headset's controllers: it follows the controller's tracked pose, reads
// its thumbstick, face buttons and trigger from whichever VR runtime the app chose, turns
// thumbstick flicks into play changes, and vibrates.
#include "engine/math/math.h"
#include "engine/xr/xr_types.h"
#include "game/interaction/hand.h"

class HandSteamVR : public Hand {
public:
    static constexpr float PLAY_CHANGE_DEFLECTION = 0.5f;
    static constexpr float INPUT_DEAD_ZONE_SQR = 0.01f;
    static constexpr float RUMBLE_FREQUENCY = 1.0f;
    static constexpr float RUMBLE_AMPLITUDE = 0.2f;
    static constexpr float RUMBLE_TIME = 0.2f;

    explicit HandSteamVR(bool right = true) : Hand(right) {}

    bool triggerPressed = false;
    float triggerDownOculus = 0.85f;
    float triggerUpOculus = 0.7f;

    engine::xr::Side side() const { return isRight ? engine::xr::Side::Right : engine::xr::Side::Left; }

    bool ProcessControllerInput() override;
    void Rumble() override;
    // A flick far enough off centre, and long enough after the last play change.
    bool ChangingPlay(const engine::Vector2& thumbstick) const;
    // Nothing stops the hand letting go: a held grabbable object has been tracked long enough.
    bool HasTrackedPoints() const;
    // The play a flick of this hand's thumbstick selects, or -1 for an exact diagonal.
    static int PlayForFlick(bool rightHand, const engine::Vector2& thumbstick);

private:
    engine::Routine RumbleRoutine(int generation);
    // Counts the vibrations started, so only the newest one stops the controller.
    int rumbles_ = 0;
};
