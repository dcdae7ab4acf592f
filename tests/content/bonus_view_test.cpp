// What the passer has in front of him when bonus time begins, after a league win and in each drill
// started from its button: the match's players leave the field, so every point where a ring can
// float is in clear view; his rig, the ball, the targets and the bonus receivers stay; the field-goal
// challenge keeps its kicking unit, standing in its formation; the round shows the team's logo.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/ai/player_ai.h"
#include "game/bonus/bonus_rings.h"
#include "engine/physics/rigidbody.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/interaction/hand.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/drill_buttons.h"
#include "game/modes/conference.h"
#include "game/modes/drills.h"
#include "game/play/football.h"
#include "tests/content/locker_room_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class BonusViewTest : public testing_support::LockerRoomTest {
protected:
    // The drill's button pressed in the locker room, its field faded in, its bonus time under way.
    void EnterDrill(Drill drill) {
        ASSERT_NO_FATAL_FAILURE(EnterLockerRoom());
        const DrillButton* button = FindDrillButton(drill);
        ASSERT_NE(button, nullptr);
        ASSERT_NO_FATAL_FAILURE(Press(button->gameObject()));
        const std::string field = DrillSetupOf(drill).scene;
        ASSERT_TRUE(StepUntil([&] { return Active() == field; }, kFps * 8)) << Active();
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, kFps * 8));
        CollectPlayers();
    }

    // A league match won by a touchdown on its last play: the bonus round that follows.
    void WinLeagueMatch() {
        GameManager().NewGame();
        ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, kFps * 8));
        CollectPlayers();
        GameManagerRecord& gm = GameManager();
        gm.SetScore(gm.opponentScore);
        Football::SpotBall(100 - FieldPosition().z + 5, 0, 1);
        ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::BonusTime; }, kFps * 10)) << PlayStateName(gm.state);
    }

    void CollectPlayers() {
        players.clear();
        // Those bonus time has put away too.
        for (const auto& body : engine::Engine::Get().objects()) {
            if (PlayerAI* player = body->GetComponent<PlayerAI>(); player && !body->destroyed()) players.push_back(player);
        }
        ASSERT_EQ(players.size(), 21u);
    }

    // The points of the ring's placement area, from the ball spot, that the passer's eye cannot see
    // past a standing body.
    std::vector<std::string> HiddenRingSpots() const {
        const Vector3 eye = engine::FindWithTag("MainCamera")->transform().position();
        const BonusRing ring;
        const Vector3 spot{FieldPosition().x(), 0, FieldPosition().z};
        std::vector<std::string> hidden;
        for (const float x : {-ring.xRange, -ring.xRange / 2, 0.0f, ring.xRange / 2, ring.xRange}) {
            for (const float y : {-ring.yRange, 0.0f, ring.yRange}) {
                for (const float z : {-ring.zRange, 0.0f, ring.zRange}) {
                    const Vector3 at = spot + Vector3{ring.xOffset + x, ring.yOffset + y, ring.zOffset + z};
                    if (const PlayerAI* body = InTheWay(eye, at))
                        hidden.push_back(body->gameObject().name + " hides (" + std::to_string(at.x) + ", " +
                                         std::to_string(at.y) + ", " + std::to_string(at.z) + ")");
                }
            }
        }
        return hidden;
    }

    std::vector<PlayerAI*> players;

private:
    // The first active body whose capsule the sight line from `eye` to `at` passes through.
    const PlayerAI* InTheWay(const Vector3& eye, const Vector3& at) const {
        for (const PlayerAI* player : players) {
            if (!player->gameObject().activeInHierarchy()) continue;
            const auto* capsule = player->GetComponent<engine::CapsuleCollider>();
            const Vector3 base = player->transform().position() + capsule->center();
            const float half = std::max(0.0f, capsule->height() / 2 - capsule->radius());
            for (int i = 0; i <= 200; ++i) {
                const Vector3 p = eye + (at - eye) * (float(i) / 200);
                const float y = std::clamp(p.y, base.y - half, base.y + half);
                if (engine::math::Distance(p, Vector3{base.x, y, base.z}) < capsule->radius()) return player;
            }
        }
        return nullptr;
    }
};

TEST_F(BonusViewTest, AfterALeagueWinThePlayersLeaveAndTheRoundKeepsWhatItNeeds) {
    ASSERT_NO_FATAL_FAILURE(WinLeagueMatch());
    Step(kFps * 2);
    for (const PlayerAI* player : players) EXPECT_FALSE(player->gameObject().activeInHierarchy()) << player->gameObject().name;
    EXPECT_EQ(HiddenRingSpots(), std::vector<std::string>{});
    for (const char* kept : {"Football", "QB", "QB_MoveTarget", "HitBox", "Head", "Right Hand", "Left Hand", "Skip Button"}) {
        const GameObject* object = engine::Find(kept);
        ASSERT_NE(object, nullptr) << kept;
        EXPECT_TRUE(object->activeInHierarchy()) << kept;
    }
    for (const auto& object : engine::Engine::Get().objects()) {
        if (object->GetComponent<BonusRing>()) {
            EXPECT_TRUE(object->activeInHierarchy()) << object->name;
        }
    }

    // The player's own team's logo stands by the far posts, no other team's.
    const std::string ours = "Bonus Team Logo " + std::to_string(GameManager().saveGame.team);
    int logos = 0;
    for (const auto& object : engine::Engine::Get().objects()) {
        if (object->name.rfind("Bonus Team Logo ", 0) != 0) continue;
        ++logos;
        EXPECT_EQ(object->activeInHierarchy(), object->name == ours) << object->name;
    }
    EXPECT_EQ(logos, ConferenceRecord::TEAM_COUNT);

    // A bonus receiver the round sends out runs for the end zone among the absent players.
    GameObject* receiver = engine::Instantiate("BonusPlayer", {0, 0, 80}, engine::math::kIdentity);
    ASSERT_NE(receiver, nullptr);
    Step(kFps);
    EXPECT_TRUE(receiver->activeInHierarchy());
    EXPECT_GT(receiver->transform().position().z, 83);

    // The round still ends on its clock and leads on to the next opponent.
    ASSERT_TRUE(StepUntil([] { return GameManager().state == PlayState::GameOver; }, kFps * 35));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(BonusViewTest, EveryRingDrillClearsTheFieldAndTheFieldGoalChallengeKeepsItsKickingUnit) {
    struct Case {
        Drill drill;
        bool keepsKickingUnit;
    };
    for (const Case c : {Case{Drill::Practice, false}, Case{Drill::QBChallenge, false},
                         Case{Drill::FieldGoalChallenge, true}}) {
        SCOPED_TRACE(DrillName(c.drill));
        ASSERT_NO_FATAL_FAILURE(EnterDrill(c.drill));
        ASSERT_EQ(GameManager().state, PlayState::BonusTime);
        std::vector<Vector3> lineUp;
        for (const PlayerAI* player : players) lineUp.push_back(player->transform().position());
        Step(kFps * 3);
        for (std::size_t i = 0; i < players.size(); ++i) {
            const PlayerAI& player = *players[i];
            const bool stays = c.keepsKickingUnit && player.isOffense;
            EXPECT_EQ(player.gameObject().activeInHierarchy(), stays) << player.gameObject().name;
            if (stays) {
                EXPECT_LT(engine::math::Distance(player.transform().position(), lineUp[i]), 0.3f)
                    << player.gameObject().name << " holds his place in the formation";
            }
        }
        if (!c.keepsKickingUnit) {
            EXPECT_EQ(HiddenRingSpots(), std::vector<std::string>{});
        }
        for (const char* kept : {"Football", "QB", "Head", "Right Hand", "Left Hand"})
            EXPECT_TRUE(engine::Find(kept) && engine::Find(kept)->activeInHierarchy()) << kept;
        ASSERT_TRUE(StepUntil([&] { return Active() == "LockerRoom"; }, kFps * 40)) << "the drill ends as before";
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The field-goal challenge is scored through the far posts: a kick between the uprights is worth 3,
// one wide of them nothing, and the drill's clock runs on, its hands still making balls, to its end.
TEST_F(BonusViewTest, TheFieldGoalChallengeScoresAKickThroughThePostsAndPlaysOnToItsClock) {
    ASSERT_NO_FATAL_FAILURE(EnterDrill(Drill::FieldGoalChallenge));
    GameManagerRecord& gm = GameManager();
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::BonusTime && !gm.clockStopped; }, kFps * 3));
    int fieldGoals = 0;
    Events().OnFieldGoal.Add(this, "FG", [&] { ++fieldGoals; });
    // A second's flight from the opponent's goal line to halfway up the posts, or wide of them.
    const auto kick = [&](float x) {
        GameObject* ball = engine::Instantiate("BonusFootball", {0, 2, 100}, engine::math::kIdentity);
        ASSERT_NE(ball, nullptr);
        StartObjects();
        auto* body = ball->GetComponent<engine::Rigidbody>();
        // Made for the hand, it waits kinematic until thrown.
        body->SetIsKinematic(false);
        body->SetVelocity({x, 5 + 9.81f / 2, 10.5f});
        Step(kFps * 2);
    };
    ASSERT_NO_FATAL_FAILURE(kick(6));
    EXPECT_EQ(gm.score(), 0) << "wide of the uprights";
    ASSERT_NO_FATAL_FAILURE(kick(0));
    EXPECT_EQ(gm.score(), 3);
    EXPECT_EQ(fieldGoals, 1);
    Events().OnFieldGoal.Remove(this, "FG");
    EXPECT_EQ(gm.state, PlayState::BonusTime);
    EXPECT_TRUE(gm.fieldGoalTry) << "the next ball is a kick too";

    const float clock = gm.timeLeft;
    auto& right = xr().input(engine::xr::Side::Right);
    right.tracked = true;
    right.position = {0.3f, 1.4f, 0.3f};
    right.indexTrigger = 0;
    Step(2);
    right.indexTrigger = 1;
    Step(3);
    EXPECT_LT(gm.timeLeft, clock) << "the clock runs on";
    const Hand* hand = engine::Find("Right Hand")->GetComponent<Hand>();
    ASSERT_TRUE(hand->heldObject) << "a pull of the trigger still makes a ball";
    EXPECT_TRUE(hand->heldObject->GetComponent<Football>()->isBonusBall);
    ASSERT_TRUE(StepUntil([&] { return Active() == "LockerRoom"; }, kFps * 40)) << "the drill ends on its clock";
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The receiver challenge is played as a snapped play with both teams; its touchdown begins a bonus
// round, which clears the field like the others.
TEST_F(BonusViewTest, TheReceiverChallengesPlayKeepsBothTeamsUntilItsTouchdownBeginsTheRound) {
    ASSERT_NO_FATAL_FAILURE(EnterDrill(Drill::ReceiverChallenge));
    for (const PlayerAI* player : players) EXPECT_TRUE(player->gameObject().activeInHierarchy()) << player->gameObject().name;
    GameManagerRecord& gm = GameManager();
    gm.SetScore(gm.opponentScore);
    Football::SpotBall(100 - FieldPosition().z + 5, 0, 1);
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::BonusTime; }, kFps * 10)) << PlayStateName(gm.state);
    Step(kFps * 2);
    for (const PlayerAI* player : players) EXPECT_FALSE(player->gameObject().activeInHierarchy()) << player->gameObject().name;
    EXPECT_EQ(HiddenRingSpots(), std::vector<std::string>{});
    EXPECT_TRUE(engine::Find("Head")->activeInHierarchy());
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
