// The helmet the player wears on a league field, taken off and put back by the scripted right hand:
// the view darkens with its distance from the head, and far enough off it leads to the locker room.
#include <gtest/gtest.h>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/interaction/pickupable.h"
#include "game/lockerroom/helmet.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::Vector3;
using engine::xr::Side;

constexpr Vector3 kHead{0, 1.8f, 0};

class HelmetFieldTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        GameManager().NewGame();
    }

    void LoadField() {
        auto& head = xr().headInput();
        head.position = kHead;
        head.tracked = true;
        auto& right = xr().input(Side::Right);
        right.tracked = true;
        right.position = {0.3f, 1.45f, 0.15f};
        ASSERT_NO_FATAL_FAILURE(LoadScene(fieldName));
        ASSERT_TRUE(StepUntil([] { return SceneFadeDone(); }, 72 * 10)) << "the field never faded in";
        engine::GameObject* object = engine::Find("Field Helmet");
        ASSERT_NE(object, nullptr);
        helmet = object->GetComponent<HelmetField>();
        ASSERT_NE(helmet, nullptr);
    }

    // The right hand at a point of the tracking space, trigger pulled or open, for a few frames.
    void HandAt(const Vector3& position, bool gripping, int frames = 4) {
        auto& right = xr().input(Side::Right);
        right.position = position;
        right.indexTrigger = gripping ? 1.0f : 0.0f;
        Step(frames);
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

}  // namespace
