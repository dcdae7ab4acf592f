#pragma once
// The people around the field: sideline players, cheerleaders, the mascot, the coach and a few
// fans at the front of the stands, each a simple figure whose animator the reactions drive.
#include <cstdint>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"

namespace content {

// The graph of every reacting figure: the reactions' triggers ("itsgood", "fight", "jump",
// "tried", "lookaround", "hit", "happy"), "Offset" and "Cheering", each trigger leading to a
// one-second state of the same name that returns to "Idle".
engine::AnimatorControllerPtr ReactionController();

// Moves a figure's model by its animator's state: hops for joy, shakes a fist, slumps, looks
// around, reels back when hit, bounces while cheering. The "Offset" delays the move within the state.
class ReactionMotion : public engine::Component {
public:
    engine::Ref<engine::Transform> model;
    void LateUpdate() override;

private:
    enum class Move : std::int32_t { None, Jump, Cheer, Fight, Tried, LookAround, Hit };
    static Move MoveOf(const std::string& state);

    std::string state_;
    Move move_ = Move::None;
    bool written_ = false;
    engine::Vector3 lastPosition_{0, 0, 0};
    engine::Vector3 lastEuler_{0, 0, 0};
};

// Builds every sideline figure of a field, the mascot's heads one per team.
void BuildSideline();

}  // namespace content
