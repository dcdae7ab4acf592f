// What a field shows of the season as the player meets it there: the ceremony's round and place
// banner, the players and the stage changing places as the ceremony begins and ends, the team's
// flag waving for a touchdown that puts the team ahead.
#include <gtest/gtest.h>

#include <string>

#include "content/field_scene.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/sprite.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"
#include "game/scenes/scene_loader.h"
#include "tests/content/locker_room_fixture.h"

namespace {

class SeasonPresentationTest : public testing_support::LockerRoomTest {
protected:
    void EnterField() {
        ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName(
            {content::StadiumKind::Home, GameManager().saveGame.team, LeagueType::Bruiser})));
        ASSERT_TRUE(StepUntil([] { return SceneFadeDone(); }, 72 * 10)) << "the field fades in";
    }

    // An object of the scene by name, shown or not.
    engine::GameObject& Named(const std::string& name) {
        for (const auto& object : engine().objects()) {
            if (!object->destroyed() && object->name == name) return *object;
        }
        ADD_FAILURE() << "no " << name;
        static engine::GameObject* none = engine::GameObject::Create("None");
        return *none;
    }
};

// The ceremony of round 5: its number on the podium, five stars on the one banner up, the stage
// in place of the players; when the state leaves the ceremony, the players come back.
TEST_F(SeasonPresentationTest, TheCeremonyShowsTheRoundReachedAndGivesTheFieldBackAfterIt) {
    Conference().round = 5;
    GameManager().state = PlayState::Award;
    ASSERT_NO_FATAL_FAILURE(EnterField());
    const auto* number = Named("Round Number").GetComponent<engine::Image>();
    ASSERT_NE(number, nullptr);
    ASSERT_NE(number->sprite, nullptr);
    EXPECT_EQ(number->sprite->name, "Round 5");
    for (int round = 0; round <= 7; ++round) {
        EXPECT_EQ(Named("Place Banner " + std::to_string(round)).activeSelf(), round == 5) << round;
    }
    engine::GameObject& banner = Named("Place Banner 5");
    int stars = 0;
    for (int i = 0; i < banner.transform().childCount(); ++i) stars += banner.transform().GetChild(i)->gameObject().name == "Star";
    EXPECT_EQ(stars, 5);

    engine::GameObject& stage = Named("Award Ceremony");
    engine::GameObject& receiver = Named("Offense 9");
    EXPECT_TRUE(stage.activeInHierarchy());
    EXPECT_FALSE(receiver.activeSelf()) << "the ceremony has the field to itself";
    GameManager().state = PlayState::GameOver;
    Step(2);
    EXPECT_FALSE(stage.activeSelf());
    EXPECT_TRUE(receiver.activeSelf()) << "the players are back after the ceremony";
    GameManager().state = PlayState::Award;
    Step(2);
    EXPECT_TRUE(stage.activeSelf());
    EXPECT_FALSE(receiver.activeSelf());
}

// The team's flag behind the far end zone waves for a touchdown that puts the team ahead, and
// only for one that does.
TEST_F(SeasonPresentationTest, TheTeamFlagWavesForATouchdownThatPutsTheTeamAhead) {
    ASSERT_NO_FATAL_FAILURE(EnterField());
    engine::GameObject& flag = Named("Team Flag");
    const auto* animator = flag.GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    const engine::Transform& cloth = Named("Team Flag Cloth").transform();
    GameManagerRecord& gm = GameManager();
    struct Case {
        int score, opponent;
        bool waves;
    };
    for (const Case c : {Case{7, 13, false}, Case{7, 7, false}, Case{14, 7, true}}) {
        SCOPED_TRACE(c.score);
        gm.SetScore(c.score);
        gm.opponentScore = c.opponent;
        Events().OnTouchdown.Raise();
        Step(20);
        EXPECT_EQ(animator->IsInState("win"), c.waves);
        EXPECT_EQ(engine::math::Angle(cloth.localRotation(), engine::math::kIdentity) > 5, c.waves);
        Step(72 * 3);
        EXPECT_TRUE(animator->IsInState("Idle")) << "and it rests again";
    }
}

// The loading screen leads on by itself after a few seconds; the button within the right hand's
// reach leads on at once.
TEST_F(SeasonPresentationTest, TheGoButtonOnTheLoadingScreenLeadsOnBeforeTheWaitIsOver) {
    for (const bool press : {false, true}) {
        SCOPED_TRACE(press ? "pressed" : "left alone");
        ASSERT_NO_FATAL_FAILURE(LoadScene("LoadScreen"));
        const float shown = engine::Time::time;
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, 72 * 5)) << "the loading screen fades in";
        if (press) {
            ASSERT_NO_FATAL_FAILURE(Press(Named("Go On Button")));
        } else {
            Step(6);
        }
        EXPECT_LT(engine::Time::time - shown, 2.8f) << "well before the screen leads on by itself";
        EXPECT_EQ(SceneLoaderStatics().activating, press);
    }
    ASSERT_TRUE(StepUntil([this] { return engine().scenes().activeSceneName().rfind("Field", 0) == 0; }, 72 * 2))
        << "the match's field follows the press";
}

}  // namespace
