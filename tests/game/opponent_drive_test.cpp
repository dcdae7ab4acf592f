// The opponent's simulated drive: its chances by field position, round, desperation and clock, and
// what each outcome does to the clock and the spot; and the launcher that throws the opponent's pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "game/ai/opponent_offense.h"
#include "game/ai/punt_distance.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/specialteams/special_teams.h"
#include "tests/game/game_fixture.h"

namespace {

class OpponentDriveTest : public GameTest {
protected:
    // A started offense in `round` with its presentation's animator.
    OpponentOffense& Offense(int round = 0) {
        Conference().round = round;
        engine::GameObject& object = *engine::GameObject::Create("Opponent Offense");
        object.AddComponent<engine::Animator>();
        OpponentOffense& offense = object.AddComponent<OpponentOffense>();
        Step();
        return offense;
    }
    static void Match(int me, int opp, float timeLeft) {
        GameManager().SetScore(me);
        GameManager().opponentScore = opp;
        GameManager().timeLeft = timeLeft;
    }
    // The trigger the drive fired on the presentation.
    static std::string Fired(const OpponentOffense& offense) {
        for (const char* t : {"FieldGoal", "Touchdown", "Conversion", "Turnover", "Punt", "GameOver"}) {
            if (offense.anim->GetTrigger(t)) return t;
        }
        return "";
    }
};

TEST_F(OpponentDriveTest, ChancesByFieldPositionAndRound) {
    struct Case {
        int round;
        float s;
        float scoring, turnover, fieldGoalShare;
    };
    // Plenty of time, level score.
    const Case cases[] = {
        {0, 20, 0.29f, 0.13f, 0.33f},
        {0, 0.5f, 0.129125f, 0.1495f, 0.33f},
        {0, 50, 0.5375f, 0.10f, 0.33f},
        // Inside the player's 30 the share runs from 0.4 towards 0.05 by (100 - s) / 30, as the
        // drive's rule is written: 0.05 at the 30 itself, 0.283 at the 10, near 0.4 at the 1.
        {0, 69, 0.69425f, 0.081f, 0.33f},
        {0, 70, 0.7025f, 0.08f, 0.05f},
        {0, 90, 0.8675f, 0.06f, 0.4f - 0.35f / 3},
        {0, 99, 0.94175f, 0.051f, 0.4f - 0.35f / 30},
        // Each round adds 0.025 to the least scoring chance and takes 0.0075 off the most turnovers.
        {4, 20, 0.225f + 0.725f * 0.2f, 0.05f + 0.07f * 0.8f, 0.33f},
        {6, 0.5f, 0.275f + 0.675f * 0.005f, 0.05f + 0.055f * 0.995f, 0.33f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "round " << c.round << ", from " << c.s);
        ResetGlobalsForTesting();
        OpponentOffense& offense = Offense(c.round);
        Match(7, 7, 1200);
        const DriveChances chances = offense.Chances(c.s);
        EXPECT_NEAR(chances.scoring, c.scoring, 1e-4f);
        EXPECT_NEAR(chances.turnover, c.turnover, 1e-4f);
        EXPECT_NEAR(chances.fieldGoalShare, c.fieldGoalShare, 1e-4f);
        EXPECT_FLOAT_EQ(chances.clock, 1200);
        EXPECT_FALSE(OpponentOffenseStatics().fgOnly || OpponentOffenseStatics().tdOnly);
    }
}

TEST_F(OpponentDriveTest, DesperationWhenTrailingLateRaisesBothChancesAndStays) {
    OpponentOffense& offense = Offense();
    struct Case {
        int me, opp;
        float clock;
        bool desperate;
    };
    const Case cases[] = {
        {14, 10, 299, true},   // trails by 4 with under five minutes
        {13, 10, 299, false},  // by 3: a field goal ties it
        {14, 10, 300, false},  // five minutes left is not late
        {21, 0, 1200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.me << "-" << c.opp << " at " << c.clock);
        OpponentOffenseStatics().desperationMode = false;
        offense.Start();
        Match(c.me, c.opp, c.clock);
        const DriveChances chances = offense.Chances(50);
        EXPECT_EQ(OpponentOffenseStatics().desperationMode, c.desperate);
        const float minScore = 0.125f + (c.desperate ? 0.075f : 0);
        const float maxTurnover = 0.15f + (c.desperate ? 0.125f : 0);
        if (c.clock >= 150) {  // a full drive from the 50 still fits
            EXPECT_NEAR(chances.scoring, minScore + (0.95f - minScore) * 0.5f, 1e-4f);
        }
        EXPECT_NEAR(chances.turnover, 0.05f + (maxTurnover - 0.05f) * 0.5f, 1e-4f);
        EXPECT_NEAR(chances.fieldGoalShare, c.desperate ? 0.15f : 0.33f, 1e-4f);
    }
    // Once set it stays set, even in the next match, where the additions no longer apply.
    OpponentOffenseStatics().desperationMode = true;
    offense.Start();
    Match(0, 0, 1200);
    const DriveChances later = offense.Chances(50);
    EXPECT_TRUE(OpponentOffenseStatics().desperationMode);
    EXPECT_NEAR(later.scoring, 0.5375f, 1e-4f);
    EXPECT_NEAR(later.fieldGoalShare, 0.15f, 1e-4f);
}

TEST_F(OpponentDriveTest, ClockUseNearTheEnd) {
    OpponentOffense& offense = Offense();
    struct Case {
        const char* what;
        int me, opp;
        float clock, s;
        float scoring, clockAfter;
        bool fgOnly, tdOnly;
    };
    const Case cases[] = {
        // A touchdown drive from the 20 takes 240 s.
        {"time for a full drive", 7, 7, 240, 20, 0.29f, 240, false, false},
        {"ahead, runs the clock down", 3, 7, 200, 20, 0.01f, 95, false, false},
        // Level, 100 s: field-goal range (their 65) is 135 s away: 0.95 × 100 / 135, blended by 0.2.
        {"level, field goal only", 7, 7, 100, 20, 0.125f + (0.95f * 100 / 135 - 0.125f) * 0.2f, 100, true, false},
        {"level, in range in time", 7, 7, 100, 50, 0.5375f, 100, true, false},
        // Level, 30 s from the 20: 135 s to range; 0.95 × 30 / 135 = 0.211, blended by 0.2.
        {"level, short of range in time", 7, 7, 30, 20, 0.125f + (0.95f * 30 / 135 - 0.125f) * 0.2f, 30, true, false},
        {"level, 7 s is too late for a kick drive", 7, 7, 7, 60, 0, 7, false, true},
        // Trailing by 4 with 60 s from their 50: a touchdown or nothing.
        {"behind by 4", 14, 10, 60, 50, 0, 60, false, true},
        {"3 s left deep in their half", 14, 10, 3, 30, 0.01f, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpponentOffenseStatics().desperationMode = false;
        offense.Start();
        Match(c.me, c.opp, c.clock);
        const DriveChances chances = offense.Chances(c.s);
        if (c.scoring > 0) {
            EXPECT_NEAR(chances.scoring, c.scoring, 1e-4f);
        }
        EXPECT_FLOAT_EQ(chances.clock, c.clockAfter);
        EXPECT_EQ(OpponentOffenseStatics().fgOnly, c.fgOnly);
        EXPECT_EQ(OpponentOffenseStatics().tdOnly, c.tdOnly);
        if (c.what == std::string("ahead, runs the clock down")) {
            EXPECT_FLOAT_EQ(chances.turnover, 0.01f);
        }
    }
    // Behind by 4 with 60 s from the 50: the share of touchdowns times the time there is for one,
    // in desperation (field-goal share 0.15), blended towards the desperate minimum.
    OpponentOffenseStatics().desperationMode = false;
    offense.Start();
    Match(14, 10, 60);
    const DriveChances td = offense.Chances(50);
    const float raw = 0.85f * 0.95f * 60 / 150;
    EXPECT_NEAR(td.scoring, 0.2f + (raw - 0.2f) * 0.5f, 1e-4f);
}

TEST_F(OpponentDriveTest, EachOutcomeMovesTheClockAndTheSpot) {
    struct Case {
        const char* what;
        float scoring, turnover, fgShare, turnoverYards, s, clock;
        std::string trigger;
        float clockUsedMin, clockUsedMax, yardLine;
        int me = 0, opp = 0;
    };
    const Case cases[] = {
        {"touchdown from their 20", 1, 0, 0, 0, 20, 1200, "Touchdown", 240, 240, 20},
        {"field goal from their 20", 1, 0, 1, 0, 20, 1200, "FieldGoal", 135, 150, 20},
        {"field goal inside the 35", 1, 0, 1, 0, 80, 1200, "FieldGoal", 15, 30, 20},
        {"turnover after a 10-yard loss", 0, 1, 0, -10, 20, 1200, "Turnover", 10, 10, 90},
        {"turnover after 40 yards from 70: moved to the 20", 0, 1, 0, 40, 70, 1200, "Turnover", 60, 60, 20},
        {"turnover after 30 yards from 20", 0, 1, 0, 30, 20, 1200, "Turnover", 45, 45, 50},
        // Trailing by one with two minutes left, their touchdown goes for two.
        {"conversion", 1, 0, 0, 0, 60, 240, "Conversion", 120, 120, 20, 7, 6},
        {"a start at 0 is their 20", 1, 0, 0, 0, 0, 1200, "Touchdown", 240, 240, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGlobalsForTesting();
        OpponentOffense& offense = Offense();
        offense.minScoringChance = offense.maxScoringChance = c.scoring;
        offense.minTurnoverChance = offense.maxTurnoverChance = c.turnover;
        offense.fgRatioOutside30 = offense.fgRatioOpp30 = offense.fgRatioOpp1 = c.fgShare;
        offense.minTurnoverYards = offense.maxTurnoverYards = c.turnoverYards;
        offense.Start();
        Match(c.me, c.opp, c.clock);
        OpponentOffense::OpponentOffenseStarts(c.s);
        EXPECT_TRUE(offense.anim->GetTrigger("IsDefense"));
        offense.OpponentPossession();
        EXPECT_EQ(Fired(offense), c.trigger);
        const float used = c.clock - GameManager().timeLeft;
        EXPECT_GE(used, c.clockUsedMin - 1e-3f);
        EXPECT_LE(used, c.clockUsedMax + 1e-3f);
        EXPECT_FLOAT_EQ(FieldPosition().z, c.yardLine);
        EXPECT_FLOAT_EQ(YardSticks().lineToGain, c.yardLine + 10);
        EXPECT_EQ(YardSticks().down, 1);
        // Points come from the presentation, one call at a time.
        EXPECT_EQ(GameManager().opponentScore, c.opp);
    }
}

TEST_F(OpponentDriveTest, APuntUsesThreeSecondsAYardAndTheLastOneEndsTheGame) {
    OpponentOffense& offense = Offense(2);
    offense.minScoringChance = offense.maxScoringChance = offense.perRoundMinScoreChance = 0;
    offense.minTurnoverChance = offense.maxTurnoverChance = 0;
    offense.Start();
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        engine::Random::InitState(seed);
        Match(0, 0, 1200);
        OpponentOffense::OpponentOffenseStarts(20);
        offense.anim->ResetTrigger("Punt");
        offense.OpponentPossession();
        ASSERT_EQ(Fired(offense), "Punt");
        const float punt = (1200 - GameManager().timeLeft) / 3;
        if (punt > 0 && 80 - punt >= 0) {
            EXPECT_NEAR(FieldPosition().z, 80 - punt, 1e-3f) << "seed " << seed;
        }
    }
    // Ahead by 4, 50 s left: 105 s come off first and the punt ends the game.
    offense.anim->ResetTrigger("Punt");
    Match(3, 7, 50);
    OpponentOffense::OpponentOffenseStarts(20);
    offense.OpponentPossession();
    EXPECT_EQ(Fired(offense), "GameOver");
    EXPECT_FLOAT_EQ(GameManager().timeLeft, 0);
}

TEST_F(OpponentDriveTest, OpponentPuntsGetLongerByRoundAndAimAtTheFiveFromMidfield) {
    struct Case {
        int round;
        float ownLine, mean;
    };
    const Case cases[] = {{0, 20, 40}, {4, 20, 50}, {6, 10, 55}, {0, 60, 35}, {4, 80, 15}};
    for (const Case& c : cases) {
        engine::Random::InitState(7);
        double sum = 0;
        constexpr int draws = 4000;
        for (int i = 0; i < draws; ++i) sum += Punts::OpponentPunt(c.ownLine, c.round);
        EXPECT_NEAR(sum / draws, c.mean, 0.8) << "round " << c.round << " from " << c.ownLine;
    }
    // SpecialTeams answers for the drive that is starting.
    Conference().round = 4;
    OpponentOffenseStatics().startingFieldPosition = 20;
    engine::Random::InitState(3);
    const float viaSpecialTeams = SpecialTeams::PerformOpponentPunt();
    engine::Random::InitState(3);
    EXPECT_FLOAT_EQ(viaSpecialTeams, Punts::OpponentPunt(20, 4));
}

TEST_F(OpponentDriveTest, StartsTheFirstOffenseAndWiresTheBall) {
    OpponentOffense& first = Offense();
    engine::GameObject& second = *engine::GameObject::Create("Second");
    second.AddComponent<engine::Animator>();
    second.AddComponent<OpponentOffense>();
    Step();
    EXPECT_EQ(OpponentOffenseStatics()._instance.get(), &first);
    ASSERT_TRUE(FootballLinkage().opponentOffenseStarts);
    FootballLinkage().opponentOffenseStarts(35);
    EXPECT_FLOAT_EQ(OpponentOffenseStatics().startingFieldPosition, 35);
    EXPECT_TRUE(first.anim->GetTrigger("IsDefense"));
    GameManager().opponentScore = 0;
    first.IncrementScore();
    first.IncrementScore();
    EXPECT_EQ(GameManager().opponentScore, 2);
    GameManager().state = PlayState::OpponentDrive;
    first.EndOpponentDrive();
    EXPECT_EQ(GameManager().state, PlayState::End);
}

TEST_F(OpponentDriveTest, BallisticVelocityLandsOnTheTarget) {
    engine::GameObject& object = *engine::GameObject::Create("Passer");
    object.transform().SetPosition({0, 2, 50});
    AIPasser& passer = object.AddComponent<AIPasser>();
    Step();
    for (const engine::Vector3 target : {engine::Vector3{8, 2, 30}, engine::Vector3{-5, 2, 75}}) {
        const engine::Vector3 v = passer.BallisticVelocity(target, passer.angle);
        // Launched at 35 degrees above the ground.
        const float flat = std::sqrt(v.x * v.x + v.z * v.z);
        EXPECT_NEAR(std::atan2(v.y, flat) * 57.29578f, 35, 0.01f);
        // A level target is reached when the ball comes back to the launch height.
        const float flight = 2 * v.y / 9.81f;
        EXPECT_NEAR(50 + v.z * flight, target.z, 0.01f);
        EXPECT_NEAR(v.x * flight, target.x, 0.01f);
    }
}

}  // namespace
