/*
 * Checks the match state kept in global records: how a notification calls and drops its handlers,
 * which events the hub raises when a play ends, and how the game manager scores, resets and runs
 * its clocks. The accessors such as Events() and GameManager() hand out shared objects, so a test
 * writes its inputs there, calls an operation and reads the results back from the same places.
 * Loops that need a clean start call ResetGlobalsForTesting for each row; the others overwrite the
 * fields they depend on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "tests/game/game_fixture.h"

using engine::store::Operation;

namespace {

// Records every notification of the hub by name, in the order raised.
struct EventLog {
    // The handlers keep this object's address and nothing here unregisters them, so the log must
    // stay alive and in place for as long as the hub may raise.
    std::vector<std::string> raised;
    EventLog() {
        // All() and Names() are paired by index; if their orders differed, events would be logged
        // under the wrong names.
        const auto events = Events().All();
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::string name(EventsRecord::Names()[i]);
            events[i]->Add(this, name, [this, name] { raised.push_back(name); });
        }
    }
};

}  // namespace

TEST(NotificationTest, RaisesInOrderAndRemovesTheLastMatchingPair) {
    Notification n;
    std::vector<std::string> calls;
    int a = 0, b = 0;
    n.Add(&a, "Hit", [&] { calls.push_back("a1"); });
    n.Add(&b, "Hit", [&] { calls.push_back("b"); });
    n.Add(&a, "Hit", [&] { calls.push_back("a2"); });
    n.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "a2"}));

    calls.clear();
    n.Remove(&a, "Hit");
    n.Remove(&a, "Other");
    n.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b"}));
    // The first call takes a1, the second finds no match left and changes nothing; b alone
    // remains, hence a size of 1.
    n.Remove(&a, "Hit");
    n.Remove(&a, "Hit");
    EXPECT_EQ(n.size(), 1u);
}

TEST(NotificationTest, ChangesMadeWhileRaisingTakeEffectSafely) {
    Notification n;
    std::vector<std::string> calls;
    int first = 0, second = 0, late = 0;
    n.Add(&first, "Go", [&] {
        calls.push_back("first");
        // second is registered after first, so it has not run yet when it is dropped here, and the
        // raise in progress has to skip it.
        n.Remove(&second, "Go");
        n.Add(&late, "Go", [&] { calls.push_back("late"); });
    });
    n.Add(&second, "Go", [&] { calls.push_back("second"); });
    n.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"})) << "removed is not called, added waits";
    calls.clear();
    // Without this the next raise would run first again, logging it and adding another late.
    n.Remove(&first, "Go");
    n.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
    Notification empty;
    empty.Raise();
}

using PlayStopTest = GameTest;

TEST_F(PlayStopTest, RaisesPlayStopThenTheSingleOutcomeByPrecedence) {
    struct Case {
        const char* expected;
        bool touchdown, safety, interception, turnover, sacked, incomplete;
        int down;
        int streak;
    };
    // The first five rows also set the flags of outcomes ranked below their own, so the expected
    // name wins by precedence alone. Fourth down outranks a sack: with sacked set, down 4 gives
    // OnFourthDown and down 2 gives OnSack. At down 1 without flags, a streak of 3 gives
    // OnHotStreak but a streak of 4 gives OnFirstDown, so the hot streak is not simply three or
    // more.
    const Case cases[] = {
        {"OnTouchdown", true, true, true, true, true, true, 4, 3},
        {"OnSafety", false, true, true, true, true, true, 4, 3},
        {"OnInterception", false, false, true, true, true, true, 4, 3},
        {"OnTurnover", false, false, false, true, true, true, 4, 3},
        {"OnFourthDown", false, false, false, false, true, true, 4, 3},
        {"OnSack", false, false, false, false, true, true, 2, 3},
        {"OnIncomplete", false, false, false, false, false, true, 1, 3},
        {"OnHotStreak", false, false, false, false, false, false, 1, 3},
        {"OnFirstDown", false, false, false, false, false, false, 1, 4},
        {"OnCompletion", false, false, false, false, false, false, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ResetGlobalsForTesting();
        EventLog log;
        EventsRecord& ev = Events();
        ev.touchdown = c.touchdown;
        ev.safety = c.safety;
        ev.interception = c.interception;
        ev.turnover = c.turnover;
        ev.sacked = c.sacked;
        ev.incomplete = c.incomplete;
        ev.prevFieldPos = 42;
        YardSticks().down = c.down;
        GameManager().CompletionStreak = c.streak;

        ev.PlayStop();

        EXPECT_EQ(log.raised, (std::vector<std::string>{"OnPlayStop", c.expected}));
        // PlayStop uses the flags up; one left set would make the next play report this play's
        // outcome again.
        EXPECT_FALSE(ev.touchdown || ev.safety || ev.interception || ev.turnover || ev.sacked || ev.incomplete);
        EXPECT_FLOAT_EQ(ev.prevFieldPos, 42) << "the previous spot is kept for the announcer";
    }
}

TEST_F(PlayStopTest, OtherOperationsRaiseTheirOwnList) {
    EventLog log;
    Events().PlayStart();
    Events().CatchMade();
    Events().FieldGoal();
    // No score is written in this test, and the opponent's score starts at 6, so the end of the
    // match is reported as OnLoss.
    Events().GameOver();
    EXPECT_EQ(log.raised, (std::vector<std::string>{"OnPlayStart", "OnCatch", "OnFieldGoal", "OnLoss"}));
}

using GameManagerTest = GameTest;

TEST_F(GameManagerTest, ScoreWritesUnlockTheNestedBonusAchievements) {
    struct Case {
        int score;
        std::vector<std::string> unlocked;
    };
    // Unlocks add up, lowest first: one write of 80 has to send BigBonus as well as BiggerBonus.
    // The scores 59 and 79 sit just below the first two steps.
    const Case cases[] = {
        {59, {}},
        {60, {"BigBonus"}},
        {79, {"BigBonus"}},
        {80, {"BigBonus", "BiggerBonus"}},
        {100, {"BigBonus", "BiggerBonus", "BiggestBonus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        ResetGlobalsForTesting();
        // Dropping the names recorded so far leaves SentNames with just what this row's SetScore
        // sends.
        store.ClearSent();
        GameManager().SetScore(c.score);
        EXPECT_EQ(GameManager().score(), c.score);
        EXPECT_EQ(SentNames(Operation::UnlockAchievement), c.unlocked);
    }
}

TEST_F(GameManagerTest, ScoreInPracticeUnlocksNothing) {
    GameManager().practiceMode = true;
    GameManager().SetScore(120);
    EXPECT_EQ(GameManager().score(), 120);
    EXPECT_TRUE(SentNames(Operation::UnlockAchievement).empty());
}

TEST_F(GameManagerTest, FirstUseSetsTheClocksAndAFreshSeries) {
    const GameManagerRecord& gm = GameManager();
    EXPECT_EQ(gm.state, PlayState::Start);
    EXPECT_EQ(gm.opponentScore, 6);
    EXPECT_FLOAT_EQ(gm.timeLeft, 120);
    EXPECT_FLOAT_EQ(gm.playClock, 25);
    EXPECT_TRUE(gm.clockStopped);
    EXPECT_EQ(gm.seriesStats.passAttempts, 0);
    EXPECT_EQ(gm.totalScore, 0);
}

TEST_F(GameManagerTest, NewGameSetsUpALeagueMatchByRound) {
    const int expectedOpponent[] = {6, 6, 6, 6, 13, 13, 13};
    for (int round = 0; round < 7; ++round) {
        SCOPED_TRACE(round);
        // The record is not reset between rounds. Instead the fields NewGame must restore are
        // first given values they should not keep, and the round is set beforehand because the
        // opponent's score depends on it: 6 up to round 3, 13 from round 4.
        GameManagerRecord& gm = GameManager();
        Conference().round = round;
        gm.practiceMode = gm.exhibitionMode = gm.fieldGoalTry = true;
        gm.CompletionStreak = 5;
        gm.InGameCompletionStreak = 4;
        gm.totalScore = 300;
        gm.playClock = 3;
        gm.SetScore(20);
        gm.timeLeft = 7;
        gm.state = PlayState::GameOver;
        gm.clockStopped = false;
        gm.hasSafety = true;
        gm.seriesStats.passAttempts = 2;
        FieldPosition().SetX(3);
        FieldPosition().z = 77;
        YardSticks().down = 3;
        int marker = 0;
        FieldPosition().OnReset.Add(&marker, "Move", [] {});

        gm.NewGame();

        EXPECT_EQ(gm.opponentScore, expectedOpponent[round]);
        EXPECT_FALSE(gm.practiceMode || gm.exhibitionMode || gm.fieldGoalTry);
        EXPECT_TRUE(FieldPosition().OnReset.empty());
        EXPECT_EQ(gm.CompletionStreak, 0);
        EXPECT_FLOAT_EQ(FieldPosition().x(), 0);
        EXPECT_FLOAT_EQ(FieldPosition().z, 20);
        EXPECT_EQ(YardSticks().down, 1);
        EXPECT_FLOAT_EQ(YardSticks().lineToGain, 30);
        EXPECT_EQ(gm.score(), 0);
        EXPECT_FLOAT_EQ(gm.timeLeft, 120);
        EXPECT_EQ(gm.state, PlayState::Start);
        EXPECT_TRUE(gm.clockStopped);
        EXPECT_FALSE(gm.hasSafety);
        // Career-run values outlive a match.
        EXPECT_EQ(gm.InGameCompletionStreak, 4);
        EXPECT_EQ(gm.totalScore, 300);
        // The play clock stays at 3 as well, so code that needs the full 25 cannot count on
        // NewGame for it.
        EXPECT_FLOAT_EQ(gm.playClock, 3);
        EXPECT_EQ(gm.seriesStats.passAttempts, 2);
    }
}

TEST_F(GameManagerTest, PracticeIsAThirtySecondBonusRoundAtTheTwenty) {
    GameManagerRecord& gm = GameManager();
    FieldPosition().SetX(4);
    YardSticks().down = 3;
    int marker = 0;
    FieldPosition().OnReset.Add(&marker, "Move", [] {});
    gm.CompletionStreak = 2;
    gm.SetScore(14);
    gm.Practice();
    EXPECT_TRUE(gm.practiceMode);
    EXPECT_TRUE(FieldPosition().OnReset.empty());
    EXPECT_EQ(gm.CompletionStreak, 0);
    EXPECT_EQ(gm.state, PlayState::BonusTime);
    EXPECT_FLOAT_EQ(gm.timeLeft, 30);
    EXPECT_FLOAT_EQ(FieldPosition().z, 80);
    EXPECT_FLOAT_EQ(FieldPosition().x(), 0);
    // Unlike NewGame, which goes back to first down, Practice leaves the down as it was.
    EXPECT_EQ(YardSticks().down, 3);
    EXPECT_EQ(gm.score(), 0);
}

TEST_F(GameManagerTest, ThrowPowerIsHalfAgainForAnExhibitionFieldGoalTry) {
    GameManagerRecord& gm = GameManager();
    // Four combinations follow: neither flag, fieldGoalTry alone, both, exhibitionMode alone. Only
    // both together give 2.2 * 1.5 = 3.3, and the last check shows that the raised value was not
    // stored.
    gm.saveGame.throwPower = 2.2f;
    EXPECT_FLOAT_EQ(gm.ThrowPower(), 2.2f);
    gm.fieldGoalTry = true;
    EXPECT_FLOAT_EQ(gm.ThrowPower(), 2.2f);
    gm.exhibitionMode = true;
    EXPECT_FLOAT_EQ(gm.ThrowPower(), 3.3f);
    gm.fieldGoalTry = false;
    EXPECT_FLOAT_EQ(gm.ThrowPower(), 2.2f);
}

TEST_F(GameManagerTest, TeamColoursAreOpaqueAndWritingThemDoesNotSave) {
    GameManagerRecord& gm = GameManager();
    // Compared again at the end: the setters change saveGame in memory, as primaryG shows, but
    // leave the stored save untouched.
    const std::string before = ReadSave();
    gm.SetPrimaryColor({0.1f, 0.2f, 0.3f, 0.5f});
    gm.SetSecondaryColor({1, 0.5f, 0, 0});
    EXPECT_EQ(gm.primaryColor(), (engine::Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(gm.secondaryColor(), (engine::Color{1, 0.5f, 0, 1}));
    EXPECT_FLOAT_EQ(gm.saveGame.primaryG, 0.2f);
    EXPECT_EQ(ReadSave(), before);
}

TEST_F(GameManagerTest, ClockRules) {
    struct Case {
        const char* what;
        PlayState state;
        bool clockStopped;
        float timeLeft, playClock, frame;
        float expectedTime, expectedPlay;
        PlayState expectedState;
        bool bonusOver;
    };
    // In these rows timeLeft runs in Start, Snapped and BonusTime unless the clock is held, while
    // playClock runs in Start alone, held or not. Both stop at zero: 0.2 - 0.5 gives 0, not -0.3.
    // Reaching zero changes nothing in Start, but in BonusTime it ends the game and returns true.
    // The held bonus row starts at 0 and still ends, so what counts is the value left, not whether
    // time was taken off.
    const Case cases[] = {
        {"pre-snap with the clock running", PlayState::Start, false, 60, 10, 0.5f, 59.5f, 9.5f, PlayState::Start,
         false},
        {"pre-snap with the clock held", PlayState::Start, true, 60, 10, 0.5f, 60, 9.5f, PlayState::Start, false},
        {"live play", PlayState::Snapped, false, 60, 10, 0.5f, 59.5f, 10, PlayState::Snapped, false},
        {"spotted play", PlayState::End, false, 60, 10, 0.5f, 60, 10, PlayState::End, false},
        {"decided match", PlayState::GameOver, false, 60, 10, 0.5f, 60, 10, PlayState::GameOver, false},
        {"clocks stop at zero", PlayState::Start, false, 0.2f, 0.1f, 0.5f, 0, 0, PlayState::Start, false},
        {"bonus time runs out", PlayState::BonusTime, false, 0.3f, 10, 0.5f, 0, 10, PlayState::GameOver, true},
        {"held bonus clock at zero", PlayState::BonusTime, true, 0, 10, 0.5f, 0, 10, PlayState::GameOver, true},
        {"bonus time goes on", PlayState::BonusTime, false, 5, 10, 0.5f, 4.5f, 10, PlayState::BonusTime, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameManagerRecord& gm = GameManager();
        gm.state = c.state;
        gm.clockStopped = c.clockStopped;
        gm.timeLeft = c.timeLeft;
        gm.playClock = c.playClock;
        // This check also advances the clocks, so it has to come before the ones below and run
        // once per row.
        EXPECT_EQ(gm.TickClocks(c.frame), c.bonusOver);
        EXPECT_FLOAT_EQ(gm.timeLeft, c.expectedTime);
        EXPECT_FLOAT_EQ(gm.playClock, c.expectedPlay);
        EXPECT_EQ(gm.state, c.expectedState);
    }
}
