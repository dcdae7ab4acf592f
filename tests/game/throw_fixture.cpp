/*
 * Sets up a field with a grabbable football and plays a snap and throw through the simulated right
 * controller. LoadThrowField must come first, since SnapAndThrow needs the hand already resting on
 * the ball.
 */
#include "tests/game/throw_fixture.h"

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"

void ThrowFieldTest::LoadThrowField(const std::function<void()>& extra) {
    // A fatal failure returns only from this function, so callers need the same wrapper to stop.
    ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD, [this, extra] {
        Pickupable& pickup = AddBall({0, 1, 0.3f});
        auto* body = pickup.GetComponent<engine::Rigidbody>();
        body->SetUseGravity(true);
        body->SetIsKinematic(true);
        ball = &pickup.gameObject().AddComponent<Football>();
        ball->isBonusBall = false;
        if (extra) extra();
    }));
    rightController().position = {0, 1, 0.3f};
    StepSeconds(0.3f);
}

void ThrowFieldTest::SnapAndThrow(const engine::Vector3& handSpeed) {
    PullTrigger(engine::xr::Side::Right, 0.9f);
    ASSERT_EQ(GameManager().state, PlayState::Snapped);
    for (int frame = 0; frame < 24; ++frame) {
        // Moving before each step gives every frame a fresh hand position.
        rightController().position += handSpeed * engine::Time::unscaledDeltaTime;
        Step();
    }
    rightController().indexTrigger = 0.5f;
    ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Snapped; }, 10));
}
