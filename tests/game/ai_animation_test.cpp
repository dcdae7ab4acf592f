/*
 * Checks that each player's animator follows his movement, the state of play and contact. The
 * tests drive a player or set the game state, step the engine and read the animator's parameters
 * by name, so the names here must match those the game code sets.
 */
#include <gtest/gtest.h>

#include "game/core/game_manager.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;

class AiAnimation : public AiTest {};

TEST_F(AiAnimation, RunningForwardsBouncesAndRunningBackwardsBackpedals) {
    PlayerAI& ai = AddPlayer({.position = {0, 0, 20}, .withController = true});
    SteeringDriver& driver = Drive(ai, Vector3(0, 0, 40));  // he faces +z
    ASSERT_TRUE(StepUntil([&] { return driver.steps >= 10; }, 40));
    engine::Animator& anim = *AnimatorOf(ai);
    EXPECT_TRUE(anim.GetBool("isBouncing"));
    EXPECT_FALSE(anim.GetBool("isBackpedaling"));

    // Backing up while still facing down the field.
    driver.moveTarget = Vector3(0, 0, 0);
    // He still faces +z, so a negative z velocity means running backwards.
    ASSERT_TRUE(StepUntil([&] { return ai.rb->velocity().z < -1; }, 200));
    EXPECT_TRUE(anim.GetBool("isBackpedaling"));

    // Standing clears both.
    driver.moveTarget = ai.position();
    ASSERT_TRUE(StepUntil([&] { return ai.rb->velocity() == engine::math::kZero; }, 200));
    // Gives the animation time to notice that he has stopped.
    Step(2);
    EXPECT_FALSE(anim.GetBool("isBouncing"));
    EXPECT_FALSE(anim.GetBool("isBackpedaling"));
}

TEST_F(AiAnimation, StanceBeforeTheSnapAndTheGameOverPose) {
    PlayerAI& lineman = AddPlayer({.index = 1, .position = {0, 0, 20}, .withController = true});
    PlayerAI& receiver = AddPlayer({.index = 8, .position = {10, 0, 20}, .withController = true});
    // Only the lineman gets this flag, so the receiver shows that the stance is not taken by
    // everyone.
    lineman.pac->takesStanceBeforeSnap = true;
    GameManager().state = PlayState::Start;
    Step(2);
    EXPECT_TRUE(AnimatorOf(lineman)->GetBool("inStance"));
    EXPECT_FALSE(AnimatorOf(receiver)->GetBool("inStance"));

    GameManager().state = PlayState::Snapped;
    Step();
    EXPECT_FALSE(AnimatorOf(lineman)->GetBool("inStance"));

    GameManager().state = PlayState::GameOver;
    Step();
    EXPECT_TRUE(AnimatorOf(lineman)->GetBool("isDefeated"));
    EXPECT_FALSE(AnimatorOf(lineman)->GetBool("isCelebrating"));

    // Until this is set, the end of the game counts as a loss, hence the defeated pose above.
    PlayerAnimationStatics().wonGame = true;
    Step();
    EXPECT_TRUE(AnimatorOf(receiver)->GetBool("isCelebrating"));
}

TEST_F(AiAnimation, ContactTriggersAndADifferentRunCycleForEachPlayer) {
    PlayerAI& a = AddPlayer({.index = 1, .withController = true});
    PlayerAI& b = AddPlayer({.index = 2, .position = {5, 0, 0}, .withController = true});
    Step();
    EXPECT_EQ(AnimatorOf(a)->currentStateName(), "Run");
    // Both are in the same state but at different points of the cycle, so the players do not run
    // in lockstep.
    EXPECT_NE(AnimatorOf(a)->normalizedTime(), AnimatorOf(b)->normalizedTime());

    a.pac->GotTackled();
    a.pac->Tackling();
    a.pac->Pushing();
    // Read without another Step, straight after the calls that set them.
    for (const char* trigger : {"GotTackled", "IsTackling", "Push"}) EXPECT_TRUE(AnimatorOf(a)->GetTrigger(trigger));
    EXPECT_FALSE(AnimatorOf(b)->GetTrigger("Push"));
}
