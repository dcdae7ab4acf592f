/*
 * Runs the quarterback's movement in a small simulated scene. The stick value reaches the game
 * through an input hook and moves a physical body, QB_MoveTarget, and the separate QB rig that
 * carries the camera follows that body. Tests set the game state directly, step the engine, and
 * then read positions and speeds. Objects exist only after LoadScene has run Build, so whatever
 * the scene should start with is set before that call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/play/qb.h"
#include "tests/support/scene_fixture.h"

namespace {

// Lives at namespace scope so the input hook can read it without capturing a fixture. A test
// changes it between steps, and SetUp zeroes it so that no push carries over.
engine::Vector3 g_stick{0, 0, 0};

// A ground, the player's rig and his body, as a field scene holds them.
class QBRigTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        g_stick = {0, 0, 0};
        QBLinkage().inputDirection = [] { return g_stick; };
        // Only registers the builder; the references that Build fills in stay unset until a test
        // loads the scene.
        RegisterScene("FieldTest", [this] { Build(); });
    }

    void Build() {
        engine::GameObject& ground = *engine::GameObject::Create("Ground");
        // The box is 1 high and centred at -0.5, which puts its top surface at y = 0.
        ground.transform().SetPosition({0, -0.5f, 50});
        ground.AddComponent<engine::BoxCollider>().SetSize({200, 1, 300});

        engine::GameObject& rig = *engine::GameObject::Create("QB");
        qb = &rig.AddComponent<QB>();
        engine::GameObject& cameraRig = *engine::GameObject::Create("CameraRig", &rig.transform());
        qb->cameraRig = &cameraRig.transform();

        engine::GameObject& body = *engine::GameObject::Create("QB_MoveTarget");
        auto& rb = body.AddComponent<engine::Rigidbody>();
        // Without this, contacts could tip the capsule over.
        rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        auto& capsule = body.AddComponent<engine::CapsuleCollider>();
        capsule.SetHeight(2);
        capsule.SetRadius(0.4f);
        // At height 2, a centre 1 above the origin puts the capsule's foot at the body's own
        // position, level with the ground's top.
        capsule.SetCenter({0, 1, 0});
        // The body glides: its speed is the mover's business, not the turf's.
        capsule.SetMaterial({0, 0, 0, engine::PhysicMaterialCombine::Minimum, engine::PhysicMaterialCombine::Minimum});
        auto& stats = body.AddComponent<PlayerStats>();
        stats.offense = true;
        stats.speed = 2;
        mover = &body.AddComponent<QB_MoveTarget>();
        mover->stats = &stats;
        // The links run both ways: the body knows its rig, and the rig gets the body's transform
        // to follow.
        mover->qbScript = qb;
        qb->moveTarget = &body.transform();
    }

    // Runs one step in the new state before the test goes on to push the stick.
    void Snap() {
        GameManager().state = PlayState::Snapped;
        Step();
    }

    float Speed() const { return engine::math::Magnitude(mover->rb->velocity()); }

    engine::Ref<QB> qb;
    engine::Ref<QB_MoveTarget> mover;
    engine::Ref<engine::GameObject> catchArea;
};

}  // namespace

TEST_F(QBRigTest, WaitsBehindTheBallBeforeTheSnapAndTenYardsBackForAFieldGoal) {
    FieldPosition().ResetPosition(40);
    ASSERT_NO_FATAL_FAILURE(LoadScene("FieldTest"));
    Step(3);
    // With the ball at 40, the wait is 3 behind it, at 37. A field goal try moves that to 40 - 10
    // = 30 without reloading the scene.
    EXPECT_NEAR(qb->transform().position().z, 37, 1e-4f);
    EXPECT_NEAR(mover->transform().position().z, 37, 1e-3f);
    GameManager().exhibitionMode = true;
    GameManager().fieldGoalTry = true;
    Step(3);
    EXPECT_NEAR(qb->transform().position().z, 30, 1e-4f);
    EXPECT_NEAR(mover->transform().position().z, 30, 1e-3f);
}

TEST_F(QBRigTest, RunsAtItsSpeedAndTheReceiverBonusFades) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("FieldTest"));
    Snap();
    g_stick = {0, 0, 1};
    Step(72 * 3);
    EXPECT_NEAR(Speed(), 6.9f, 0.01f) << "speed 2 runs at 6.9 yards a second";
    EXPECT_NEAR(qb->transform().position().z, mover->transform().position().z, 0.2f) << "the rig follows the body";

    QBMoveTargetStatics().SetIsReceiver(true);
    GameManager().state = PlayState::Thrown;
    Step(72 * 2);
    // A receiver under a thrown ball gets 3 on top of 6.9.
    EXPECT_NEAR(mover->stats->maxSpeed(), 9.9f, 1e-4f);
    EXPECT_NEAR(Speed(), 9.9f, 0.05f);

    GameManager().state = PlayState::Caught;
    // Waits on the fade's own timer, so the check falls at two seconds. Half of the bonus is gone
    // by then: 6.9 + 1.5 = 8.4. The fade loses 0.75 a second, so the tolerance of 0.02 allows for
    // a slight overshoot.
    EXPECT_TRUE(StepUntil([] { return QBMoveTargetStatics().timeAtIncreasedSpeed >= 2; }, 72 * 3));
    EXPECT_NEAR(mover->stats->maxSpeed(), 8.4f, 0.02f) << "two seconds after the catch";
    Step(72 * 3);
    EXPECT_NEAR(mover->stats->maxSpeed(), 6.9f, 1e-4f) << "after four seconds";
}

TEST_F(QBRigTest, BrakesAtItsDecelerationAndSnapsOntoTheTarget) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("FieldTest"));
    Snap();
    g_stick = {1, 0, 0};
    Step(72 * 2);
    ASSERT_NEAR(Speed(), 6.9f, 0.01f);
    g_stick = {0, 0, 0};
    const float step = engine::Time::fixedDeltaTime;
    const float before = Speed();
    engine::Engine::Get().RunFrames(1);
    // One frame can hold several physics steps or none, so the expected loss is scaled by their
    // number. The deceleration is 6.9 / 0.3 = 23, so a step of 0.01 seconds, for example, would
    // take off 0.23.
    const float steps = std::round(engine::Time::deltaTime / step);
    EXPECT_NEAR(before - Speed(), 6.9f / 0.3f * step * steps, 0.05f) << "deceleration is maxSpeed / 0.3";
    EXPECT_TRUE(StepUntil([&] { return Speed() == 0; }, 72));
    EXPECT_EQ(mover->transform().position(), mover->moveTarget) << "snapped exactly onto the target";
}

TEST(QBMoveTargetLimits, ATargetPastTheSidelineStopsJustInsideOnTheLineOfMotion) {
    struct Case {
        engine::Vector3 from, to, expected;
    };
    // In the first case the path crosses x = 28 half way, at z = 51, and only x is then pulled
    // back by 0.1, to 27.9. The end lines work alike at z = 111 and -11, and y keeps the target's
    // value. The last case stays inside and must come back unchanged.
    for (const Case c :
         {Case{{27, 0, 50}, {29, 0, 52}, {27.9f, 0, 51}}, Case{{-27, 0, 50}, {-29, 0, 48}, {-27.9f, 0, 49}},
          Case{{0, 0, 110}, {0, 1, 112}, {0, 1, 110.9f}}, Case{{5, 0, -10}, {5, 0, -12}, {5, 0, -10.9f}},
          Case{{0, 0, 50}, {1, 0, 51}, {1, 0, 51}}}) {
        const engine::Vector3 limited = QB_MoveTarget::LimitToField(c.from, c.to);
        EXPECT_NEAR(engine::math::Distance(limited, c.expected), 0, 1e-4f) << c.to.x << "," << c.to.z;
    }
}

TEST_F(QBRigTest, RunningIntoTheSidelineEndsInside) {
    FieldPosition().ResetPosition(50);
    ASSERT_NO_FATAL_FAILURE(LoadScene("FieldTest"));
    Snap();
    g_stick = {1, 0, 0};
    Step(72 * 8);
    EXPECT_LE(mover->transform().position().x, 27.9f + 1e-3f);
    // Without this lower bound, a body that never reached the sideline would pass.
    EXPECT_GT(mover->transform().position().x, 27.0f);
}

TEST_F(QBRigTest, AReceiverWithTheCatchZoneSchemeRunsAtTheCatchAreaWhileItShows) {
    RegisterScene("FieldCatchZone", [this] {
        Build();
        engine::GameObject& offense = *engine::GameObject::Create("Offense");
        auto& coordinator = offense.AddComponent<Offense>();
        catchArea = engine::GameObject::Create("Catch Area");
        catchArea->SetActive(false);
        coordinator.catchAreaDisplay = catchArea;
        engine::GameObject::Create("Receiver");
    });
    FieldPosition().ResetPosition(20);
    ASSERT_NO_FATAL_FAILURE(LoadScene("FieldCatchZone"));
    // Everything below depends on this scheme, which the test takes from the save game and does
    // not set.
    ASSERT_EQ(GameManager().saveGame.catchScheme, CatchScheme::CatchZone);
    Snap();
    // A pass in the air to a receiver the player has taken over, its catch area off to his right.
    OffenseGlobals().catcher = &engine::Find("Receiver")->transform();
    GameManager().state = PlayState::Thrown;
    QBMoveTargetStatics().SetIsReceiver(true);
    const engine::Vector3 from = mover->transform().position();
    engine::GameObject* area = catchArea.get();
    // The area lies straight along +x while the stick points along +z, so the direction of travel
    // tells which of the two was taken as forward.
    area->transform().SetPosition(from + engine::Vector3{20, 0, 0});
    area->SetActive(true);
    g_stick = {0, 0, 1};
    Step(72);
    const engine::Vector3 at = mover->transform().position();
    EXPECT_GT(at.x - from.x, 3) << "forward runs at the catch area";
    EXPECT_NEAR(at.z, from.z, 0.2f);

    area->SetActive(false);
    const float x = at.x;
    Step(72);
    // The body is still moving sideways when the area goes. Stopping from 9.9 at a rate of 9.9 /
    // 0.3 takes about 9.9 * 0.3 / 2 = 1.49, which the tolerance of 1.5 allows for.
    EXPECT_NEAR(mover->transform().position().x, x, 1.5f) << "without the area, forward is the rig's forward again";
    EXPECT_GT(mover->transform().position().z, from.z + 2);
}

TEST_F(QBRigTest, TheRigTurnsByTheLookAngleAndADownedPlayerStays) {
    ASSERT_NO_FATAL_FAILURE(LoadScene("FieldTest"));
    Snap();
    QBStatics().lookAngle = -90;
    Step();
    // Euler angles may come back as 270 instead of -90; DeltaAngle treats the two as equal.
    EXPECT_NEAR(engine::math::DeltaAngle(qb->transform().eulerAngles().y, -90), 0, 1e-3f);
    // Set while the play is still running, so the full push on the stick has to be ignored.
    QBStatics().tackled = true;
    g_stick = {0, 0, 1};
    const engine::Vector3 rigBefore = qb->transform().position();
    Step(36);
    EXPECT_EQ(Speed(), 0);
    EXPECT_EQ(qb->transform().position(), rigBefore);
    GameManager().state = PlayState::Start;
    Step();
    EXPECT_FALSE(QBStatics().tackled) << "the next pre-snap frame gets the player up";
    EXPECT_EQ(QBStatics().lookAngle, 0);
}

TEST_F(QBRigTest, TheCameraRigRisesByTheHeightSettingAndFollowsItsChanges) {
    GameManager().saveGame.heightAdjustment = 0.2f;
    ASSERT_NO_FATAL_FAILURE(LoadScene("FieldTest"));
    Step();
    EXPECT_NEAR(qb->cameraRig->localPosition().y, 0.2f, 1e-5f);
    // Changes the value without raising heightChanged, so the rig must keep the height it took on
    // loading.
    GameManager().saveGame.heightAdjustment = -0.1f;
    Step();
    EXPECT_NEAR(qb->cameraRig->localPosition().y, 0.2f, 1e-5f) << "not before the setting says it changed";
    QBStatics().heightChanged = true;
    Step();
    EXPECT_NEAR(qb->cameraRig->localPosition().y, -0.1f, 1e-5f);
    EXPECT_FALSE(QBStatics().heightChanged);
    // An extra step with the flag down: a rig that added the setting again would now be at -0.2.
    Step();
    EXPECT_NEAR(qb->cameraRig->localPosition().y, -0.1f, 1e-5f) << "a change is applied once";
}
