// What the hands give back: controller vibration for their own feedback and for hits the player
// takes, the links the ball, the rig and the hit box use, and the kick meters of an exhibition.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"
#include "tests/game/hand_fixture.h"

using engine::Vector3;
using engine::xr::Side;

TEST_F(HandSceneTest, FeedbackVibratesForItsTimeAndAHitRunsDownAtBothHandsPace) {
    ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM));
    EXPECT_FALSE(xr().vibration(Side::Right).active());

    rightHand->feedbackTimer = 0.25f;
    Step();
    const engine::xr::Vibration& right = xr().vibration(Side::Right);
    EXPECT_TRUE(right.active());
    EXPECT_FLOAT_EQ(right.frequency, HandSteamVR::RUMBLE_FREQUENCY);
    EXPECT_FLOAT_EQ(right.amplitude, HandSteamVR::RUMBLE_AMPLITUDE);
    EXPECT_FALSE(xr().vibration(Side::Left).active()) << "only the hand with feedback";
    StepSeconds(0.25f);
    EXPECT_TRUE(right.active()) << "the last vibration started runs 0.2 s";
    StepSeconds(0.25f);
    EXPECT_FALSE(right.active());

    // A hit the player takes shakes both hands; each hand's frame counts it down.
    HitBoxLinkage().rumble(1);
    Step();
    EXPECT_TRUE(xr().vibration(Side::Left).active());
    EXPECT_TRUE(xr().vibration(Side::Right).active());
    StepSeconds(0.45f);
    EXPECT_GT(HandStatics().rumbleTime, 0);
    StepSeconds(0.1f);
    EXPECT_LE(HandStatics().rumbleTime, 0) << "gone in half a second with two hands";
    StepSeconds(0.3f);
    EXPECT_FALSE(xr().vibration(Side::Left).active());
}

TEST_F(HandSceneTest, TheBallTheRigAndTheHitBoxReachTheHands) {
    Pickupable* ball = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD, [&] { ball = &AddBall({0, 1, 0.3f}); }));
    leftController().thumbstick = {0, 1};
    rightController().thumbstick = {1, 0};
    Step();
    EXPECT_NEAR(glm::length(QBLinkage().inputDirection() - glm::normalize(Vector3{1, 0, 1})), 0, 1e-6f);

    HitBoxLinkage().setInPocket(true);
    EXPECT_TRUE(HandStatics().InPocket);
    HitBoxLinkage().setInPocket(false);
    EXPECT_FALSE(HandStatics().InPocket);

    const FootballLinks& links = FootballLinkage();
    EXPECT_EQ(links.holdingHandSide(rightHand->transform()), -1);
    EXPECT_EQ(links.holdingHandSide(leftHand->transform()), 1);
    EXPECT_EQ(links.holdingHandSide(ball->transform()), 0);

    // Catching puts the ball straight into the right hand; the ball's catch zone going away makes
    // that hand forget what it touched.
    rightController().position = {2, 1, 2};
    Step();
    rightHand->closestTouched = engine::Ref<engine::GameObject>(ball->gameObject());
    ball->Highlight(true);
    rightHand->BallToHand(ball->gameObject());
    EXPECT_EQ(ball->actor.get(), &rightHand->transform());
    EXPECT_NEAR(glm::length(ball->transform().position() - Vector3{2, 1, 2}), 0, 1e-5f);
    EXPECT_EQ(rightHand->heldObject.get(), &ball->gameObject());
    links.untouchHoldingHand(ball->gameObject());
    EXPECT_FALSE(rightHand->closestTouched);
    EXPECT_EQ(ball->highlightCount, 0);
}

TEST_F(HandSceneTest, InAnExhibitionTheRightButtonsChargeTheKicksBeforeTheSnap) {
    engine::Animator* meter = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD, [&] {
        meter = &engine::GameObject::Create("KickMeter")->AddComponent<engine::Animator>();
        rightHand->puntController = engine::Ref<engine::Animator>(meter);
    }));
    GameManager().exhibitionMode = true;
    StepSeconds(0.6f);
    rightController().buttonOne = true;
    rightController().buttonTwo = true;
    Step();
    EXPECT_TRUE(meter->GetBool("ChargePunt"));
    EXPECT_TRUE(meter->GetBool("ChargeFieldGoal"));

    // Right after a play change the field-goal charge waits; the punt does not.
    rightController().buttonOne = rightController().buttonTwo = false;
    Step();
    HandStatics().lastPlayChange = engine::Time::time;
    rightController().buttonOne = rightController().buttonTwo = true;
    Step();
    EXPECT_TRUE(meter->GetBool("ChargePunt"));
    EXPECT_FALSE(meter->GetBool("ChargeFieldGoal"));

    GameManager().state = PlayState::Snapped;
    rightController().buttonOne = false;
    Step();
    EXPECT_TRUE(meter->GetBool("ChargePunt")) << "left alone after the snap";
}
