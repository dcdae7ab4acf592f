// The snap: the trigger on the ball before the play starts, allowed only once the pre-snap settle
// time has passed, with the player in the pocket and his team standing still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/interaction/interaction_links.h"
#include "game/scenes/scene_loader.h"
#include "tests/game/hand_fixture.h"

using engine::Vector3;
using engine::xr::Side;

namespace {

// Object names received by the saySnap hook. It lives outside the fixture because the hook's
// lambda captures nothing, so it outlasts a test and SetUp() has to empty it.
std::vector<std::string> snapCalls;

// Marks the first `count` offensive players as moving, as each of them does every physics step.
void SetTeammatesMoving(int count) {
    auto& moving = PlayerAIStatics().inMotion;
    // Every entry is assigned, not only the first `count`, so a count of 0 also clears flags left
    // by an earlier case.
    for (std::size_t i = 0; i < moving.size(); ++i) moving[i] = static_cast<int>(i) < count;
}

}  // namespace

// Fixture for the snap. SetUp() meets the pocket condition and records the snap call; each test
// then loads the field, lets time pass and pulls the trigger, so a test that wants a refusal has
// to break one condition itself.
class HandSnapTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        snapCalls.clear();
        InteractionLinkage().saySnap = [](engine::GameObject& mouth) { snapCalls.push_back(mouth.name); };
        HandStatics().InPocket = true;
    }

    // The callback builds the scene's objects during the load. With `withBall` false, `ball` stays
    // null and must not be dereferenced. Callers wrap this in ASSERT_NO_FATAL_FAILURE because a
    // fatal assertion in a helper returns only from the helper, and the test would run on without
    // a scene.
    void LoadField(bool withBall = true) {
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD, [this, withBall] {
            if (withBall) ball = &AddBall({0, 1, 0.3f});
            rightHand->mouth = engine::Ref<engine::GameObject>(engine::GameObject::Create("QBMouth"));
        }));
    }

    bool Snapped() const { return GameManager().state == PlayState::Snapped; }
    Pickupable* ball = nullptr;
};

TEST_F(HandSnapTest, TheTriggerSnapsTheBallIntoTheHand) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    // 0.3 s is just over the 0.25 s settle time, so the pull below is the first thing that can
    // start the play.
    StepSeconds(0.3f);
    ASSERT_TRUE(HandStatics().finishedStartup);
    ASSERT_TRUE(GameManager().clockStopped);
    PullTrigger(Side::Right, 0.9f);

    EXPECT_TRUE(Snapped());
    EXPECT_FALSE(GameManager().clockStopped) << "the game clock runs";
    // The hold is recorded in several places that have to agree: the hand's held object, the
    // ball's actor and the ball's parent. The ball's collisions are off while it is held.
    EXPECT_EQ(rightHand->heldObject.get(), &ball->gameObject());
    EXPECT_EQ(ball->actor.get(), &rightHand->transform());
    EXPECT_EQ(ball->transform().parent(), &rightHand->transform());
    EXPECT_FALSE(ball->rb->detectCollisions());
    EXPECT_EQ(snapCalls, std::vector<std::string>{"QBMouth"});
    EXPECT_TRUE(xr().vibration(Side::Right).active()) << "the snap is felt";
    Step();
    EXPECT_FALSE(HandStatics().finishedStartup) << "the settle time starts again at the next Start";
}

// Each refused row breaks a single condition and keeps the others met. The pocket and teammate
// rows wait 0.5 s, twice the settle time, so a refusal there cannot come from the clock. One
// moving teammate is tolerated; two are not.
TEST_F(HandSnapTest, TheSnapIsRefusedUntilEverythingIsSet) {
    struct Case {
        const char* name;
        float waitSeconds;
        bool inPocket;
        int moving;
        bool snaps;
    };
    const std::vector<Case> cases = {
        {"within the first 0.25 s", 0.2f, true, 0, false},   {"outside the pocket", 0.5f, false, 0, false},
        {"with two teammates moving", 0.5f, true, 2, false}, {"with one teammate moving", 0.5f, true, 1, true},
        {"with everyone set", 0.3f, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The field is loaded afresh for each row, which also points `ball` at the new scene's
        // ball.
        ASSERT_NO_FATAL_FAILURE(LoadField());
        HandStatics().InPocket = c.inPocket;
        SetTeammatesMoving(c.moving);
        StepSeconds(c.waitSeconds);
        PullTrigger(Side::Right, 0.9f);
        EXPECT_EQ(Snapped(), c.snaps);
        // Comparing with `c.snaps` checks both directions: a refused pull must leave the hand
        // without the ball and the ball's collisions on.
        EXPECT_EQ(rightHand->heldObject.get() == &ball->gameObject(), c.snaps);
        EXPECT_EQ(ball->rb->detectCollisions(), !c.snaps);
        // Opens the trigger so that the next row's pull is a new press, then undoes what a
        // successful snap changed: the play state and the stopped clock.
        PullTrigger(Side::Right, 0.0f);
        GameManager().state = PlayState::Start;
        GameManager().clockStopped = true;
    }
}

TEST_F(HandSnapTest, ASettleTimeStartsAgainEachTimeThePlayReturnsToStart) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    StepSeconds(0.5f);
    // A single frame outside Start is enough to clear the settled flag. Without that, the 0.5 s
    // already waited would let the pull after 0.2 s succeed.
    GameManager().state = PlayState::End;
    Step();
    EXPECT_FALSE(HandStatics().finishedStartup);
    GameManager().state = PlayState::Start;
    StepSeconds(0.2f);
    PullTrigger(Side::Right, 0.9f);
    EXPECT_FALSE(Snapped()) << "0.2 s into the new Start";
    PullTrigger(Side::Right, 0.0f);
    // The refused pull does not restart the wait: 0.2 s + 0.1 s = 0.3 s since the return to Start,
    // past the 0.25 s needed.
    StepSeconds(0.1f);
    PullTrigger(Side::Right, 0.9f);
    EXPECT_TRUE(Snapped());
}

TEST_F(HandSnapTest, ATriggerOnAFieldWithoutABallTakesNothing) {
    ASSERT_NO_FATAL_FAILURE(LoadField(false));
    // The settle time is over and the player is in the pocket, so the missing ball is all that can
    // hold the snap back.
    StepSeconds(0.5f);
    PullTrigger(Side::Right, 0.9f);
    PullTrigger(Side::Right, 0.0f);
    EXPECT_EQ(GameManager().state, PlayState::Start);
    EXPECT_FALSE(rightHand->heldObject);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(HandSnapTest, ACarriedBallIsTakenBackWithoutAThrowAndKeptWhenTheTriggerOpens) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    // The player runs with the caught ball; his hand opened and now closes on it again.
    GameManager().state = PlayState::Caught;
    // Gives the hand a frame in the Caught state before the trigger closes.
    Step();
    PullTrigger(Side::Right, 0.9f);
    ASSERT_EQ(rightHand->heldObject.get(), &ball->gameObject());
    Step(10);
    PullTrigger(Side::Right, 0.0f);
    Step(2);
    EXPECT_EQ(ball->actor.get(), &rightHand->transform()) << "a caught ball is not let go";
    EXPECT_FALSE(ball->dropped);
}

// Caught appears twice in the table with only the ball's parent changed: the sphere is on while
// the ball hangs on nobody and off once it is under the carrier.
TEST_F(HandSnapTest, TheTouchSphereWorksOnlyWhileTheBallIsLoose) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    auto* carrier = engine::GameObject::Create("Receiver");
    carrier->tag = "Player";
    struct Case {
        PlayState state;
        bool carried;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {PlayState::Start, false, false}, {PlayState::Snapped, false, true}, {PlayState::Thrown, false, false},
        {PlayState::Caught, false, true}, {PlayState::Caught, true, false},  {PlayState::End, false, false},
    };
    for (const Case& c : cases) {
        GameManager().state = c.state;
        // A null parent detaches the ball again, so the End row does not inherit the carrier from
        // the row before it.
        ball->transform().SetParent(c.carried ? &carrier->transform() : nullptr, true);
        Step();
        EXPECT_EQ(rightHand->sc->enabled(), c.enabled)
            << PlayStateName(c.state) << (c.carried ? ", carried by a player" : "");
    }
}

TEST_F(HandSnapTest, ATriggerBeforeTheSceneHasFadedInTakesNothing) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    // The wait below is twice the settle time, which leaves the unfinished fade as the only reason
    // for a refusal.
    SceneLoaderStatics().doneFading = false;
    StepSeconds(0.5f);
    PullTrigger(Side::Right, 0.9f);
    EXPECT_EQ(GameManager().state, PlayState::Start);
    EXPECT_FALSE(rightHand->heldObject);
}

// Fixture for bonus time. The field's own ball stays in the scene, so the tests can tell a newly
// made ball from one picked up.
class BonusBallTest : public HandSnapTest {
protected:
    void SetUp() override {
        HandSnapTest::SetUp();
        engine::RegisterPrefab("BonusFootball", [] {
            auto* ball = engine::GameObject::Create("BonusFootball(Clone)");
            ball->AddComponent<engine::Rigidbody>().SetUseGravity(false);
            ball->AddComponent<engine::SphereCollider>().SetRadius(0.1f);
            ball->AddComponent<Pickupable>();
            return ball;
        });
        ASSERT_NO_FATAL_FAILURE(LoadField());
        // Must match the name registered above, since the hand makes its ball from this template.
        rightHand->bonusFootball = "BonusFootball";
        GameManager().state = PlayState::BonusTime;
        GameManager().clockStopped = false;
        // Moves the hand about 2 units from the field's ball at (0, 1, 0.3), and to a spot where a
        // ball made at the hand can be told from one made at the origin. The step lets the hand
        // take up the new pose.
        rightController().position = {1, 1.5f, 2};
        Step();
    }
};

TEST_F(BonusBallTest, EachPullWhileTheBonusClockRunsTakesANewBall) {
    // The first pull should move the tutorial from 9 to 10, and the second must leave it at 10.
    Tutorial().SetStage(9);
    PullTrigger(Side::Right, 0.9f);
    engine::GameObject* first = rightHand->heldObject.get();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, &ball->gameObject());
    auto* bonus = first->GetComponent<Pickupable>();
    EXPECT_TRUE(bonus->initialized) << "ready before its first frame";
    EXPECT_EQ(bonus->actor.get(), &rightHand->transform());
    EXPECT_NEAR(glm::length(bonus->origin - Vector3{1, 1.5f, 2}), 0, 1e-5f) << "made in the hand";
    EXPECT_EQ(Tutorial().stage(), 10) << "the bonus-ball stage of the tutorial is done";

    Step(8);
    PullTrigger(Side::Right, 0.0f);
    PullTrigger(Side::Right, 0.9f);
    ASSERT_TRUE(rightHand->heldObject);
    // `first` serves only as an address to compare here; it is not dereferenced after the release.
    EXPECT_NE(rightHand->heldObject.get(), first);
    EXPECT_EQ(Tutorial().stage(), 10) << "advanced once";
}

// The two halves each remove one requirement: first the running clock with the template set, then
// the template with the clock running.
TEST_F(BonusBallTest, NoBallComesWhileTheClockIsStoppedOrWithoutATemplate) {
    GameManager().clockStopped = true;
    PullTrigger(Side::Right, 0.9f);
    EXPECT_FALSE(rightHand->heldObject);
    PullTrigger(Side::Right, 0.0f);

    GameManager().clockStopped = false;
    rightHand->bonusFootball.clear();
    PullTrigger(Side::Right, 0.9f);
    EXPECT_FALSE(rightHand->heldObject);
    EXPECT_TRUE(Errors().empty());
}

// Built on HandSceneTest directly, so none of the snap setup applies. The hand is put on a sign it
// could grab, which gives the last check its meaning: the pull goes to the title and not to the
// sign.
TEST_F(HandSceneTest, OnTheTitleTheTriggerStartsTheGameOnceItHasLoaded) {
    // The title's background load, held at half way.
    auto load = std::make_shared<engine::AsyncOperation>();
    load->progress = 0.45f;
    load->allowSceneActivation = false;
    Pickupable* sign = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadHandScene("Title", [&] { sign = &AddProp("Sign", {0, 1, 0.5f}); }));
    SceneLoaderTitleStatics().loader = load;
    rightController().position = {0, 1, 0.5f};
    Step(3);
    ASSERT_EQ(rightHand->closestTouched.get(), &sign->gameObject());

    PullTrigger(Side::Right, 0.9f);
    // Opening the trigger makes the pull at 0.9 a new press; the one made while loading is not
    // remembered.
    PullTrigger(Side::Right, 0.0f);
    EXPECT_FALSE(SceneLoaderTitleStatics().activating) << "still loading";
    load->progress = 0.9f;
    PullTrigger(Side::Right, 0.9f);
    EXPECT_TRUE(SceneLoaderTitleStatics().activating);
    EXPECT_FALSE(sign->activated()) << "nothing is grabbed on the title";
}
