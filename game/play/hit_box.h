#pragma once
// The human player's body on the field. It follows the headset, tells the hands whether the player
// stands in the pocket, turns a quarterback run across the line into a live carry and ends the run
// at the sideline or behind his own end line. The AI finds it by its tag "QB".
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"

// What the hit box tells the hands; set by the hands.
struct HitBoxLinks {
    void (*setInPocket)(bool inPocket) = nullptr;
    // Both controllers vibrate for this long.
    void (*rumble)(float seconds) = nullptr;
};
HitBoxLinks& HitBoxLinkage();

class HitBox : public engine::Component {
public:
    static constexpr float POCKET_HALF_WIDTH = 3;
    static constexpr float FIELD_GOAL_POCKET_DEPTH = 8;
    static constexpr float TURN_RATE = 12.5f;
    // cos 85°: movement within this of the head's facing turns the body along it.
    static constexpr float MOVING_FACING_DOT = 0.087156f;

    engine::Ref<engine::Transform> head;
    engine::Ref<engine::Rigidbody> qbRB;
    engine::Ref<engine::GameObject> football;
    bool rotate = true;

    void Awake() override;
    void Update() override;

    // The run of the player with the ball ends here: records the gain and spots the ball.
    void EndRun();
    // The player's run ends with the ball at ballZ, spotted across the field at x: the gain counts as
    // a completion when he caught the ball, else as his own carry.
    static void EndRunAt(float ballZ, float x);

private:
    void Follow();
    void Turn();
    void ApplyFieldRules();
    bool BallInPlayersHand() const;
};
