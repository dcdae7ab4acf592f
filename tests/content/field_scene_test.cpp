/*
 * Loads the stadium fields as real scenes and steps them frame by frame to check that they build
 * without errors, line both teams up and carry one snap and throw to its end. Game state such as
 * GameManager, FieldPosition and YardSticks is reached through global functions rather than
 * through the scene, so a test that loads a field calls NewGame first. Time is counted in frames,
 * 72 to the second. In the last test a scripted right hand drives the game, and the play state
 * shows when each stage has been reached.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/field_scene.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"
#include "tests/support/scene_fixture.h"

using FieldSceneTest = testing_support::SceneTest;

TEST_F(FieldSceneTest, EveryLeagueFieldIsRegisteredUnderItsName) {
    // The enum is walked by number, so the league values must run without gaps from 0 to American,
    // which is included.
    for (int league = 0; league <= static_cast<int>(LeagueType::American); ++league) {
        for (int round = 0; round < ConferenceRecord::ROUND_COUNT; ++round) {
            // fieldName() is asked again after each change of round, so the round has to be
            // written before the name is put together.
            Conference().round = round;
            const std::string name =
                Conference().fieldName() + std::string(LeagueSceneWord(static_cast<LeagueType>(league)));
            EXPECT_TRUE(engine().scenes().Has(name)) << name;
        }
    }
    EXPECT_TRUE(engine().scenes().Has("FieldChampBowlPros"));
    // A name that was never registered must be refused; otherwise a Has() that answers true to
    // everything would pass the checks above.
    EXPECT_FALSE(engine().scenes().Has("FieldNowhere"));
}

TEST_F(FieldSceneTest, EachStadiumBuildsAndSettlesWithoutAnError) {
    for (const content::StadiumKind kind : {content::StadiumKind::Home, content::StadiumKind::BonusStadium1,
                                            content::StadiumKind::BonusStadium2, content::StadiumKind::ChampBowl}) {
        const std::string name = content::FieldSceneName({kind, 3, LeagueType::Bruiser});
        GameManager().NewGame();
        // A fatal failure inside a helper only returns from the helper. The wrapper ends the test
        // as well, so the lines below never search a scene that failed to load.
        ASSERT_NO_FATAL_FAILURE(LoadScene(name));
        Step(72 * 2);
        EXPECT_TRUE(Errors().empty()) << name << ": " << (Errors().empty() ? "" : Errors().front());
        engine::GameObject* ball = engine::FindWithTag("Football");
        ASSERT_NE(ball, nullptr) << name;
        ASSERT_NE(ball->GetComponent<Football>(), nullptr);
        EXPECT_FALSE(ball->GetComponent<Football>()->isBonusBall);
        ASSERT_NE(engine::FindWithTag("Head"), nullptr);
        ASSERT_NE(engine::Camera::main(), nullptr);
        ASSERT_NE(engine::AudioListener::Current(), nullptr) << name << ": the stadium is heard from somewhere";
        // Addresses are compared, so the listener must sit on the very object that carries the
        // main camera, not merely at the same place.
        EXPECT_EQ(&engine::AudioListener::Current()->gameObject(), &engine::Camera::main()->gameObject())
            << "the player hears from his eyes";
        engine::GameObject* rig = engine::Find("QB");
        ASSERT_NE(rig, nullptr);
        // The rig stands 3 behind the ball along z: with the ball at 20 it waits at 17.
        EXPECT_NEAR(rig->transform().position().z, FieldPosition().z - 3, 1e-3f) << "the player waits behind the ball";
        EXPECT_FALSE(engine::FindObjectsWithTag("Stadium").empty());
    }
}

TEST_F(FieldSceneTest, BothTeamsLineUpForThePlay) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    Step(72 * 4);
    int offense = 0, defense = 0;
    for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
        const PlayerAI* ai = object->GetComponent<PlayerAI>();
        ASSERT_NE(ai, nullptr);
        const engine::Vector3 at = object->transform().position();
        EXPECT_NEAR(at.y, 0, 0.05f) << object->name << " stands on the ground";
        EXPECT_EQ(ai->blockSounds.size(), 3u) << object->name;
        ASSERT_TRUE(ai->tackleAudioSource) << object->name;
        EXPECT_NE(ai->tackleAudioSource->clip, nullptr);
        if (ai->isOffense) {
            ++offense;
            // An assignment's start is relative to the ball, and its y runs along the field, which
            // is z in the world. A start of (5, -2) with the ball at (0, 20) gives the spot (5, 0,
            // 18).
            const FieldPoint& start = Playbook().GetAssignment(ai->index).start;
            const engine::Vector3 spot{start.x() + FieldPosition().x(), 0, start.y + FieldPosition().z};
            EXPECT_LT(engine::math::Distance(at, spot), 0.3f) << object->name << " on his spot";
        } else {
            ++defense;
            // Defenders are held to no exact spot, only to the far side of the ball.
            EXPECT_GT(at.z, FieldPosition().z) << object->name << " lines up on his side of the ball";
        }
    }
    // One fewer than the defense, because the quarterback is the player's own rig.
    EXPECT_EQ(offense, 10);
    EXPECT_EQ(defense, 11);
    EXPECT_LE(PlayerAIStatics().MovingCount(), 1) << "settled enough to snap";
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
}

TEST_F(FieldSceneTest, APlayerSnapsAndThrowsWithHisHandAndThePlayIsSpotted) {
    GameManager().NewGame();
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    // This is a reference to the scripted controller itself, so what is written here is what the
    // next Step reads.
    auto& right = xr().input(engine::xr::Side::Right);
    right.tracked = true;
    right.position = {0.3f, 1.4f, 0.1f};
    Step(72 * 3);
    ASSERT_EQ(GameManager().state, PlayState::Start);

    right.indexTrigger = 1;
    Step(2);
    ASSERT_EQ(GameManager().state, PlayState::Snapped) << "the trigger snaps the ball from the pocket";
    engine::GameObject* ball = engine::FindWithTag("Football");
    ASSERT_NE(ball->transform().parent(), nullptr);
    EXPECT_TRUE(ball->transform().parent()->gameObject().CompareTag("Hand"));

    // The grip settles into the hand, then a forward and upward motion at constant speed, long
    // enough to outweigh the still frames before it, and the trigger opens.
    Step(36);
    const engine::Vector3 handVelocity{0, 2, 6};
    // Each frame moves the hand by 6/72, about 0.083, forward and 2/72 up. Over 24 frames, a third
    // of a second, that is 2 forward and 0.67 up.
    for (int frame = 0; frame < 24; ++frame) {
        right.position += handVelocity / 72.0f;
        Step();
    }
    right.indexTrigger = 0;
    // The hand keeps its speed while the release is awaited, since a hand that stopped now would
    // mix still samples into the measured throw. Three frames are the limit.
    for (int frame = 0; frame < 3 && GameManager().state != PlayState::Thrown; ++frame) {
        right.position += handVelocity / 72.0f;
        Step();
    }
    ASSERT_EQ(GameManager().state, PlayState::Thrown);
    // Read before any further Step, so that gravity has not yet bent the launch velocity.
    const engine::Vector3 launched = ball->GetComponent<engine::Rigidbody>()->velocity();

    const engine::Vector3 expected = handVelocity * GameManager().ThrowPower();
    EXPECT_NEAR(launched.x, expected.x, 1e-3f);
    EXPECT_NEAR(launched.z, expected.z, 2e-3f);
    // The launch already fell for the time since the samples' weighted moment, a few frames back.
    EXPECT_LT(launched.y, expected.y);
    // The fall may cost at most eight frames of gravity: 9.81 * 8 / 72 is about 1.09 of upward
    // speed.
    EXPECT_GT(launched.y, expected.y - 9.81f * 8 / 72);

    EXPECT_TRUE(StepUntil([] { return GameManager().state == PlayState::End; }, 72 * 10))
        << PlayStateName(GameManager().state);
    // How the pass ends is left open. An incompletion brings up second down, while a catch or a
    // turnover may move the ball off its first spot at 20; either one proves that the play was
    // recorded.
    EXPECT_TRUE(YardSticks().down == 2 || FieldPosition().z != 20) << "the play was spotted";
    EXPECT_TRUE(Errors().empty()) << (Errors().empty() ? "" : Errors().front());
}
