// The helmets handled by the scripted right hand. In the locker room, taken from its stand and put
// on, it starts a season and leads to the first match; never lifted it does nothing, dropped it goes
// back to its stand. On a league field the player wears it: pulled off, the view darkens with its
// distance from the head and far enough off it leads to the locker room; the ceremony ends by itself.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/xr/desktop_xr.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/interaction/hand.h"
#include "game/interaction/pickupable.h"
#include "game/lockerroom/helmet.h"
#include "game/modes/conference.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Vector3;
using engine::xr::Side;

constexpr Vector3 kHead{0, 1.8f, 0};

class HelmetSceneTest : public testing_support::SceneTest {
protected:
    // The player stands with his head tracked at eye height, his right hand at rest, in the scene
    // once it has faded in.
    void Enter(const std::string& scene) {
        auto& head = xr().headInput();
        head.position = kHead;
        head.tracked = true;
        auto& right = xr().input(Side::Right);
        right.tracked = true;
        right.position = {0.3f, 1.45f, 0.15f};
        ASSERT_NO_FATAL_FAILURE(LoadScene(scene));
        ASSERT_TRUE(StepUntil([] { return SceneFadeDone(); }, 72 * 10)) << scene << " never faded in";
    }

    // The right hand at a point of the tracking space, trigger pulled or open, for a few frames.
    void HandAt(const Vector3& position, bool gripping, int frames = 4) {
        auto& right = xr().input(Side::Right);
        right.position = position;
        right.indexTrigger = gripping ? 1.0f : 0.0f;
        Step(frames);
    }
};

class HelmetFieldTest : public HelmetSceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GameManager().NewGame();
    }

    void LoadField() {
        ASSERT_NO_FATAL_FAILURE(Enter(fieldName));
        engine::GameObject* object = engine::Find("Field Helmet");
        ASSERT_NE(object, nullptr);
        helmet = object->GetComponent<HelmetField>();
        ASSERT_NE(helmet, nullptr);
    }

    bool Held() const { return helmet->GetComponent<Pickupable>()->activated(); }
    bool Worn() const { return helmet->transform().parent() == helmet->head.get() && !Held(); }
    bool OverlayShown() const { return helmet->helmetOverlay->activeSelf(); }
    float Fade() { return xr().fade().level(); }

    std::string fieldName = content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bruiser});
    HelmetField* helmet = nullptr;
};

TEST_F(HelmetFieldTest, PulledOffTheViewDarkensWithTheDistanceAndFarEnoughLeadsToTheLockerRoom) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    EXPECT_TRUE(Worn());
    EXPECT_TRUE(OverlayShown());
    EXPECT_FALSE(helmet->helmetObject->activeSelf());

    HandAt(kHead, false);
    HandAt(kHead, true);
    ASSERT_TRUE(Held()) << "the hand at the head did not take the helmet";
    EXPECT_FALSE(OverlayShown());
    EXPECT_TRUE(helmet->helmetObject->activeSelf());

    // Within a tenth of a yard the view stays as the loader left it.
    HandAt(kHead + Vector3{0, 0, 0.08f}, true);
    EXPECT_FLOAT_EQ(Fade(), 0);

    HandAt(kHead + Vector3{0, 0, 0.5f}, true);
    EXPECT_NEAR(Fade(), 0.25f / 0.6f, 0.01f);
    EXPECT_EQ(engine().scenes().activeSceneName(), fieldName);

    HandAt(kHead + Vector3{0, 0, 0.65f}, true, 1);
    ASSERT_TRUE(StepUntil([this] { return engine().scenes().activeSceneName() == "LockerRoom"; }, 72 * 5))
        << "still in " << engine().scenes().activeSceneName();
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(HelmetFieldTest, LetGoNearTheHeadItGoesBackOnAndClearsTheView) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    HandAt(kHead, false);
    HandAt(kHead, true);
    HandAt(kHead + Vector3{0, 0, 0.4f}, true);
    ASSERT_GT(Fade(), 0.2f);

    HandAt(kHead + Vector3{0, 0, 0.2f}, true);
    // Let go still moving towards the head: it goes on rather than flying past.
    HandAt(kHead + Vector3{0, 0, 0.2f}, false, 2);
    EXPECT_TRUE(Worn());
    EXPECT_TRUE(OverlayShown());
    EXPECT_FLOAT_EQ(Fade(), 0);
    Step(72 * 3);
    EXPECT_EQ(engine().scenes().activeSceneName(), fieldName);
}

// The ceremony ends by itself half a minute after its field started, helmet untouched.
TEST_F(HelmetFieldTest, TheAwardCeremonyLeadsToTheLockerRoomAfterThirtySeconds) {
    GameManager().state = PlayState::Award;
    fieldName = content::FieldSceneName({content::StadiumKind::Home, GameManager().saveGame.team, LeagueType::Bruiser});
    const float start = engine::Time::time;
    ASSERT_NO_FATAL_FAILURE(LoadField());
    ASSERT_TRUE(StepUntil([start] { return engine::Time::time - start >= 29.5f; }, 72 * 40));
    EXPECT_EQ(engine().scenes().activeSceneName(), fieldName);
    EXPECT_TRUE(Worn());
    ASSERT_TRUE(StepUntil([this] { return engine().scenes().activeSceneName() == "LockerRoom"; }, 72 * 5));
    EXPECT_GE(engine::Time::time - start, 30.0f);
}

class HelmetLockerRoomTest : public HelmetSceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Enter("LockerRoom"));
        helmet = engine::FindObjectOfType<HelmetLockerRoom>();
        ASSERT_NE(helmet, nullptr);
        stand = helmet->transform().position();
    }

    // A world point in the tracking space the hands and the head move in.
    Vector3 Tracked(const Vector3& world) const {
        return HandStatics().RightHand->transform().parent()->InverseTransformPoint(world);
    }

    bool Held() const { return HandStatics().RightHand->heldObject.get() == &helmet->gameObject(); }

    HelmetLockerRoom* helmet = nullptr;
    Vector3 stand{0, 0, 0};
};

TEST_F(HelmetLockerRoomTest, PutOnItStartsASeasonAndLeadsToTheFirstMatch) {
    // What an earlier season and an exhibition left behind.
    Conference().round = 3;
    GameManagerRecord& gm = GameManager();
    gm.totalScore = 900;
    gm.seriesStats.passAttempts = 12;
    gm.exhibitionMode = true;
    gm.state = PlayState::Award;

    HandAt(Tracked(stand), false, 10);
    HandAt(Tracked(stand), true);
    ASSERT_TRUE(Held()) << "the hand at the stand did not take the helmet";
    for (float t = 0; t <= 1; t += 0.1f) HandAt(engine::math::Lerp(Tracked(stand), kHead, t), true, 2);
    ASSERT_TRUE(helmet->worn());
    EXPECT_FALSE(Held());
    ASSERT_NE(engine::FindWithTag("Head"), nullptr);
    EXPECT_EQ(helmet->transform().parent(), &engine::FindWithTag("Head")->transform());
    EXPECT_FALSE(helmet->helmet->activeSelf());
    EXPECT_TRUE(helmet->helmetOverlay->activeSelf());

    EXPECT_EQ(Conference().round, 0);
    EXPECT_EQ(gm.totalScore, 0);
    EXPECT_EQ(gm.seriesStats.passAttempts, 0);
    EXPECT_FALSE(gm.exhibitionMode);
    EXPECT_EQ(gm.state, PlayState::Start);
    EXPECT_EQ(gm.opponentScore, 6);
    EXPECT_FLOAT_EQ(gm.timeLeft, 120);

    // Let go at the head, the helmet stays on while the room fades out to the first match.
    HandAt(kHead, false, 10);
    EXPECT_TRUE(helmet->worn());
    const std::string firstMatch = Conference().matchScene();
    ASSERT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == firstMatch; }, 72 * 10))
        << "still in " << engine().scenes().activeSceneName();
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(HelmetLockerRoomTest, AHelmetNeverLiftedFromItsStandDoesNothingAtTheHead) {
    // The head goes down to the helmet on its stand.
    xr().headInput().position = Tracked(stand);
    Step(72);
    EXPECT_FALSE(helmet->worn());
    EXPECT_EQ(engine().scenes().activeSceneName(), "LockerRoom");
    EXPECT_LT(engine::math::Distance(helmet->transform().position(), stand), 0.01f);
}

TEST_F(HelmetLockerRoomTest, ADroppedHelmetGoesBackToItsStandAfterThreeSeconds) {
    HandAt(Tracked(stand), false, 10);
    HandAt(Tracked(stand), true);
    ASSERT_TRUE(Held());
    const Vector3 aside = Tracked(stand) + Vector3{0.5f, 0, -0.3f};
    for (float t = 0; t <= 1; t += 0.25f) HandAt(engine::math::Lerp(Tracked(stand), aside, t), true, 2);
    HandAt(aside, false, 1);
    ASSERT_FALSE(Held());
    const float dropped = engine::Time::time;
    Step(72);
    ASSERT_GT(engine::math::Distance(helmet->transform().position(), stand), 0.1f) << "it fell back onto the stand";
    ASSERT_TRUE(StepUntil([&] { return engine::math::Distance(helmet->transform().position(), stand) < 0.01f; },
                          72 * 5));
    EXPECT_NEAR(engine::Time::time - dropped, 3.0f, 0.2f);
    EXPECT_FALSE(helmet->worn());
}

// At the desktop: the mouse takes the right hand to the helmet, the left button grips it and H
// brings it to the head.
TEST_F(HelmetLockerRoomTest, ADesktopPlayerPutsItOnWithTheMouseAndH) {
    using engine::xr::DesktopEvent;
    auto desktop = std::make_unique<engine::xr::DesktopXr>();
    desktop->Install(engine());
    Step();
    const Vector3 hand = HandStatics().RightHand->transform().position();
    const Vector3 reach = stand - hand;
    // The mouse moves the hand across and up or down; the wheel, nearer or farther.
    DesktopEvent move{DesktopEvent::Kind::MouseMotion};
    move.dx = reach.x / desktop->handPerPixel;
    move.dy = -reach.y / desktop->handPerPixel;
    desktop->Queue(move);
    DesktopEvent wheel{DesktopEvent::Kind::MouseWheel};
    wheel.dy = std::round(reach.z / 0.05f);
    desktop->Queue(wheel);
    Step(10);
    ASSERT_LT(engine::math::Distance(HandStatics().RightHand->transform().position(), stand), 0.1f);
    DesktopEvent press{DesktopEvent::Kind::MouseButtonDown};
    press.button = 1;
    desktop->Queue(press);
    Step(4);
    ASSERT_TRUE(Held()) << "the left button did not take the helmet";
    DesktopEvent h{DesktopEvent::Kind::KeyDown};
    h.key = "H";
    desktop->Queue(h);
    Step(4);
    EXPECT_TRUE(helmet->worn());
    EXPECT_TRUE(StepUntil([&] { return engine().scenes().activeSceneName() == "LoadScreen"; }, 72 * 3));
    desktop.reset();
}

}  // namespace
