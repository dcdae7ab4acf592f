// The player taking over a receiver on a real league field: the hand-over of a ball a receiver has
// caught, the swap into the receiver of a pass in the air, and the player's own catch with his
// hand. Game time freezes and slows while real time runs on; every case ends at full speed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/field_scene.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/xr/scripted_xr.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/play/football.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"
#include "tests/support/heard_events.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Time;
using engine::Vector3;

// Loads a real field and keeps raw pointers to the ball, the player's body, the view and one
// receiver. They belong to the scene loaded in SetUp, so a test that loads another scene must not
// use them afterwards. Tests set the save-game options first, then bring about a catch or a throw,
// and step the engine while watching the global state. 72 steps make one second of real time.
class CatchFieldTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GameManager().NewGame();
        // A fatal failure inside a helper returns from that helper only. The wrapper makes it end
        // the setup too, before the pointers below are looked up in a scene that did not load.
        ASSERT_NO_FATAL_FAILURE(
            LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bruiser})));
        Step(72);
        engine::GameObject* object = engine::FindWithTag("Football");
        ASSERT_NE(object, nullptr);
        ball = object->GetComponent<Football>();
        ballRb = object->GetComponent<engine::Rigidbody>();
        engine::GameObject* box = engine::FindWithTag("QB");
        ASSERT_NE(box, nullptr);
        hitBox = box->GetComponent<HitBox>();
        ASSERT_NE(hitBox, nullptr);
        ASSERT_TRUE(hitBox->qbRB);
        qbRb = hitBox->qbRB.get();
        engine::Camera* camera = engine::Camera::main();
        ASSERT_NE(camera, nullptr);
        view = camera->GetComponent<engine::Animator>();
        ASSERT_NE(view, nullptr) << "the view has an animator for its blink";
        // The ball must drive this very animator, since the tests read the blink from `view`.
        ASSERT_EQ(ball->teleportAnim.get(), view);
        for (engine::GameObject* body : engine::FindObjectsWithTag("Player")) {
            PlayerAI* player = body->GetComponent<PlayerAI>();
            // Being on offense is not enough: the play must give this player a route. The first
            // match is kept, so the choice follows the order in which the tagged objects are
            // found.
            if (player && player->isOffense && Playbook().GetAssignment(player->index).type == AssignmentType::Route) {
                receiver = player;
                break;
            }
        }
        ASSERT_NE(receiver, nullptr) << "the play has a receiver on a route";
        receiverRb = receiver->GetComponent<engine::Rigidbody>();
        // Listening starts last, so `heard` begins empty and holds only what the test itself sets
        // off.
        testing_support::HearAllEvents(this, heard);
    }

    // The teams line up and stand still for five seconds; the test takes the snap and the play
    // runs for a second.
    void SnapAfterLiningUp() {
        Step(72 * 5);
        // The state is set directly, so the play starts without any hand taking the ball.
        GameManager().state = PlayState::Snapped;
        Step(72);
    }

    // The receiver catches a pass thrown into his chest from a few yards behind him, at his pace.
    void ReceiverCatches() {
        const Vector3 at = receiver->transform().position();
        const Vector3 running = receiverRb->velocity();
        ballRb->SetIsKinematic(false);
        ballRb->SetPosition(at + Vector3{0, 1.2f, -2.5f});
        GameManager().state = PlayState::Thrown;
        // The receiver's own velocity is added, so relative to him the ball flies at 15 forward
        // whatever his pace. It covers the 2.5 between them in about 0.17 s, some 12 steps, well
        // within the 72 allowed. The state has to be Thrown already, or the wait below would end
        // at once.
        ballRb->SetVelocity(Vector3{0, 1, 15} + running);
        ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, 72));
        // The play can leave Thrown in other ways, such as an incomplete pass, so the catch is
        // checked separately.
        ASSERT_EQ(GameManager().state, PlayState::Caught);
        ASSERT_TRUE(ball->transform().IsChildOf(receiver->transform()));
    }

    // A long pass from the pocket towards the receiver, released as the hand would release it: the
    // offense picks the catcher at once.
    void ThrowDeepTo(const Vector3& velocity) {
        ballRb->SetIsKinematic(false);
        ballRb->SetDetectCollisions(true);
        ballRb->SetPosition({0, 1.8f, FieldPosition().z - 1});
        ballRb->SetVelocity(velocity);
        GameManager().state = PlayState::Thrown;
        GameManager().clockStopped = false;
        // The catcher is picked from the flight of the ball, so this comes after its position,
        // velocity and the play state are set.
        Offense::DetermineTarget();
    }

    Hand* RightHand() const { return HandStatics().RightHand.get(); }

    Football* ball = nullptr;
    engine::Rigidbody* ballRb = nullptr;
    HitBox* hitBox = nullptr;
    engine::Rigidbody* qbRb = nullptr;
    engine::Animator* view = nullptr;
    PlayerAI* receiver = nullptr;
    engine::Rigidbody* receiverRb = nullptr;
    std::vector<std::string> heard;
};

// One combination of settings under which the player takes over a receiver who has caught the
// ball.
struct CatcherCase {
    const char* name;
    bool playAsReceiver;
    bool playCatch;
    float teleportTime;
    // Real seconds from the start of the hand-over until time runs again. In both cases it is 0.8
    // more than teleportTime: 1 gives 1.8 and 0.25 gives 1.05.
    float frozenSeconds;
};

class CatcherTransitionTest : public CatchFieldTest, public testing::WithParamInterface<CatcherCase> {};

TEST_P(CatcherTransitionTest, TheGameStandsStillWhileThePlayerTakesTheBallFromHisReceiver) {
    // The settings are in place before the catch, since the hand-over starts within two steps of
    // it.
    GameManager().saveGame.playAsReceiver = GetParam().playAsReceiver;
    GameManager().saveGame.playCatch = GetParam().playCatch;
    GameManager().saveGame.teleportTime = GetParam().teleportTime;
    // He runs his route for a second before the ball reaches him.
    SnapAfterLiningUp();
    ASSERT_NO_FATAL_FAILURE(ReceiverCatches());
    // The receiver's first step with the ball hands it over.
    ASSERT_TRUE(StepUntil([] { return FootballStatics().transferringPossession; }, 2));
    // Durations are measured on the real-time clock because the game clock is about to stand
    // still. The game time is kept as well, to show later that it did not move.
    const float start = Time::realtimeSinceStartup;
    const float gameTime = Time::time;
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_TRUE(view->GetBool("Teleport")) << "the view blinks out";
    // Both places and the receiver's velocity are copied before the jump, because the swap
    // overwrites them.
    const Vector3 receiverAt = receiver->transform().position();
    const Vector3 receiverVelocity = receiverRb->velocity();
    const Vector3 head = hitBox->head->position();

    EXPECT_LT(xr().fade().level(), 0.1f);

    ASSERT_TRUE(StepUntil([] { return QBMoveTargetStatics().IsReceiver(); }, 72));
    // The tolerance of two and a half frames, about 0.035 s, allows for the blink ending between
    // two steps.
    EXPECT_NEAR(Time::realtimeSinceStartup - start, Football::blinkTime, 2.5f * Time::unscaledDeltaTime);
    EXPECT_GT(xr().fade().level(), 0.9f) << "the headset went dark for the jump";
    EXPECT_FALSE(view->GetBool("Teleport")) << "and in again on the other side";
    EXPECT_EQ(RightHand()->heldObject.get(), &ball->gameObject()) << "the ball is in his right hand";
    EXPECT_TRUE(ball->transform().IsChildOf(RightHand()->transform()));
    // The receiver was remembered in the step that began the hand-over; that step still moved him
    // on a little and braked him, having nothing else to do.
    const float stepTravel = engine::math::Magnitude(qbRb->velocity()) * Time::fixedDeltaTime + 0.01f;
    EXPECT_LT(engine::math::Distance(qbRb->position(), receiverAt), stepTravel) << "he stands where the receiver was";
    // The receiver is put on the ground below the player's head, so the head's height is dropped
    // from the comparison.
    EXPECT_LT(engine::math::Distance(receiver->transform().position(), Vector3(head.x, 0, head.z)), 1e-3f)
        << "the receiver stands where the player was";
    // Without this, a receiver standing still would let the pace checks below pass with nothing
    // carried over.
    EXPECT_GT(engine::math::Magnitude(receiverVelocity), 2) << "the receiver was on the move";
    EXPECT_LT(engine::math::Distance(qbRb->velocity(), receiverVelocity), 0.6f) << "he runs on at the receiver's pace";
    EXPECT_GE(engine::math::Magnitude(qbRb->velocity()), engine::math::Magnitude(receiverVelocity));
    EXPECT_EQ(QBStatics().lookAngle, 0);

    ASSERT_TRUE(StepUntil([] { return Time::timeScale != 0; }, 72 * 4));
    // This counts from the start of the hand-over, so the blink is part of the frozen time and not
    // added to it.
    EXPECT_NEAR(Time::realtimeSinceStartup - start, GetParam().frozenSeconds, 2.5f * Time::unscaledDeltaTime);
    EXPECT_FLOAT_EQ(Time::time, gameTime) << "no game time passed meanwhile";
    EXPECT_EQ(Time::timeScale, 1) << "the game resumes at full speed";
    EXPECT_EQ(xr().fade().level(), 0) << "in plain view";
    EXPECT_TRUE(FootballStatics().transferringPossession) << "for one more frame";
    Step();
    EXPECT_FALSE(FootballStatics().transferringPossession);
    EXPECT_EQ(GameManager().state, PlayState::Caught) << "he carries the caught ball";
    EXPECT_TRUE(ball->transform().IsChildOf(RightHand()->transform()));

    // Half a second of steps at full speed should add about 0.5 to the game clock, so 0.4 leaves
    // some room.
    Step(36);
    EXPECT_GT(Time::time, gameTime + 0.4f) << "the game runs again";
    EXPECT_FALSE(FootballStatics().transferringPossession) << "and nobody hands the ball over twice";
    // Only the first event is fixed, as the play goes on after the hand-over and may raise others.
    EXPECT_EQ(heard.front(), "OnCatch");
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The last argument turns each case's name into the end of its test name, so names must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, CatcherTransitionTest,
                         testing::Values(CatcherCase{"AsReceiver", true, false, 1, 1.8f},
                                         CatcherCase{"CatchingWithAShortPause", false, true, 0.25f, 1.05f}),
                         [](const testing::TestParamInfo<CatcherCase>& info) { return info.param.name; });

TEST_F(CatchFieldTest, ASecondTransitionIsRefusedWhileOneRuns) {
    GameManager().saveGame.playAsReceiver = true;
    ASSERT_NO_FATAL_FAILURE(ReceiverCatches());
    ASSERT_TRUE(StepUntil([] { return FootballStatics().transferringPossession; }, 2));
    const Vector3 receiverAt = receiver->transform().position();
    // The refused calls are made after the swap and before the flag drops, the stretch in which a
    // repeat would do harm.
    ASSERT_TRUE(StepUntil([] { return QBMoveTargetStatics().IsReceiver(); }, 72));
    // A second call, as a carrier's next step might make, would swap the two back.
    ball->TransitionToCatcher(*receiverRb, hitBox->transform(), *qbRb);
    ball->TransitionToReceiver(*receiverRb, hitBox->transform(), *qbRb);
    ASSERT_TRUE(StepUntil([] { return !FootballStatics().transferringPossession; }, 72 * 4));
    // A second swap would exchange the two places again and leave the player away from where the
    // receiver had stood.
    EXPECT_LT(engine::math::Distance(qbRb->position(), receiverAt), 0.2f);
    EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(CatchFieldTest, ABallThatLeavesTheSceneMidTransitionLeavesTheGameRunning) {
    GameManager().saveGame.playAsReceiver = true;
    ASSERT_NO_FATAL_FAILURE(ReceiverCatches());
    // Ten steps end inside the frozen stretch, which the next line confirms before the scene is
    // replaced.
    Step(10);
    ASSERT_EQ(Time::timeScale, 0);
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 4, LeagueType::Bruiser})));
    // The time scale and the possession flag are global and outlive the scene. If the hand-over
    // left them as they were, the next field would load frozen with its ball still marked as
    // changing hands.
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(FootballStatics().transferringPossession) << "the next field's players play its ball";
}

TEST_F(CatchFieldTest, APassThatLandsBeforeThePlayerCatchesItEndsAtFullSpeed) {
    GameManager().saveGame.playCatch = true;
    // Two seconds of speed-up give the pass time to come down first.
    GameManager().saveGame.teleportTime = 2;
    SnapAfterLiningUp();
    // From a height of 1.8, rising at 5.5, a ball under gravity of 9.81 is down after about 1.4 s.
    // The throws at 9 in the tests below stay up for about 2 s.
    ThrowDeepTo({0, 5.5f, 12});
    ASSERT_TRUE(OffenseGlobals().catcher) << "a receiver plays the pass";
    PlayerAI* catcher = OffenseGlobals().catcher->gameObject().GetComponent<PlayerAI>();
    ASSERT_NE(catcher, nullptr);
    // Choosing the catcher does not start the swap yet.
    EXPECT_FALSE(FootballStatics().transferringPossession);

    // Half a second on, the player is slowed into the catcher's body.
    ASSERT_TRUE(StepUntil([] { return FootballStatics().transferringPossession; }, 72));
    const float start = Time::realtimeSinceStartup;
    std::vector<float> scales;
    ASSERT_TRUE(StepUntil(
        [&] {
            // Each pass of the condition records the time scale, so the list follows the slow-down
            // frame by frame.
            scales.push_back(Time::timeScale);
            return Time::realtimeSinceStartup - start >= Football::RECEIVER_TIME_TO_STOP;
        },
        72));
    ASSERT_GE(scales.size(), 10u);
    // The scale must fall on each frame, and the middle sample near 0.5 shows an even ramp from
    // full speed towards zero rather than a late drop.
    for (std::size_t i = 1; i < scales.size(); ++i) EXPECT_LT(scales[i], scales[i - 1]) << "a steady slow-down";
    EXPECT_NEAR(scales[scales.size() / 2], 0.5f, 0.1f);
    Step();
    // With the pass still in the air, game time crawls at a hundredth of its speed during the
    // blink instead of stopping as it does after a receiver's catch.
    EXPECT_FLOAT_EQ(Time::timeScale, 0.01f);
    EXPECT_TRUE(view->GetBool("Teleport"));

    ASSERT_TRUE(StepUntil([] { return QBMoveTargetStatics().IsReceiver(); }, 72));
    EXPECT_TRUE(ball->catchCapsule) << "a catch zone around the ball";
    EXPECT_TRUE(ball->catchCapsule->isTrigger());
    EXPECT_FALSE(view->GetBool("Teleport"));
    EXPECT_EQ(GameManager().state, PlayState::Thrown);

    // Time comes back; the pass comes down before the player reaches for it.
    float lowest = 1, highest = 0;
    ASSERT_TRUE(StepUntil(
        [&] {
            // Frames count only while the pass is in the air. The scale returns to 1 once the play
            // is over, and including that would satisfy `highest` even if the game had never sped
            // up in flight.
            if (GameManager().state == PlayState::Thrown) {
                lowest = std::min(lowest, Time::timeScale);
                highest = std::max(highest, Time::timeScale);
            }
            return GameManager().state != PlayState::Thrown;
        },
        72 * 3));
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 0.4f) << "the game sped up again while the ball was still in the air";
    // The exact list also rules out an OnCatch along the way.
    EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStop", "OnIncomplete"}));
    ASSERT_TRUE(StepUntil([] { return !FootballStatics().transferringPossession; }, 72 * 2));
    EXPECT_EQ(Time::timeScale, 1);
    Step(36);
    EXPECT_EQ(Time::timeScale, 1) << "nothing slows the game afterwards";
    // The incomplete pass has used up a down.
    EXPECT_EQ(YardSticks().down, 2);
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 4));
    EXPECT_FALSE(ball->catchCapsule) << "the restart takes the catch zone away";
    EXPECT_FALSE(QBMoveTargetStatics().IsReceiver());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CatchFieldTest, ThePlayersOwnCatchTakesTheTimeScaleOverFromTheSwap) {
    GameManager().saveGame.playCatch = true;
    // A long speed-up: he reaches the ball while the game is still slow.
    GameManager().saveGame.teleportTime = 2;
    SnapAfterLiningUp();
    ThrowDeepTo({0, 9, 12});
    ASSERT_TRUE(StepUntil([] { return QBMoveTargetStatics().IsReceiver(); }, 72 * 2));
    ASSERT_TRUE(ball->catchCapsule);

    // His right hand reaches into the catch zone beside the ball.
    engine::xr::ControllerState& hand = xr().input(engine::xr::Side::Right);
    hand.tracked = true;
    // Controller positions are given in the space that holds the head, so the ball's world
    // position has to be converted into that space first.
    const engine::Transform* space = hitBox->head->parent();
    ASSERT_NE(space, nullptr);
    // The condition also moves the hand. It is aimed afresh on every pass, because the ball and
    // the player keep moving and a position set once would soon be out of reach. The offset of 0.3
    // keeps the hand beside the ball, so the touch comes from the catch zone.
    auto reach = [&] {
        hand.position = space->InverseTransformPoint(ball->transform().position() + Vector3{0.3f, 0, 0});
        return RightHand()->closestTouched.get() == &ball->gameObject();
    };
    ASSERT_TRUE(StepUntil(reach, 72));
    ASSERT_EQ(GameManager().state, PlayState::Thrown);
    // These two checks confirm that the catch will fall inside the speed-up, which is the
    // situation under test.
    EXPECT_GT(Time::timeScale, 0);
    EXPECT_LT(Time::timeScale, 1) << "caught while the game speeds up again";

    // The trigger is pulled only once the ball is the closest thing touched, so a single step is
    // enough for the catch.
    hand.indexTrigger = 0.9f;
    Step();
    EXPECT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_EQ(RightHand()->heldObject.get(), &ball->gameObject());
    EXPECT_EQ(Time::timeScale, 1) << "the catch puts the game back at full speed";
    EXPECT_FALSE(ball->catchCapsule);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnCatch"}));
    EXPECT_EQ(GameManager().CompletionStreak, 1);
    // The possession flag stays up after the catch while the ball travels to the hand, and the
    // wait below times that stretch.
    EXPECT_TRUE(FootballStatics().transferringPossession);

    const float caughtAt = Time::realtimeSinceStartup;
    ASSERT_TRUE(StepUntil([] { return !FootballStatics().transferringPossession; }, 72));
    EXPECT_NEAR(Time::realtimeSinceStartup - caughtAt, Football::CATCH_TO_HAND_TIME, 2.5f * Time::unscaledDeltaTime);
    EXPECT_TRUE(ball->transform().IsChildOf(RightHand()->transform())) << "he runs with the ball";
    // Until the defense brings him down, or for two seconds.
    for (int frame = 0; frame < 72 * 2 && GameManager().state == PlayState::Caught; ++frame) {
        Step();
        // ASSERT stops at the first bad frame, whose number tells how long after the catch the old
        // speed-up interfered.
        ASSERT_EQ(Time::timeScale, 1) << "the swap's speed-up no longer touches the time scale, frame " << frame;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CatchFieldTest, WithBothCatchSettingsOffNoTransitionEverStarts) {
    // A new game starts with both settings off. The test relies on that rather than setting them,
    // so it is checked first.
    ASSERT_FALSE(GameManager().saveGame.playCatch);
    ASSERT_FALSE(GameManager().saveGame.playAsReceiver);
    // The flags are only ever set, never cleared, so a transition lasting one watched frame still
    // shows at the end.
    bool transferred = false, slowed = false, receiverMode = false;
    auto watch = [&] {
        transferred |= FootballStatics().transferringPossession;
        slowed |= Time::timeScale != 1;
        receiverMode |= QBMoveTargetStatics().IsReceiver();
    };

    // A long pass: nobody swaps the player into its receiver.
    SnapAfterLiningUp();
    ThrowDeepTo({0, 9, 12});
    ASSERT_TRUE(OffenseGlobals().catcher);
    StepUntil(
        [&] {
            // Watching inside the condition samples the state during the whole flight, not just at
            // its end.
            watch();
            return GameManager().state != PlayState::Thrown;
        },
        72 * 4);
    ASSERT_NE(GameManager().state, PlayState::Thrown);
    // The second half needs a fresh play, so the test waits for the field to restart before it
    // arranges another catch.
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::Start; }, 72 * 6));

    // A receiver's catch: he keeps the ball.
    ASSERT_NO_FATAL_FAILURE(ReceiverCatches());
    for (int frame = 0; frame < 72 * 2; ++frame) {
        Step();
        watch();
        // The parent is checked for existence first, because the next line follows the pointer.
        ASSERT_TRUE(ball->transform().parent()) << frame;
        ASSERT_TRUE(ball->transform().parent()->gameObject().CompareTag("Player")) << frame;
    }
    EXPECT_FALSE(transferred);
    EXPECT_FALSE(slowed);
    EXPECT_FALSE(receiverMode);
    EXPECT_FALSE(ball->catchCapsule);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(CatchFieldTest, WithFacingTheRigTurnsToTheBallForTheCatchAndBackAfterIt) {
    GameManager().saveGame.playCatch = true;
    GameManager().saveGame.catchScheme = CatchScheme::Facing;
    SnapAfterLiningUp();
    ThrowDeepTo({0, 9, 12});
    ASSERT_TRUE(StepUntil([] { return QBMoveTargetStatics().IsReceiver(); }, 72 * 2));
    // The pass comes at the receiver from behind his shoulder: the view turns round to it.
    const float look = QBStatics().lookAngle;
    // The turn may go either way, so only its size is compared.
    EXPECT_GT(std::abs(look), Football::LOOK_ANGLE_CATCH_RESET_THRESHOLD);
    // The rig is looked up by name here, while SetUp finds the hit box by tag.
    const engine::GameObject* rig = engine::Find("QB");
    ASSERT_NE(rig, nullptr);
    // The look angle is set first and the rig takes it up in the next step. The same holds for the
    // turn back after the catch.
    Step();
    // DeltaAngle compares around the circle, so a rig reporting 270 matches a look angle of -90.
    EXPECT_NEAR(std::abs(engine::math::DeltaAngle(rig->transform().eulerAngles().y, look)), 0, 0.1f);
    const Vector3 toBall = ball->transform().position() - hitBox->head->position();
    // Heights are removed so that only the compass direction counts. A dot product above 0.7 puts
    // the ball within about 45 degrees of straight ahead.
    EXPECT_GT(glm::dot(engine::math::Normalized(Vector3(toBall.x, 0, toBall.z)), rig->transform().forward()), 0.7f)
        << "he faces the ball";

    engine::xr::ControllerState& hand = xr().input(engine::xr::Side::Right);
    hand.tracked = true;
    const engine::Transform* space = hitBox->head->parent();
    ASSERT_TRUE(StepUntil(
        [&] {
            // The hand follows the ball itself here, and the conversion is repeated each time
            // because the tracking space moves and turns with the player.
            hand.position = space->InverseTransformPoint(ball->transform().position());
            return RightHand()->closestTouched.get() == &ball->gameObject();
        },
        72 * 2));
    hand.indexTrigger = 0.9f;
    Step();
    ASSERT_EQ(GameManager().state, PlayState::Caught);
    // The view stays turned for the catch and comes back afterwards, which may take several
    // frames, so the angle is waited for rather than checked at once.
    ASSERT_TRUE(StepUntil([] { return QBStatics().lookAngle == 0; }, 72 * 2));
    Step();
    EXPECT_NEAR(std::abs(engine::math::DeltaAngle(rig->transform().eulerAngles().y, 0)), 0, 0.1f)
        << "turned back up the field";
    EXPECT_TRUE(ball->transform().IsChildOf(RightHand()->transform())) << "with the ball in his hand";
    ASSERT_TRUE(StepUntil([] { return !FootballStatics().transferringPossession; }, 72 * 3));
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
