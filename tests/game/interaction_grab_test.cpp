// Carrying objects: the hold that puts the posed hand on the real one, snap planes and the
// straightening near them, the return to the origin of a prop let go, the release on a field
// reset, the ball's flight starting at the throw and the catch of a ball in the air.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/resetable.h"
#include "game/interaction/interaction_links.h"
#include "game/play/football.h"
#include "game/play/qb.h"
#include "tests/game/hand_fixture.h"

using engine::Vector3;
using engine::xr::Side;

namespace {

// The prop's place in the room and the hand's starting place, so the hand touches the prop without
// having to move.
constexpr Vector3 kStart{0, 1, 0.5f};

// A hold at the object's centre: while held, the object's centre is the hand's position.
engine::GameObject& AddRightHold(Pickupable& prop) {
    auto* hold = engine::GameObject::Create("RightHold", &prop.transform());
    // Hidden until the grab, so a test can tell from its active flag whether the prop is being
    // held.
    hold->SetActive(false);
    prop.rightHandHold = engine::Ref<engine::GameObject>(hold);
    return *hold;
}

// Maps an angle from 0..360 to a signed one, so 350 becomes -10 and can be compared with a
// negative expectation; 180 stays 180.
float Near(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

}  // namespace

class GrabTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        // The props' own gravity is off just until they are thrown. With none in the world either,
        // a prop let go at rest stays where it was left and its position can be checked.
        engine::Physics::gravity = {0, 0, 0};
    }
    // `dress` runs inside the scene builder, right after the prop is made, so its additions are in
    // place before the load is over.
    void LoadRoom(const std::function<void(Pickupable&)>& dress = {}) {
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [this, dress] {
            prop = &AddProp("Helmet", kStart);
            if (dress) dress(*prop);
        }));
        // Some tests load the room several times in a loop, so the right controller is put back
        // and its trigger opened. Otherwise the next grab would start from the last case's pose or
        // without a new pull.
        rightController().position = kStart;
        rightController().rotation = engine::math::kIdentity;
        rightController().indexTrigger = 0;
        Step(3);
        ASSERT_EQ(rightHand->closestTouched.get(), &prop->gameObject());
    }
    void Grab() {
        PullTrigger(Side::Right, 0.9f);
        ASSERT_TRUE(prop->activated());
    }
    void MoveHand(const Vector3& to, int frames = 1) {
        rightController().position = to;
        Step(frames);
    }
    // The wait comes before the trigger opens because a release is put off until enough samples
    // have been tracked. The hand should be still by then if the prop is to be left at rest.
    void LetGo() {
        Step(8);  // tracked long enough
        PullTrigger(Side::Right, 0.0f);
        ASSERT_FALSE(prop->activated());
    }
    Pickupable* prop = nullptr;
};

TEST_F(GrabTest, TheHoldGlidesIntoItsGripWhileThePosedHandStaysOnTheRealOne) {
    engine::GameObject* hold = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadRoom([&](Pickupable& p) {
        hold = &AddRightHold(p);
        hold->transform().SetLocalPosition({0.05f, -0.02f, 0});
        hold->transform().SetLocalRotation(engine::math::Euler(0, 40, 0));
    }));
    // The hand is moved 0.04 back and rolled by 20 degrees before the grab, so it does not match
    // the grip and the hold has a gap to close.
    rightController().position = kStart + Vector3{0, 0, -0.04f};
    rightController().rotation = engine::math::Euler(0, 0, 20);
    Step();
    ASSERT_NO_FATAL_FAILURE(Grab());
    EXPECT_TRUE(hold->activeSelf());
    for (int frame = 0; frame < 30; ++frame) {
        // The hand keeps moving, 0.01 a frame, while the hold glides. Position and rotation must
        // agree in every frame, not just at the end.
        MoveHand(kStart + Vector3{0.01f * frame, 0, 0});
        EXPECT_NEAR(glm::length(hold->transform().position() - rightHand->transform().position()), 0, 1e-5f)
            << "frame " << frame;
        EXPECT_NEAR(engine::math::Angle(hold->transform().rotation(), rightHand->transform().rotation()), 0, 0.05f);
    }
    // The local pose is bent at the grab to meet the real hand and must return to the one given
    // above. An offset left over would make the prop sit wrongly in the hand.
    EXPECT_NEAR(glm::length(hold->transform().localPosition() - Vector3{0.05f, -0.02f, 0}), 0, 1e-4f)
        << "settled into the grip it was given";
    EXPECT_NEAR(engine::math::Angle(hold->transform().localRotation(), engine::math::Euler(0, 40, 0)), 0, 0.05f);
}

class SnapPlaneTest : public GrabTest {
protected:
    static constexpr Vector3 kPlane{0, 1, 1};
    static constexpr Vector3 kScale{0.4f, 0.4f, 1};

    void LoadWithPlane(bool position, bool rotation) {
        ASSERT_NO_FATAL_FAILURE(LoadRoom([this, position, rotation](Pickupable& p) {
            AddRightHold(p);
            auto* plane = engine::GameObject::Create("Board");
            plane->transform().SetPosition(kPlane);
            plane->transform().SetLocalScale(kScale);
            p.snapPlane = engine::Ref<engine::Transform>(plane->transform());
            // The prop's own centre is the point that snaps, and the hold sits there too. The
            // hand's position can therefore be compared directly with the plane's.
            p.snapPoint = engine::Ref<engine::Transform>(p.transform());
            p.snapPosition = position;
            p.snapRotation = rotation;
            // The three events go into one list, so the tests can check their order and number as
            // well as whether they came.
            p.OnSnap.Add(this, "Snap", [this] { events.push_back("snap"); });
            p.OnStaySnapped.Add(this, "Stay", [this] { events.push_back("stay"); });
            p.OnUnSnap.Add(this, "UnSnap", [this] { events.push_back("unsnap"); });
        }));
        ASSERT_NO_FATAL_FAILURE(Grab());
    }
    std::vector<std::string> events;
};

TEST_F(SnapPlaneTest, TheWindowReachesTheFullScaleRightAndUpButHalfLeftAndDown) {
    struct Case {
        const char* where;
        Vector3 offset;  // from the plane's position, in units of its scale
        bool snaps;
    };
    // Offsets are in units of the plane's scale, 0.4 both ways here. 0.9 right is 0.36 and inside
    // the window, while 0.6 left is 0.24 and outside, as that side reaches half the scale, 0.2.
    const std::vector<Case> cases = {
        {"centre", {0, 0, 0}, true},        {"0.9 right", {0.9f, 0, 0}, true},  {"0.45 left", {-0.45f, 0, 0}, true},
        {"0.6 left", {-0.6f, 0, 0}, false}, {"1.1 right", {1.1f, 0, 0}, false}, {"0.9 up", {0, 0.9f, 0}, true},
        {"0.6 down", {0, -0.6f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        events.clear();
        ASSERT_NO_FATAL_FAILURE(LoadWithPlane(true, false));
        const Vector3 across = kPlane + Vector3{c.offset.x * kScale.x, c.offset.y * kScale.y, 0};
        // Starts in front of the plane, so the next move is a real crossing and an early snap
        // would be noticed.
        MoveHand(across + Vector3{0, 0, -0.3f}, 2);
        EXPECT_TRUE(events.empty()) << "in front of the plane";
        // Three frames beyond the plane give one snap and then a stay for each of the other two.
        MoveHand(across + Vector3{0, 0, 0.25f}, 3);  // pushed through it
        EXPECT_EQ(prop->snapped, c.snaps);
        if (c.snaps) {
            EXPECT_NEAR(prop->transform().position().z, kPlane.z, 1e-5f) << "stopped at the plane";
            EXPECT_EQ(events, (std::vector<std::string>{"snap", "stay", "stay"}));
        } else {
            EXPECT_NEAR(prop->transform().position().z, kPlane.z + 0.25f, 1e-5f) << "passes through";
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(SnapPlaneTest, PullingBackOrLettingGoUnsnaps) {
    ASSERT_NO_FATAL_FAILURE(LoadWithPlane(true, false));
    // The first of these two frames snaps and the second stays; the single frame back in front
    // then unsnaps.
    MoveHand(kPlane + Vector3{0, 0, 0.1f}, 2);
    MoveHand(kPlane + Vector3{0, 0, -0.1f});
    EXPECT_EQ(events, (std::vector<std::string>{"snap", "stay", "unsnap"}));
    events.clear();
    MoveHand(kPlane + Vector3{0, 0, 0.1f}, 2);
    // The prop stays snapped while the release is being tracked, which adds more stays to the
    // list. That is why only the last event is compared.
    ASSERT_NO_FATAL_FAILURE(LetGo());
    EXPECT_FALSE(prop->snapped);
    EXPECT_EQ(events.back(), "unsnap");
}

TEST_F(SnapPlaneTest, TheObjectStandsUprightAtThePlaneAndIsLeftAlone02InFrontOfIt) {
    struct Case {
        float inFront;
        Vector3 handEuler;
        Vector3 expected;
    };
    // Pitch and yaw fade in proportion to the distance over the last 0.2: at 0.1 in front 30 and
    // 20 are halved to 15 and 10, and at the plane both are 0. Roll is left alone at any distance,
    // and from 0.2 outwards the hand's rotation passes through unchanged.
    const std::vector<Case> cases = {
        {0.2f, {30, 20, 10}, {30, 20, 10}},   {0.1f, {30, 20, 10}, {15, 10, 10}}, {0.0f, {30, 20, 10}, {0, 0, 10}},
        {0.1f, {-20, -40, 5}, {-10, -20, 5}}, {0.0f, {-20, -40, 5}, {0, 0, 5}},   {0.3f, {30, 20, 10}, {30, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inFront << " in front, hand at (" << c.handEuler.x << ", " << c.handEuler.y
                                        << ", " << c.handEuler.z << ")");
        // Only the rotation is snapped, so the distance in front of the plane is the one the hand
        // sets.
        ASSERT_NO_FATAL_FAILURE(LoadWithPlane(false, true));
        rightController().rotation = engine::math::Euler(c.handEuler);
        MoveHand(kPlane - Vector3{0, 0, c.inFront}, 2);
        const Vector3 euler = prop->transform().eulerAngles();
        EXPECT_NEAR(Near(euler.x), c.expected.x, 0.05f);
        EXPECT_NEAR(Near(euler.y), c.expected.y, 0.05f);
        EXPECT_NEAR(Near(euler.z), c.expected.z, 0.05f);
    }
}

TEST_F(GrabTest, APropLetGoAwayFromItsOriginIsBackThereThreeSecondsLaterAtRest) {
    struct Case {
        Vector3 offset;
        bool returns;
    };
    // The second offset of 0.05 counts as still at the origin: the prop stays where it was let go
    // and is not moved the last bit.
    for (const Case& c : {Case{{2, 0, 0}, true}, Case{{0, 0.05f, 0}, false}}) {
        ASSERT_NO_FATAL_FAILURE(LoadRoom());
        ASSERT_NO_FATAL_FAILURE(Grab());
        // Ten frames in one place leave no movement in the tracked samples, so the release is a
        // drop without speed and the prop does not drift during the wait.
        MoveHand(kStart + c.offset, 10);
        ASSERT_NO_FATAL_FAILURE(LetGo());
        const Vector3 letGoAt = prop->transform().position();
        ASSERT_NEAR(glm::length(letGoAt - (kStart + c.offset)), 0, 1e-4f);
        MoveHand({5, 1, 5});  // out of the way
        StepSeconds(2.9f);
        EXPECT_NEAR(glm::length(prop->transform().position() - letGoAt), 0, 1e-4f) << "not yet";
        // Brings the wait to 3.05 s, just past the three seconds. The check before it, at 2.9 s,
        // shows that the return does not come early.
        StepSeconds(0.15f);
        const Vector3 expected = c.returns ? kStart : letGoAt;
        EXPECT_NEAR(glm::length(prop->transform().position() - expected), 0, 1e-5f);
        EXPECT_EQ(prop->rb->velocity(), (Vector3{0, 0, 0}));
        EXPECT_EQ(prop->rb->angularVelocity(), (Vector3{0, 0, 0}));
    }
}

TEST_F(GrabTest, AHeldPropIsLetGoBeforeAFieldResetPutsItBack) {
    // Taken over from the other hand, the prop was let go there with processing: that release must
    // not linger and throw the prop once the reset has put it back.
    for (const bool passedOver : {false, true}) {
        SCOPED_TRACE(passedOver ? "taken from the left hand" : "grabbed once");
        engine::GameObject* hold = nullptr;
        ASSERT_NO_FATAL_FAILURE(LoadRoom([&](Pickupable& p) {
            hold = &AddRightHold(p);
            p.gameObject().AddComponent<Resetable>();
        }));
        // The left trigger stays closed during the takeover, so the right hand takes the prop from
        // a hand that is still gripping.
        if (passedOver) {
            leftController().position = kStart;
            Step(2);
            PullTrigger(Side::Left, 0.9f);
            ASSERT_EQ(prop->actorHand(), leftHand);
        }
        ASSERT_NO_FATAL_FAILURE(Grab());
        ASSERT_EQ(prop->actorHand(), rightHand);
        MoveHand(kStart + Vector3{1, 0, 0}, 10);
        ASSERT_TRUE(hold->activeSelf());
        // The checks right after this run without a step in between: the release and the return
        // have to be finished when the call comes back.
        FieldPosition().Reset();
        EXPECT_FALSE(prop->activated());
        EXPECT_FALSE(hold->activeSelf());
        EXPECT_EQ(prop->transform().parent(), nullptr);
        EXPECT_NEAR(glm::length(prop->transform().position() - kStart), 0, 1e-5f);

        // Gives the hand and any release still pending the frames in which they could move the
        // prop again. The right trigger is still closed, yet the prop must not be taken back.
        Step(3);
        EXPECT_FALSE(rightHand->heldObject);
        EXPECT_FALSE(prop->dropped) << "a reset is no throw";
        EXPECT_NEAR(glm::length(prop->transform().position() - kStart), 0, 1e-5f);
        EXPECT_EQ(prop->rb->velocity(), (Vector3{0, 0, 0}));
        // LoadRoom opens the right trigger but not the left, so the left one is opened here.
        leftController().indexTrigger = 0;
    }
}

TEST_F(HandSceneTest, AnObjectMissingItsOptionalPartsIsStillGrabbedAndThrown) {
    Pickupable* bare = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [&] {
        // No body, nothing to glow, a snap plane asked for but never placed.
        auto* object = engine::GameObject::Create("Bare");
        object->transform().SetPosition(kStart);
        object->AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
        bare = &object->AddComponent<Pickupable>();
        // Both kinds of snapping are asked for while the plane reference stays empty, so the
        // frames in the hand run through that case.
        bare->snapPosition = bare->snapRotation = true;
    }));
    rightController().position = kStart;
    Step(3);
    ASSERT_EQ(rightHand->closestTouched.get(), &bare->gameObject());
    PullTrigger(Side::Right, 0.9f);
    ASSERT_TRUE(bare->activated());
    // The movement gives the release ten frames of samples, with a speed that would be passed on
    // if there were a body to take it.
    for (int frame = 1; frame <= 10; ++frame) {
        rightController().position = kStart + Vector3{0, 0, 0.02f * frame};
        Step();
    }
    PullTrigger(Side::Right, 0.0f);
    EXPECT_FALSE(bare->activated());
    EXPECT_FALSE(bare->dropped);
    EXPECT_EQ(bare->transform().parent(), nullptr);
    EXPECT_TRUE(Errors().empty());
}

class BallThrowTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        // The pocket and the 0.3 s wait at the end of SetUp are conditions of the snap; without
        // them the pull in the throw test would be refused.
        HandStatics().InPocket = true;
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD, [this] {
            ball = &AddBall({0, 1, 0.3f});
            football = &ball->gameObject().AddComponent<Football>();
            // Marks the ball as the one in play, whose snap and throw the tests follow through the
            // game state.
            football->isBonusBall = false;
        }));
        rightController().position = {0, 1, 0.3f};
        StepSeconds(0.3f);
    }
    Pickupable* ball = nullptr;
    Football* football = nullptr;
};

TEST_F(BallThrowTest, ReleasingTheSnappedBallStartsItsFlight) {
    EXPECT_TRUE(ball->isFootball);
    EXPECT_EQ(football->pickupable.get(), ball);
    PullTrigger(Side::Right, 0.9f);
    ASSERT_EQ(GameManager().state, PlayState::Snapped);
    for (int frame = 1; frame <= 12; ++frame) {
        // The hand moves up and forward by the same amount each frame, so the samples agree on one
        // direction and speed.
        rightController().position = Vector3{0, 1, 0.3f} + Vector3{0, 0.05f, 0.1f} * static_cast<float>(frame);
        // The trigger opens in a frame in which the hand is still moving. Opening it after a stop
        // would mix resting samples into the throw.
        if (frame == 12) rightController().indexTrigger = 0.2f;
        Step();
    }
    EXPECT_EQ(GameManager().state, PlayState::Thrown);
    EXPECT_TRUE(ball->rb->detectCollisions());
    EXPECT_FALSE(ball->rb->isKinematic());
    EXPECT_EQ(ball->transform().parent(), nullptr);
    EXPECT_GT(ball->rb->velocity().z, 10.0f);
    EXPECT_EQ(football->spinDir, -1) << "last held in the right hand";
    EXPECT_TRUE(Errors().empty());
}

namespace {
int catchesStarted = 0;
}

TEST_F(BallThrowTest, TheBallInTheAirIsCaughtOnlyInReceiverMode) {
    catchesStarted = 0;
    InteractionLinkage().transitionToCaught = [](engine::GameObject&) { ++catchesStarted; };
    GameManager().saveGame.playCatch = true;
    // The ball flies past the hand; its catch zone overlaps the hand's knuckles.
    rightHand->gameObject().AddComponent<engine::SphereCollider>().SetRadius(0.05f);
    auto& zone = ball->gameObject().AddComponent<engine::CapsuleCollider>();
    // The zone is a trigger: it reports the overlap but does not push the hand's solid sphere or
    // the ball away.
    zone.SetIsTrigger(true);
    zone.SetRadius(Football::CATCH_CAPSULE_RADIUS);
    zone.SetHeight(Football::CATCH_CAPSULE_HEIGHT);
    zone.SetAxis(engine::CapsuleAxis::Z);
    GameManager().state = PlayState::Thrown;
    // No throw takes place in this test, so the play state and the ball's own flag are both set by
    // hand.
    football->thrown = true;
    // About 0.36 from the ball's centre, too far for the hand's own spheres to reach its box, so
    // the touch comes through the catch zone.
    rightController().position = {0, 1.2f, 0.6f};
    Step(3);
    // The ball is within reach before the first pull, so that pull failing is down to the mode and
    // not to distance.
    ASSERT_EQ(rightHand->closestTouched.get(), &ball->gameObject());

    PullTrigger(Side::Right, 0.9f);
    EXPECT_FALSE(ball->activated()) << "not yet the receiver";
    EXPECT_EQ(catchesStarted, 0);
    // Opens the trigger, so the pull in receiver mode is a new one.
    PullTrigger(Side::Right, 0.0f);

    QBMoveTargetStatics().SetIsReceiver(true);
    Step(3);
    ASSERT_EQ(rightHand->closestTouched.get(), &ball->gameObject());
    PullTrigger(Side::Right, 0.9f);
    EXPECT_EQ(ball->actor.get(), &rightHand->transform());
    // Counted over the whole test, so neither the refused pull nor a repeated call in the catching
    // frame may start another catch.
    EXPECT_EQ(catchesStarted, 1);
}
