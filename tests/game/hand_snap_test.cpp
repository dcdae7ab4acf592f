// The snap: the trigger on the ball before the play starts, allowed only once the pre-snap settle
// time has passed, with the player in the pocket and his team standing still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/interaction/interaction_links.h"
#include "tests/game/hand_fixture.h"

using engine::Vector3;
using engine::xr::Side;

namespace {

std::vector<std::string> snapCalls;

// Marks the first `count` offensive players as moving, as each of them does every physics step.
void SetTeammatesMoving(int count) {
    auto& moving = PlayerAIStatics().inMotion;
    for (std::size_t i = 0; i < moving.size(); ++i) moving[i] = static_cast<int>(i) < count;
}

}  // namespace

class HandSnapTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        snapCalls.clear();
        InteractionLinkage().saySnap = [](engine::GameObject& mouth) { snapCalls.push_back(mouth.name); };
        HandStatics().InPocket = true;
    }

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
    StepSeconds(0.3f);
    ASSERT_TRUE(HandStatics().finishedStartup);
    ASSERT_TRUE(GameManager().clockStopped);
    PullTrigger(Side::Right, 0.9f);

    EXPECT_TRUE(Snapped());
    EXPECT_FALSE(GameManager().clockStopped) << "the game clock runs";
    EXPECT_EQ(rightHand->heldObject.get(), &ball->gameObject());
    EXPECT_EQ(ball->actor.get(), &rightHand->transform());
    EXPECT_EQ(ball->transform().parent(), &rightHand->transform());
    EXPECT_FALSE(ball->rb->detectCollisions());
    EXPECT_EQ(snapCalls, std::vector<std::string>{"QBMouth"});
    EXPECT_TRUE(xr().vibration(Side::Right).active()) << "the snap is felt";
    Step();
    EXPECT_FALSE(HandStatics().finishedStartup) << "the settle time starts again at the next Start";
}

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
        ASSERT_NO_FATAL_FAILURE(LoadField());
        HandStatics().InPocket = c.inPocket;
        SetTeammatesMoving(c.moving);
        StepSeconds(c.waitSeconds);
        PullTrigger(Side::Right, 0.9f);
        EXPECT_EQ(Snapped(), c.snaps);
        EXPECT_EQ(rightHand->heldObject.get() == &ball->gameObject(), c.snaps);
        EXPECT_EQ(ball->rb->detectCollisions(), !c.snaps);
        PullTrigger(Side::Right, 0.0f);
        GameManager().state = PlayState::Start;
        GameManager().clockStopped = true;
    }
}

TEST_F(HandSnapTest, ASettleTimeStartsAgainEachTimeThePlayReturnsToStart) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    StepSeconds(0.5f);
    GameManager().state = PlayState::End;
    Step();
    EXPECT_FALSE(HandStatics().finishedStartup);
    GameManager().state = PlayState::Start;
    StepSeconds(0.2f);
    PullTrigger(Side::Right, 0.9f);
    EXPECT_FALSE(Snapped()) << "0.2 s into the new Start";
    PullTrigger(Side::Right, 0.0f);
    StepSeconds(0.1f);
    PullTrigger(Side::Right, 0.9f);
    EXPECT_TRUE(Snapped());
}

TEST_F(HandSnapTest, ATriggerOnAFieldWithoutABallTakesNothing) {
    ASSERT_NO_FATAL_FAILURE(LoadField(false));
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
    Step();
    PullTrigger(Side::Right, 0.9f);
    ASSERT_EQ(rightHand->heldObject.get(), &ball->gameObject());
    Step(10);
    PullTrigger(Side::Right, 0.0f);
    Step(2);
    EXPECT_EQ(ball->actor.get(), &rightHand->transform()) << "a caught ball is not let go";
    EXPECT_FALSE(ball->dropped);
}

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
        ball->transform().SetParent(c.carried ? &carrier->transform() : nullptr, true);
        Step();
        EXPECT_EQ(rightHand->sc->enabled(), c.enabled)
            << PlayStateName(c.state) << (c.carried ? ", carried by a player" : "");
    }
}
