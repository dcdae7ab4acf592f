#pragma once
// The people around the field: sideline players, cheerleaders, the mascot, the coach and a few
// fans at the front of the stands, each a simple figure whose animator the reactions drive.
#include <cstdint>
#include <string>

#include "content/figure.h"
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace content {

// The graph of every reacting figure: the reactions' triggers ("itsgood", "fight", "jump",
// "tried", "lookaround", "hit", "happy"), "Offset" and "Cheering", each trigger leading to a
// one-second state of the same name that returns to "Idle".
engine::AnimatorControllerPtr ReactionController();

// Moves a figure's model by its animator's state: hops for joy, shakes a fist, slumps, looks
// around, reels back when hit, bounces while cheering. The "Offset" delays the move within the state.
// A figure of its own (`figure`, on `skeleton`) moves its arms with it where something draws it.
class ReactionMotion : public engine::Component {
public:
    engine::Ref<engine::Transform> model;
    engine::Ref<engine::SkinnedMeshRenderer> figure;
    Skeleton skeleton;
    void LateUpdate() override;

    enum class Move : std::int32_t { None, Jump, Cheer, Fight, Tried, LookAround, Hit };
    static Move MoveOf(const std::string& state);
    // The arms (and knees) of a move `t` of the way through it; `cycle` is the state's own
    // normalised time, for the moves that repeat.
    static Joints JointsOf(Move move, float t, float cycle);

private:
    // The figure's animator, found once.
    engine::Ref<engine::Animator> animator_;
    // The animator and its state count when the state was last looked at.
    const engine::Animator* stateOf_ = nullptr;
    std::uint64_t stateChanges_ = 0;
    std::string state_;
    Move move_ = Move::None, lastMove_ = Move::None;
    bool written_ = false;
    engine::Vector3 lastPosition_{0, 0, 0};
    engine::Vector3 lastEuler_{0, 0, 0};
    float lastT_ = -1, lastCycle_ = -1;
};

// Builds every sideline figure of a field, the mascot's heads one per team.
void BuildSideline();

}  // namespace content
