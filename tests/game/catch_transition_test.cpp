// The swap into a receiver and the player's own catch, on a small field: the view turning towards a
// ball far off the body's forward direction and back after the catch, the catch out of bounds, and
// a receiver's leap when the ball comes into reach.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "game/play/jump_catch.h"
#include "game/play/qb.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::GameObject;
using engine::Time;
using engine::Vector3;

// Build puts the receiver here without turning him, and BallAtAngle measures from the same point,
// so a test's angle is the angle off his forward direction. Both must keep using this constant for
// the facing cases to hold.
constexpr Vector3 RECEIVER_AT{0, 0, 50};

// The view with its blink, a pass hanging in the air, the receiver it flies to, the player's body
// and his head.
class CatchTransitionTest : public testing_support::SceneTest {
protected:
    // The spot at 30 and a fresh first down are the baseline of the bounds test, which expects
    // down 1 after a good catch, and down 2 with the spot still at 30 after an incomplete pass.
    // The scene is only registered here; the object pointers stay null until Load has run Build.
    void SetUp() override {
        SceneTest::SetUp();
        FieldPosition().z = 30;
        YardSticks().FirstDown();
        RegisterScene("Field_CatchTest", [this] { Build(); });
    }

    // Creates new objects and points the members at them. A test that calls Load more than once
    // must go through the members each time and not keep a pointer from the load before.
    void Build() {
        GameObject& eye = *GameObject::Create("Eye");
        eye.tag = "MainCamera";
        eye.AddComponent<engine::Camera>();
        view = &eye.AddComponent<engine::Animator>();

        GameObject& object = *GameObject::Create("Football");
        object.tag = "Football";
        object.transform().SetPosition({0, 3, 40});
        auto& body = object.AddComponent<engine::Rigidbody>();
        // Without gravity the ball does not drop while the swap and its slow-down run. Tests that
        // want it to land move it below the ground themselves.
        body.SetUseGravity(false);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetAxis(engine::CapsuleAxis::Z);
        capsule.SetRadius(0.095f);
        capsule.SetHeight(0.31f);
        ball = &object.AddComponent<Football>();
        ball->isBonusBall = false;
        ball->normalTrail = GameObject::Create("Trail", &object.transform());
        ball->receiverModeTrail = GameObject::Create("Receiver Trail", &object.transform());
        // A play starts with the normal trail showing and the receiver trail hidden; the trail
        // test looks for this pair again on the next play.
        ball->receiverModeTrail->SetActive(false);

        receiver = &Body("Receiver", RECEIVER_AT);
        receiver->gameObject().tag = "Player";
        qbRb = &Body("QB_MoveTarget", {0, 0, 27});
        head = &GameObject::Create("Head")->transform();
        head->SetPosition({0.3f, 1.8f, 27});
    }

    // The position is at the feet: a capsule 1.9 high centred at 0.95 reaches from 0 to 1.9. No
    // gravity, a frozen height and frozen rotation keep the body upright at field level while the
    // physics runs.
    static engine::Rigidbody& Body(const std::string& name, const Vector3& at) {
        GameObject& object = *GameObject::Create(name);
        object.transform().SetPosition(at);
        auto& rb = object.AddComponent<engine::Rigidbody>();
        rb.SetUseGravity(false);
        rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation | engine::RigidbodyConstraints::FreezePositionY);
        auto& capsule = object.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.35f);
        capsule.SetHeight(1.9f);
        capsule.SetCenter({0, 0.95f, 0});
        return rb;
    }

    // Call it through ASSERT_NO_FATAL_FAILURE: a failed assertion in here only leaves this
    // function, and the test would go on with null or old pointers.
    void Load(const Vector3& ballAt) {
        ASSERT_NO_FATAL_FAILURE(LoadScene("Field_CatchTest"));
        // Receiver mode and the look angle live in globals outside the scene objects, so they are
        // put back by hand before each pass.
        QBMoveTargetStatics().SetIsReceiver(false);
        QBStatics().lookAngle = 0;
        heard.clear();
        ball->rb->SetPosition(ballAt);
        // The transitions under test belong to a pass in the air, so both the game state and the
        // ball itself are told that it has been thrown.
        GameManager().state = PlayState::Thrown;
        ball->thrown = true;
        const auto lists = Events().All();
        // The lists and the names are paired by index, so they must keep the same order. The name
        // is copied into each listener because the loop's own string is gone by the time the event
        // fires.
        for (std::size_t i = 0; i < lists.size(); ++i) {
            const std::string name(EventsRecord::Names()[i]);
            lists[i]->Add(this, name, [this, name] { heard.push_back(name); });
        }
    }

    // The player swaps into the receiver; true once he is in receiver mode.
    bool SwapIntoReceiver() {
        ball->TransitionToReceiver(*receiver, *head, *qbRb);
        return StepUntil([] { return QBMoveTargetStatics().IsReceiver(); }, 72 * 2);
    }

    // The ball at `degrees` from the receiver's forward (+z), positive to his right, ten yards off.
    static Vector3 BallAtAngle(float degrees) {
        // At 90 degrees the sine is 1 and the cosine 0, which puts the ball at (10, 2.5, 50),
        // level with him on his right. At 150 it is at about (5, 2.5, 41.3), behind him.
        const float radians = degrees * 3.14159265f / 180;
        return RECEIVER_AT + Vector3{10 * std::sin(radians), 2.5f, 10 * std::cos(radians)};
    }

    // The scene objects are not owned here; Build sets these pointers again on each load.
    Football* ball = nullptr;
    engine::Animator* view = nullptr;
    engine::Rigidbody* receiver = nullptr;
    engine::Rigidbody* qbRb = nullptr;
    engine::Transform* head = nullptr;
    // Names of the events in the order they fired since the last Load, so a test can check the
    // order and that nothing else was raised.
    std::vector<std::string> heard;
};

// The name becomes part of the test's name, so it may hold only letters and digits and must be
// unique in its suite. The look angle is the one expected after the swap.
struct FacingCase {
    const char* name;
    float ballDegrees;
    float lookAngle;
};

class FacingTest : public CatchTransitionTest, public testing::WithParamInterface<FacingCase> {};

TEST_P(FacingTest, TheViewTurnsTowardsABallFarOffTheBodysForward) {
    GameManager().saveGame.catchScheme = CatchScheme::Facing;
    // The scheme is chosen before Load and the swap, so it is already in force when the swap
    // begins.
    ASSERT_NO_FATAL_FAILURE(Load(BallAtAngle(GetParam().ballDegrees)));
    ASSERT_TRUE(SwapIntoReceiver());
    EXPECT_NEAR(QBStatics().lookAngle, GetParam().lookAngle, 0.05f);
}

// The view either turns all the way to the ball or not at all. 64 degrees leaves it at 0 and -66
// turns it by the full -66, so these two cases hold the limit between them, one on each side.
INSTANTIATE_TEST_SUITE_P(Angles, FacingTest,
                         testing::Values(FacingCase{"NinetyLeft", -90, -90}, FacingCase{"NinetyRight", 90, 90},
                                         FacingCase{"FortyLeft", -40, 0}, FacingCase{"FortyRight", 40, 0},
                                         FacingCase{"BehindRight", 150, 150}, FacingCase{"JustInside", 64, 0},
                                         FacingCase{"JustOutside", -66, -66}),
                         [](const testing::TestParamInfo<FacingCase>& info) { return info.param.name; });

TEST_F(CatchTransitionTest, OnlyTheFacingSchemeTurnsTheView) {
    for (const CatchScheme scheme : {CatchScheme::CatchZone, CatchScheme::Leading}) {
        GameManager().saveGame.catchScheme = scheme;
        // Under Facing a ball at -90 does turn the view, so an angle of 0 here comes from the
        // scheme and not from a ball too near the middle.
        ASSERT_NO_FATAL_FAILURE(Load(BallAtAngle(-90)));
        ASSERT_TRUE(SwapIntoReceiver());
        EXPECT_EQ(QBStatics().lookAngle, 0) << static_cast<int>(scheme);
        // The swap goes on for a while after receiver mode is set. Waiting for it to finish keeps
        // the first scheme's transfer out of the second scheme's load.
        ASSERT_TRUE(StepUntil([] { return !FootballStatics().transferringPossession; }, 72 * 3));
    }
}

TEST_F(CatchTransitionTest, WithFacingTheCatchTurnsTheViewBackInASecondBlinkAndHoldsTheSlowedGame) {
    GameManager().saveGame.catchScheme = CatchScheme::Facing;
    ASSERT_NO_FATAL_FAILURE(Load(BallAtAngle(-90)));
    ASSERT_TRUE(SwapIntoReceiver());
    ASSERT_EQ(QBStatics().lookAngle, -90);
    ASSERT_TRUE(ball->catchCapsule);

    ball->TransitionToCaught();
    // Real time is used because the game clock itself slows down during the part being measured.
    const float caughtAt = Time::realtimeSinceStartup;
    EXPECT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnCatch"}));

    // The slow-down, then the blink that turns the view back.
    ASSERT_TRUE(StepUntil([] { return Time::timeScale < 0.02f; }, 72));
    EXPECT_NEAR(Time::realtimeSinceStartup - caughtAt, Football::CATCH_TO_HAND_TIME + Football::RECEIVER_TIME_TO_STOP,
                2.5f * Time::unscaledDeltaTime);
    ASSERT_TRUE(StepUntil([this] { return view->GetBool("Teleport"); }, 5));
    // The blink has begun but the angle must not have changed yet, or the player would see the
    // view jump.
    EXPECT_EQ(QBStatics().lookAngle, -90) << "still turned until the view is dark";
    ASSERT_TRUE(StepUntil([] { return QBStatics().lookAngle == 0; }, 72));
    ASSERT_TRUE(StepUntil([this] { return !view->GetBool("Teleport"); }, 5));
    EXPECT_TRUE(FootballStatics().transferringPossession);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.01f) << "held slow";

    ASSERT_TRUE(StepUntil([] { return Time::timeScale == 1; }, 72 * 3));
    // 0.12 to the hand, 0.25 slowing, two blinks of 0.4 and a frame, then teleportTime.
    EXPECT_NEAR(Time::realtimeSinceStartup - caughtAt, 0.12f + 0.25f + 0.8f + 1, 4.5f * Time::unscaledDeltaTime);
    // The transfer flag is allowed one more step after the speed returns to 1 before it must be
    // clear.
    Step();
    EXPECT_FALSE(FootballStatics().transferringPossession);
    EXPECT_EQ(GameManager().state, PlayState::Caught);
}

TEST_F(CatchTransitionTest, WithoutFacingTheCatchGoesOnAtFullSpeed) {
    GameManager().saveGame.catchScheme = CatchScheme::Leading;
    ASSERT_NO_FATAL_FAILURE(Load(BallAtAngle(0)));
    ASSERT_TRUE(SwapIntoReceiver());
    ball->TransitionToCaught();
    // Speed is checked on every step; a single look at the end would miss a slow-down that had
    // already passed.
    for (int frame = 0; frame < 36; ++frame) {
        Step();
        ASSERT_EQ(Time::timeScale, 1) << frame;
    }
    EXPECT_FALSE(FootballStatics().transferringPossession);
    EXPECT_FALSE(view->GetBool("Teleport"));
}

struct BoundsCase {
    const char* name;
    Vector3 head;
    bool counts;
};

class CatchBoundsTest : public CatchTransitionTest, public testing::WithParamInterface<BoundsCase> {};

// The ball lies in bounds in every case and no swap is made, so the head handed over as
// qbTransform is what decides. The cases put the side limit between 26.6 and 26.7 and the far one
// between 109 and 110.5.
TEST_P(CatchBoundsTest, ACatchCountsOnlyWithThePlayersHeadInBounds) {
    GameManagerRecord& gm = GameManager();
    // A streak that starts above zero lets the two results be told apart: 3 when the catch counts,
    // 0 when the streak is reset, and 2 if nothing touched it.
    gm.CompletionStreak = 2;
    ASSERT_NO_FATAL_FAILURE(Load({0, 3, 40}));
    head->SetPosition(GetParam().head);
    ball->qbTransform = head;
    // Totals are compared with their values just before the catch, so it doesn't matter what the
    // save game held.
    const int completions = gm.saveGame.completions;
    const int passes = gm.saveGame.passAttempts;

    ball->TransitionToCaught();
    if (GetParam().counts) {
        EXPECT_EQ(gm.state, PlayState::Caught);
        EXPECT_EQ(heard, (std::vector<std::string>{"OnCatch"}));
        EXPECT_EQ(gm.CompletionStreak, 3);
        EXPECT_EQ(gm.saveGame.completions, completions + 1);
        EXPECT_EQ(YardSticks().down, 1);
    } else {
        EXPECT_EQ(gm.state, PlayState::End);
        EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStop", "OnIncomplete"}));
        EXPECT_EQ(gm.CompletionStreak, 0);
        EXPECT_EQ(gm.saveGame.completions, completions);
        EXPECT_EQ(gm.saveGame.passAttempts, passes + 1) << "an incomplete pass is recorded";
        EXPECT_EQ(YardSticks().down, 2) << "one down used";
        EXPECT_FLOAT_EQ(FieldPosition().z, 30) << "no gain";
    }
    // Both outcomes must end the transfer and leave the game at full speed, the incomplete pass
    // included.
    ASSERT_TRUE(StepUntil([] { return !FootballStatics().transferringPossession; }, 72 * 3));
    EXPECT_EQ(Time::timeScale, 1);
}

INSTANTIATE_TEST_SUITE_P(Heads, CatchBoundsTest,
                         testing::Values(BoundsCase{"Inside", {20, 1.8f, 50}, true},
                                         BoundsCase{"OnTheSideline", {26.6f, 1.8f, 50}, true},
                                         BoundsCase{"BeyondTheRightSideline", {27, 1.8f, 50}, false},
                                         BoundsCase{"BeyondTheLeftSideline", {-26.7f, 1.8f, 50}, false},
                                         BoundsCase{"InTheEndZone", {0, 1.8f, 109}, true},
                                         BoundsCase{"BehindTheEndLine", {0, 1.8f, 110.5f}, false},
                                         BoundsCase{"BehindHisOwnEndLine", {0, 1.8f, -10.5f}, false}),
                         [](const testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

// Each play after the player's own catch flies with the normal trail again, however his play ended.
TEST_F(CatchTransitionTest, TheNextPlayFliesWithTheNormalTrail) {
    struct Case {
        const char* what;
        bool swap;
        bool catches;
        // Read only when the case catches the ball; the landing case ignores it.
        Vector3 head;
    };
    const Case cases[] = {
        {"swapped in, caught and spotted", true, true, {0, 1.8f, 50}},
        {"caught out of bounds without a swap", false, true, {27.5f, 1.8f, 50}},
        {"swapped in, the pass lands", true, false, {0, 1.8f, 50}},
    };
    GameManager().saveGame.catchScheme = CatchScheme::Leading;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Load(BallAtAngle(0)));
        if (c.swap) {
            ASSERT_TRUE(SwapIntoReceiver());
        }
        if (c.catches) {
            head->SetPosition(c.head);
            ball->qbTransform = head;
            ball->TransitionToCaught();
            // Both trails go out at the moment of the catch. The normal one may come back only
            // with the next play, which is checked after the wait below.
            EXPECT_FALSE(ball->normalTrail->activeSelf());
            EXPECT_FALSE(ball->receiverModeTrail->activeSelf());
            // The tackle that ends his run, when the catch counted.
            if (GameManager().state == PlayState::Caught) Football::SpotBall(4, 0, 1);
        } else {
            // Below the ground at 45, the ball counts as landed and the play ends without a catch.
            ball->rb->SetPosition({0, -0.5f, 45});
        }
        ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 5));
        EXPECT_TRUE(ball->normalTrail->activeSelf());
        EXPECT_FALSE(ball->receiverModeTrail->activeSelf());
    }
}

// A pass that comes down while the game slows for the swap ends the play; the player is not left a
// receiver into the next one.
TEST_F(CatchTransitionTest, APassSpottedDuringTheSlowDownLeavesNoReceiverModeBehind) {
    GameManager().saveGame.catchScheme = CatchScheme::Leading;
    ASSERT_NO_FATAL_FAILURE(Load(BallAtAngle(0)));
    ball->TransitionToReceiver(*receiver, *head, *qbRb);
    Step(3);
    // Makes sure the three steps stopped inside the slow-down. At full speed the pass would come
    // down before or after it, and the test would prove nothing about an interrupted swap.
    ASSERT_LT(Time::timeScale, 1) << "still slowing down";
    ball->rb->SetPosition({0, -0.5f, 45});
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::End; }, 72));
    ASSERT_TRUE(StepUntil([] { return !FootballStatics().transferringPossession; }, 72 * 3));
    EXPECT_EQ(Time::timeScale, 1);
    // Checked once the transfer has run out and again at the start of the next play, since an
    // interrupted swap could set the mode late.
    EXPECT_FALSE(QBMoveTargetStatics().IsReceiver());
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 5));
    EXPECT_FALSE(QBMoveTargetStatics().IsReceiver()) << "the next play is snapped as quarterback";
}

// A receiver's leap: a trigger in front of him, and the animator it plays.
class JumpCatchTest : public testing_support::SceneTest {
protected:
    // Call it from a registered scene's builder. The reach is a trigger of radius 1 around z = 10,
    // so objects pass through it instead of bouncing off.
    void Build(const std::string& animationName) {
        GameObject& receiverModel = *GameObject::Create("Receiver Model");
        anim = &receiverModel.AddComponent<engine::Animator>();
        GameObject& reach = *GameObject::Create("Jump Reach");
        reach.transform().SetPosition({0, 2, 10});
        reach.AddComponent<engine::SphereCollider>().SetRadius(1);
        reach.GetComponent<engine::SphereCollider>()->SetIsTrigger(true);
        auto& jump = reach.AddComponent<JumpCatch>();
        jump.anim = anim;
        jump.animationName = animationName;
    }

    // Something flying at the reach from five yards away.
    engine::Rigidbody& Fly(const std::string& tag) {
        GameObject& object = *GameObject::Create(tag);
        object.tag = tag;
        object.transform().SetPosition({0, 2, 5});
        auto& rb = object.AddComponent<engine::Rigidbody>();
        rb.SetUseGravity(false);
        object.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        rb.SetVelocity({0, 0, 10});
        return rb;
    }

    engine::Animator* anim = nullptr;
};

TEST_F(JumpCatchTest, TheBallComingIntoReachPlaysTheLeap) {
    RegisterScene("JumpTest", [this] {
        Build("Jump Catch");
        Fly("Untagged");
    });
    ASSERT_NO_FATAL_FAILURE(LoadScene("JumpTest"));
    Step(72);
    EXPECT_EQ(anim->currentStateName(), "") << "only the ball sets him off";

    // Same path and speed as the untagged object before it, so the tag is the only difference that
    // can start the leap.
    Fly("Football");
    Step(72);
    EXPECT_EQ(anim->currentStateName(), "Jump Catch");
}

TEST_F(JumpCatchTest, WithoutAStateNameNothingPlays) {
    RegisterScene("JumpTest", [this] { Build(""); });
    ASSERT_NO_FATAL_FAILURE(LoadScene("JumpTest"));
    Fly("Football");
    Step(72);
    EXPECT_EQ(anim->currentStateName(), "");
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
