#pragma once
// The look of a football player built from simple solids on a jointed skeleton, and the component
// that bends its joints by the animator's state, so a renderer has a body to draw for every state
// the game sets. The whole player is one skinned mesh: one draw however he moves.
#include <memory>
#include <string>
#include <vector>

#include "content/figure.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace content {

// A small solid on the helmet (or the shoulders), placed from the helmet's centre.
struct FigureMark {
    engine::MeshPtr mesh;
    engine::Color color{1, 1, 1, 1};
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 euler{0, 0, 0};
    bool onChest = false;  // stays with the shoulders when the head nods
};

struct PlayerLook {
    engine::Color jersey{0.8f, 0.1f, 0.1f, 1};
    engine::Color trim{1, 1, 1, 1};  // number, helmet stripe, socks
    engine::Color pants{0.9f, 0.9f, 0.85f, 1};
    engine::Color helmet{0.8f, 0.1f, 0.1f, 1};
    engine::Color skin{0.78f, 0.57f, 0.42f, 1};
    int number = 0;
    float height = 2.0f;  // yards, top of the helmet
    float bulk = 1.0f;    // width scale: linemen are broad
    std::vector<FigureMark> marks;
};

// The graph every player's animator runs: its parameters are the ones the AI and the contact rules
// set ("inStance", "isBouncing", "isBackpedaling", "isCaughtBall", "isCelebrating", "isDefeated";
// triggers "GotTackled", "IsTackling", "Push"), its states the poses `PlayerPose` draws.
engine::AnimatorControllerPtr PlayerAnimatorController();

// Builds the model under `body` as a child named "Model": torso and jersey with the number front
// and back, shoulder pads, helmet with face mask, pants, gloved hands, arms and legs jointed at
// elbows and knees; one skinned mesh painted from one texture of the player's own. Adds an
// Animator running `PlayerAnimatorController()` and a PlayerPose to the model. Returns the model.
engine::GameObject& BuildPlayerModel(engine::Transform& body, const PlayerLook& look);

// The model alone, standing straight with nothing to move it: for figures posed by others.
engine::GameObject& BuildPlayerFigure(engine::Transform& body, const PlayerLook& look);

// The passer's own body, for the cameras that see him from outside (the spectator's): on `layer`,
// which the player's own eyes leave out. A PasserPose moves it.
engine::GameObject& BuildPasserModel(engine::Transform& body, const PlayerLook& look, int layer);

// The colour a player model shows for a part of its kit (Swatch::Jersey, Swatch::Helmet, ...).
engine::Color KitColor(const engine::GameObject& model, Swatch part);

// Bends the joints by the animator's state, its normalised time and how long it has been in it,
// blending from one state's pose to the next. A player lying on the turf is posed as down.
// Nothing is posed without a device that draws.
class PlayerPose : public engine::Component {
public:
    void Start() override;
    void LateUpdate() override;

    // The pose of a state (animator state names, and "Down" for a player lying on the turf).
    static Joints For(const std::string& state, float normalizedTime, float secondsInState);
    // Seconds a change of pose takes.
    static constexpr float kBlendSeconds = 0.2f;
    // Seconds after a catch until the ball is tucked away: the hands stay out for it while the
    // pose blends in, then draw it in.
    static constexpr float kCatchSeconds = 0.5f;

    const Joints& shown() const { return shown_; }
    // The pose being shown or blended into: a state's name, or "Down".
    const std::string& shownPose() const { return state_; }

private:
    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::SkinnedMeshRenderer> renderer_;
    Skeleton skeleton_;
    std::string state_;
    float inState_ = 0;
    Joints from_, shown_;
    bool posed_ = false;

    friend engine::GameObject& BuildPlayerModel(engine::Transform& body, const PlayerLook& look);
};

// The passer's arms reach where the player's hands are, so his throw shows as he makes it; his
// legs stride as he moves. Nothing is posed without a device that draws.
class PasserPose : public engine::Component {
public:
    engine::Ref<engine::Transform> hands[2];  // left, right

    void LateUpdate() override;

private:
    engine::Ref<engine::SkinnedMeshRenderer> renderer_;
    Skeleton skeleton_;
    engine::Vector3 lastAt_{0, 0, 0};
    bool placed_ = false;
    float stride_ = 0, speed_ = 0;

    friend engine::GameObject& BuildPasserModel(engine::Transform& body, const PlayerLook& look, int layer);
};

}  // namespace content
