/*
 * Checks the bonus round in small hand-built scenes: objects are created, shared records such as
 * the game manager, conference and yard sticks are set, and the engine is stepped so the
 * components can react. The move of the play state to bonus time reveals the targets and rewords
 * the heads-up strip, while the team entry follows from the conference opponent and is settled on
 * activation. Inputs have to be in place before the step or activation that reads them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/heads_up.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/bonus_round.h"
#include "game/modes/conference.h"
#include "game/presentation/heads_up.h"
#include "tests/game/game_fixture.h"

using BonusRoundTest = GameTest;

TEST_F(BonusRoundTest, TheRoundShowsItsTargetsOnceStartsItsClockAndHidesTheMatchProps) {
    auto& gm = GameManager();
    gm.state = PlayState::End;
    gm.clockStopped = true;
    engine::GameObject& round = *engine::GameObject::Create("Bonus Round");
    round.AddComponent<ActivateBonusRings>();
    engine::GameObject& ring = *engine::GameObject::Create("Ring", &round.transform());
    ring.SetActive(false);
    engine::GameObject& start = *engine::GameObject::Create("Bonus Round Start", &round.transform());
    start.AddComponent<BonusRoundStart>();
    start.SetActive(false);
    engine::GameObject& prop = *engine::GameObject::Create("Match Prop");
    prop.AddComponent<BonusTimeToggle>();

    // Three frames in another state must change nothing: the targets stay hidden, the prop stays
    // up and the clock stays stopped, although the components that react to bonus time are already
    // in the scene.
    Step(3);
    EXPECT_FALSE(ring.activeSelf());
    EXPECT_FALSE(start.activeSelf());
    EXPECT_TRUE(gm.clockStopped) << "no bonus clock before the round";
    EXPECT_TRUE(prop.activeSelf());

    gm.state = PlayState::BonusTime;
    Step(2);
    EXPECT_TRUE(ring.activeSelf());
    EXPECT_TRUE(start.activeSelf());
    EXPECT_FALSE(gm.clockStopped) << "the bonus clock runs as the round begins";
    EXPECT_FALSE(prop.activeSelf());

    // A ring the round put away stays away: the targets are shown once.
    ring.SetActive(false);
    Step(2);
    EXPECT_FALSE(ring.activeSelf());
}

TEST_F(BonusRoundTest, TheTeamEntryShownIsThePlayersOrTheOpponents) {
    GameManager().saveGame.team = 2;
    Conference().round = 1;
    const int opponent = Conference().oppIndex();
    // If the opponent were team 2 as well, both passes below would expect the same entry and could
    // not tell the offense setting apart.
    ASSERT_NE(opponent, 2);
    for (const bool offense : {true, false}) {
        engine::GameObject& holder = *engine::GameObject::Create("Teams");
        // Inactive while its settings are filled in, as a scene holds it before it wakes.
        holder.SetActive(false);
        auto& select = holder.AddComponent<BonusTeamSelect>();
        select.offense = offense;
        std::vector<engine::GameObject*> teams;
        for (int i = 0; i < ConferenceRecord::TEAM_COUNT; ++i) {
            teams.push_back(engine::GameObject::Create("Team", &holder.transform()));
            select.teams.push_back(teams.back());
        }
        // Activation wakes the component, and the entries are read with no step in between, so the
        // choice has to be made right here, once the list holds every team.
        holder.SetActive(true);
        const int expected = offense ? 2 : opponent;
        for (int i = 0; i < ConferenceRecord::TEAM_COUNT; ++i) {
            EXPECT_EQ(teams[static_cast<std::size_t>(i)]->activeSelf(), i == expected) << offense << " team " << i;
        }
        engine::Destroy(&holder);
        Step();
    }
}

// The window's strip tells a round with no downs as the bonus round, not by yard sticks the match
// left behind.
TEST_F(BonusRoundTest, TheHeadsUpStripCallsItTheBonusRoundNotADownAndDistance) {
    // These leftovers make a valid first down, so a strip that went by them would print a down and
    // distance.
    YardSticks().down = 1;
    YardSticks().lineToGain = 30;
    FieldPosition().z = 80;
    GameManager().state = PlayState::BonusTime;
    const std::string line = HeadsUpStrip::Lines().front();
    EXPECT_NE(line.find("Bonus round"), std::string::npos) << line;
    EXPECT_EQ(line.find(" & "), std::string::npos) << line;

    // Yard sticks and ball spot are untouched here, so the state alone switches the wording.
    GameManager().state = PlayState::Start;
    EXPECT_NE(HeadsUpStrip::Lines().front().find("1st & "), std::string::npos) << "a match still shows its down";

    // On show, the strip is worded again when bonus time begins, even with spot and clock as they were.
    engine::GameObject::Create("Strip")->AddComponent<HeadsUpStrip>();
    Step();
    ASSERT_FALSE(engine::HeadsUpLines().empty());
    EXPECT_NE(engine::HeadsUpLines().front().find("1st & "), std::string::npos);
    GameManager().state = PlayState::BonusTime;
    Step();
    EXPECT_NE(engine::HeadsUpLines().front().find("Bonus round"), std::string::npos) << engine::HeadsUpLines().front();
}
