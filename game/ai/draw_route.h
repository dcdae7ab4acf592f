#pragma once
// Before the snap, an offensive player's route of the selected play lies on the ground from his feet,
// drawn a segment at a time; it vanishes at the snap.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"

class DrawRoute : public engine::Component {
public:
    static constexpr float BETWEEN_DRAWS = 0.05f;

    // Prefab names: the line piece (its length along local y) and the joint.
    std::string routeLine;
    std::string routeJoint;

    void Update() override;
    // The holder of the pieces now shown, or none.
    engine::GameObject* route() const { return route_.get(); }

private:
    engine::Routine PerformDraw(int playerIndex);

    engine::Ref<engine::GameObject> route_;
    int playerIndex_ = -1;
    int drawnPlayIndex_ = -1;
    bool flipped_ = false;
};
