/*
 * Moves a bare head transform about the field and checks what the hit box following it makes of
 * the position: inside the pocket or not, across the line, out of bounds, and which way the body
 * turns. HeadAt sets the position and runs one frame, so an expectation after it reads the result
 * of a single step. The pocket comes back through a hook, the rest through shared game and
 * quarterback state. Tests set the play state before the move that decides, since the same
 * position means different things in different states.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"
#include "tests/support/scene_fixture.h"

namespace {

// Written by the hook installed in SetUp, which has no access to the fixture, and reset there for
// every test.
bool g_inPocket = false;

// A head the test moves by hand, and the hit box that follows it.
class HitBoxTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_inPocket = false;
        HitBoxLinkage().setInPocket = [](bool inPocket) { g_inPocket = inPocket; };
        // Puts the line at z = 30. Yards below are counted from it, so a run ending at z = 27 is
        // worth -3.
        FieldPosition().ResetPosition(30);
        RegisterScene("FieldHitBox", [this] {
            engine::GameObject& headObject = *engine::GameObject::Create("Head");
            head = &headObject.transform();
            engine::GameObject& box = *engine::GameObject::Create("HitBox");
            box.tag = "QB";
            hitBox = &box.AddComponent<HitBox>();
            hitBox->head = head;
        });
        ASSERT_NO_FATAL_FAILURE(LoadScene("FieldHitBox"));
    }

    void HeadAt(float x, float z) {
        head->SetPosition({x, 1.8f, z});
        Step();
    }

    engine::Ref<engine::Transform> head;
    engine::Ref<HitBox> hitBox;
};

}  // namespace

TEST_F(HitBoxTest, ThePocketIsBehindTheBallAndNearIt) {
    struct Case {
        float x, z;
        bool inPocket;
    };
    // The pairs close in on the limits: at z = 25 the side limit lies between 2.9 and 3.1, and
    // 29.9 is behind the line while 30.5 is beyond it.
    for (const Case c : {Case{0, 27, true}, Case{2.9f, 25, true}, Case{3.1f, 25, false}, Case{0, 30.5f, false},
                         Case{-2, 29.9f, true}}) {
        HeadAt(c.x, c.z);
        EXPECT_EQ(g_inPocket, c.inPocket) << c.x << ", " << c.z;
        EXPECT_FLOAT_EQ(hitBox->transform().position().z, c.z) << "follows the head";
    }
    GameManager().exhibitionMode = true;
    GameManager().fieldGoalTry = true;
    // Seven yards behind the line, which would do for an ordinary play, is too near for a field
    // goal; 21 is nine yards back and counts.
    HeadAt(0, 23);
    EXPECT_FALSE(g_inPocket) << "a field-goal try snaps from eight yards back";
    HeadAt(0, 21);
    EXPECT_TRUE(g_inPocket);
}

TEST_F(HitBoxTest, CrossingTheLineWithTheBallTurnsThePlayIntoACarry) {
    HeadAt(0, 27);
    GameManager().state = PlayState::Snapped;
    // A tenth of a yard short of the line nothing changes, so the next move shows that the
    // crossing itself makes the carry.
    HeadAt(0, 29.9f);
    EXPECT_EQ(GameManager().state, PlayState::Snapped);
    HeadAt(0, 30.1f);
    EXPECT_EQ(GameManager().state, PlayState::Caught);
}

TEST_F(HitBoxTest, TheSidelineEndsALiveRunButNotAPassInTheAir) {
    HeadAt(20, 27);
    GameManager().state = PlayState::Thrown;
    GameManager().clockStopped = false;
    HeadAt(27, 27);
    EXPECT_EQ(GameManager().state, PlayState::Thrown) << "stepping out while the ball flies ends nothing";
    EXPECT_FALSE(GameManager().clockStopped);

    QBStatics().tackled = false;
    // Steps back inside while the pass is still in the air, so that the run starts in bounds and
    // goes out just once.
    HeadAt(20, 27);
    GameManager().state = PlayState::Snapped;
    HeadAt(26.7f, 27);
    EXPECT_TRUE(GameManager().clockStopped);
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_NE(GameManager().state, PlayState::Snapped) << "the run was spotted";
    EXPECT_NEAR(GameManager().seriesStats.rushYards, -3, 1e-4f) << "without a ball the hit box stands for it";
}

TEST_F(HitBoxTest, ACatchRunOutAtTheSidelineCountsAsACompletionInTheSeriesEvenWhenNothingIsSaved) {
    GameManager().exhibitionMode = true;
    // In receiver mode the same run counts as a catch: its -3 yards go to passing, not rushing.
    QBMoveTargetStatics().SetIsReceiver(true);
    HeadAt(20, 27);
    GameManager().state = PlayState::Snapped;
    HeadAt(26.7f, 27);
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_EQ(GameManager().seriesStats.passAttempts, 1);
    EXPECT_EQ(GameManager().seriesStats.passesCompleted, 1);
    EXPECT_NEAR(GameManager().seriesStats.passingYards, -3, 1e-4f);
    EXPECT_EQ(GameManager().seriesStats.rushYards, 0) << "a caught ball's run is no carry";
    EXPECT_EQ(GameManager().saveGame.passAttempts, 0) << "an exhibition saves nothing";
}

TEST_F(HitBoxTest, LeavingThroughTheBackCornerEndsTheRunOnce) {
    HeadAt(0, 27);
    GameManager().state = PlayState::Snapped;
    GameManager().opponentScore = 0;
    // One step takes the head over the sideline and the back line together. Both could end the
    // play, so the score shows whether the run was ended twice. The loss is -11 - 30 = -41 yards.
    HeadAt(27, -11);
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_EQ(GameManager().state, PlayState::End);
    EXPECT_EQ(GameManager().opponentScore, 2) << "one safety, not one per line crossed";
    EXPECT_NEAR(GameManager().seriesStats.rushYards, -41, 1e-4f);
}

TEST_F(HitBoxTest, BehindTheEndLinesThePlayerIsDownButOnlyALiveRunIsSpotted) {
    GameManager().state = PlayState::Thrown;
    GameManager().clockStopped = false;
    HeadAt(0, -10.5f);
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_EQ(GameManager().state, PlayState::Thrown);
    EXPECT_FALSE(GameManager().clockStopped);

    // Cleared so that the second tackle is seen to come from the far end line and not to be left
    // over from the first.
    QBStatics().tackled = false;
    GameManager().state = PlayState::Caught;
    HeadAt(0, 110.5f);
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_EQ(GameManager().state, PlayState::Caught) << "beyond the far end line nothing is spotted";
}

TEST_F(HitBoxTest, TheBodyTurnsAlongTheMovementOnlyWhenItIsWithin85DegreesOfTheGaze) {
    struct Case {
        engine::Vector3 velocity;
        engine::Vector3 facing;
    };
    const engine::Vector3 diagonal = engine::math::Normalized(engine::Vector3{1, 0, 1});
    // The first velocity is 45 degrees off the gaze and is followed. The second is about 86
    // degrees off, just past the limit, so the body faces the gaze instead, as it also does when
    // there is no movement to follow.
    for (const Case c : {Case{{3, 0, 3}, diagonal}, Case{{3, 0, 0.2f}, {0, 0, 1}}, Case{{0, 0, 0}, {0, 0, 1}}}) {
        SCOPED_TRACE(testing::Message() << c.velocity.x << ", " << c.velocity.z);
        ASSERT_NO_FATAL_FAILURE(LoadScene("FieldHitBox"));
        engine::GameObject& mover = *engine::GameObject::Create("QB_MoveTarget");
        auto& body = mover.AddComponent<engine::Rigidbody>();
        // Without gravity or contacts nothing pulls the body off the velocity under test while the
        // frames run.
        body.SetUseGravity(false);
        body.SetDetectCollisions(false);
        body.SetVelocity(c.velocity);
        hitBox->qbRB = &body;
        // The head looks straight down the field; the body starts turned across it.
        head->SetRotation(engine::math::Euler(0, 0, 0));
        hitBox->transform().SetRotation(engine::math::Euler(0, -90, 0));
        // The turn is spread over frames, so the body gets 72 of them to come round from its start
        // across the field.
        for (int frame = 0; frame < 72; ++frame) HeadAt(0, 27);
        const engine::Vector3 forward = hitBox->transform().forward();
        EXPECT_NEAR(forward.x, c.facing.x, 1e-2f);
        EXPECT_NEAR(forward.z, c.facing.z, 1e-2f);
    }
}
