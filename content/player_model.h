#pragma once
// The look of a football player built from simple solids, and the component that poses its limbs
// from the animator's state, so a renderer has a body to draw for every state the game sets.
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/math/math.h"

namespace content {

struct PlayerLook {
    engine::Color jersey{0.8f, 0.1f, 0.1f, 1};
    engine::Color trim{1, 1, 1, 1};  // number, helmet stripe, socks
    engine::Color pants{0.9f, 0.9f, 0.85f, 1};
    engine::Color helmet{0.8f, 0.1f, 0.1f, 1};
    engine::Color skin{0.78f, 0.57f, 0.42f, 1};
    int number = 0;
    float height = 2.0f;  // yards, top of the helmet
    float bulk = 1.0f;    // width scale: linemen are broad
};

// The graph every player's animator runs: its parameters are the ones the AI and the contact rules
// set ("inStance", "isBouncing", "isBackpedaling", "isCaughtBall", "isCelebrating", "isDefeated";
// triggers "GotTackled", "IsTackling", "Push"), its states the poses `PlayerPose` draws.
engine::AnimatorControllerPtr PlayerAnimatorController();

// Builds the model under `body` as a child named "Model": torso and jersey with the number front
// and back, shoulder pads, helmet with face mask, pants, arms and legs. Adds an Animator running
// `PlayerAnimatorController()` and a PlayerPose to the model. Returns the model.
engine::GameObject& BuildPlayerModel(engine::Transform& body, const PlayerLook& look);

// Swings arms and legs by the animator's state and its normalised time.
class PlayerPose : public engine::Component {
public:
    void Start() override;
    void LateUpdate() override;

    // The limb angles for a state at a normalised time (degrees about x; positive swings forward).
    struct Angles {
        float leftArm = 0, rightArm = 0, leftLeg = 0, rightLeg = 0, crouch = 0;
    };
    static Angles For(const std::string& state, float normalizedTime);

private:
    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::Transform> leftArm_, rightArm_, leftLeg_, rightLeg_, torso_;
    float torsoHeight_ = 0;
};

}  // namespace content
