/*
 * Turns one controller's state into hand movement, shared button flags, play changes and calls to
 * Interact and Disengage. Hand::Update calls ProcessControllerInput once per frame, which is what
 * makes a button's pressed flag last a single frame. Play changes from both thumbsticks share one
 * timer in HandStatics, while the trigger state and the vibration count belong to each hand.
 */
#include "game/interaction/hand_steamvr.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/xr/xr_device.h"
#include "game/core/game_manager.h"
#include "game/interaction/pickupable.h"
#include "game/plays/playbook.h"

namespace {

// The face button's state this frame: held, and went down since the last frame.
void ReadButton(bool now, bool& down, bool& pressed) {
    // Must be worked out before down is overwritten, as it compares with the last frame.
    pressed = now && !down;
    down = now;
}

}  // namespace

int HandSteamVR::PlayForFlick(bool rightHand, const engine::Vector2& thumbstick) {
    const float x = thumbstick.x;
    const float y = thumbstick.y;
    int direction = -1;
    // The larger axis wins: (-0.8, 0.3) passes since 0.3 < 0.8. At (0.6, 0.6) every strict
    // comparison fails and direction stays -1.
    if (std::abs(y) < -x) {
        direction = 0;  // left
    } else if (y > std::abs(x)) {
        direction = 1;  // up
    } else if (x > std::abs(y)) {
        direction = 2;  // right
    } else if (std::abs(x) < -y) {
        direction = 3;  // down
    }
    if (direction < 0) return -1;
    // The right hand selects plays 0 to 3 and the left 4 to 7, so left on the left stick is 4.
    return rightHand ? direction : direction + 4;
}

bool HandSteamVR::ChangingPlay(const engine::Vector2& thumbstick) const {
    return engine::Time::time - HandStatics().lastPlayChange > playChangeInterval &&
           (std::abs(thumbstick.x) > PLAY_CHANGE_DEFLECTION || std::abs(thumbstick.y) > PLAY_CHANGE_DEFLECTION);
}

bool HandSteamVR::HasTrackedPoints() const {
    if (!heldObject) return true;
    const auto* pickupable = heldObject->GetComponent<Pickupable>();
    return !pickupable || pickupable->GetTrackedPointCount() >= PickupableStatics().trackFrames;
}

bool HandSteamVR::ProcessControllerInput() {
    const engine::xr::ControllerState& controller = engine::xr::XrDevice::Get().controller(side());
    // Without tracking the hand keeps its last pose.
    if (controller.tracked) {
        transform().SetLocalPosition(controller.position);
        transform().SetLocalRotation(controller.rotation);
    }

    HandGlobals& hands = HandStatics();
    const engine::Vector3 direction{controller.thumbstick.x, 0, controller.thumbstick.y};
    if (isRight) {
        hands.inputDirectionRight = direction;
        ReadButton(controller.buttonOne, hands.rightButtonOneDown, hands.rightButtonOnePressed);
        ReadButton(controller.buttonTwo, hands.rightButtonTwoDown, hands.rightButtonTwoPressed);
    } else {
        hands.inputDirectionLeft = direction;
        ReadButton(controller.buttonOne, hands.leftButtonOneDown, hands.leftButtonOnePressed);
        ReadButton(controller.buttonTwo, hands.leftButtonTwoDown, hands.leftButtonTwoPressed);
    }

    if (ChangingPlay(controller.thumbstick) && !GameManager().fieldGoalTry) {
        const int play = PlayForFlick(isRight, controller.thumbstick);
        if (play >= 0) {
            Playbook().ChangePlay(play);
            // Set only after a real change, so an exact diagonal does not start the wait.
            hands.lastPlayChange = engine::Time::time;
        }
    }

    const float trigger = GameManager().saveGame.useGrip ? controller.gripTrigger : controller.indexTrigger;
    // Two thresholds stop a trigger resting near one value from grabbing and dropping repeatedly:
    // with the defaults, 0.75 keeps whichever state it was in.
    if (!triggerPressed && trigger > triggerDownOculus) {
        triggerPressed = true;
        Interact();
    } else if (triggerPressed && trigger < triggerUpOculus && HasTrackedPoints()) {
        // Until enough points are tracked triggerPressed stays true, so the release is tried again
        // each frame and not lost.
        triggerPressed = false;
        Disengage();
    }
    // Compares squared lengths, so 0.01 means a deflection of 0.1.
    return triggerPressed || glm::dot(controller.thumbstick, controller.thumbstick) > INPUT_DEAD_ZONE_SQR;
}

void HandSteamVR::Rumble() { StartRoutine(RumbleRoutine(++rumbles_)); }

engine::Routine HandSteamVR::RumbleRoutine(int generation) {
    const engine::xr::Side hand = side();
    engine::xr::XrDevice::Get().SetVibration(hand, RUMBLE_FREQUENCY, RUMBLE_AMPLITUDE);
    co_await engine::WaitForSeconds{RUMBLE_TIME};
    // Feedback restarts the vibration every frame it lasts; an older one ending must not cut off a
    // newer one, or a second of feedback would be felt for a fifth of it.
    if (generation == rumbles_) engine::xr::XrDevice::Get().SetVibration(hand, RUMBLE_FREQUENCY, 0);
}
