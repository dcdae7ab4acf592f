#pragma once
// A field where the player throws for real: the match ball rests in the right hand, the trigger
// snaps it and a tracked swing of the hand releases it.
#include <functional>

#include "engine/math/math.h"
#include "tests/game/hand_fixture.h"

class Football;

class ThrowFieldTest : public HandSceneTest {
protected:
    // Loads the field with the match ball where the right hand rests, held still by its body until it
    // is thrown, then whatever `extra` adds; the hand rests on the ball for a moment.
    void LoadThrowField(const std::function<void()>& extra = {});
    // Snaps with the right trigger, swings the hand forward and up at `handSpeed` for a third of a
    // second and opens the hand.
    void SnapAndThrow(const engine::Vector3& handSpeed);

    Football* ball = nullptr;
};
