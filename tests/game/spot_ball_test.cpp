// The spot that ends a play: downs, first downs, scores, turnovers, points, clock and achievements.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "tests/game/game_fixture.h"
#include "tests/support/heard_events.h"

namespace {

using engine::store::Operation;

// Every notification of the hub, by name, in the order raised.
class HeardEvents {
public:
    // Listening starts when the object is made, so a test creates it after its own set-up, just
    // before the call whose events it checks.
    HeardEvents() { testing_support::HearAllEvents(this, heard); }
    std::vector<std::string> heard;
};

// Links the defense and the opponent drive would set, recording what they are asked.
struct LinkCalls {
    int newPlayCalls = 0;
    std::vector<float> opponentStarts;
    int fireworks = 0;
};
// The links below are lambdas without captures, so they reach the running test's linkCalls through
// this pointer. SetUp points it there and TearDown clears it before the fixture goes away.
LinkCalls* calls = nullptr;

class SpotBallTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        calls = &linkCalls;
        FootballLinks& links = FootballLinkage();
        links.newPlayCall = [] { ++calls->newPlayCalls; };
        links.opponentOffenseStarts = [](float yardLine) { calls->opponentStarts.push_back(yardLine); };
        links.launchFireworks = [] { ++calls->fireworks; };
    }
    void TearDown() override {
        calls = nullptr;
        GameTest::TearDown();
    }

    // Sets up the down: ball on yard line z, the down and the line to gain.
    static void Down(float z, int down, float lineToGain) {
        // lineToGain is a yard line, not a distance: third and 4 at the 30 is passed as 30, 3, 34.
        FieldPosition().z = z;
        YardSticks().down = down;
        YardSticks().lineToGain = lineToGain;
    }

    // Looks through what was sent so far, so a test that checks one name several times has to call
    // store.ClearSent() or order its cases with care.
    bool Sent(Operation operation, const std::string& name) const {
        const std::vector<std::string> names = SentNames(operation);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    LinkCalls linkCalls;
};

}  // namespace

// One row of the table. Rows are filled by position, so a field added or moved here has to be
// added or moved in each row too.
struct SpotCase {
    const char* what;
    // Before the spot.
    float z;
    int down;
    float lineToGain;
    int streak;
    // Raises what a touchdown pays and what a turnover costs: the touchdown part is 7 in round 0
    // and 21 in round 2.
    int round;
    float timeLeft;
    bool exhibition;
    // The spot.
    float yards;
    // How many downs the play uses up. The interception rows pass 4, which gives up the ball on
    // second down, where 1 would not.
    int downs;
    // After it.
    float zAfter;
    // Back to 1 after a first down, a score or a turnover. A first down keeps the ball at the new
    // spot. After a score or turnover the next drive starts on the 20, except where an exhibition
    // opponent takes over: then the spot stays, such as 90 + 11 = 101.
    int downAfter;
    // A new series puts it 10 yards ahead of the ball, so 36 gives 46 and 101 gives 111; otherwise
    // it does not move.
    float lineToGainAfter;
    // Rows with a bonus write this as a sum, the pay for the yards first. A streak of 4 doubles 5
    // + 10 to 10 + 20, and a streak of 3 adds 15 for the hot streak.
    int totalScoreGained;
    int scoreAfter;
    // Starts at 6, so a safety, worth 2, makes it 8.
    int opponentScoreAfter;
    // A turnover costs 10 seconds in round 0, 15 in round 1 and 20 in round 2, with 30 as the
    // most, and a safety costs 10 in rounds 0 and 1. Exhibition rows lose nothing for either. The
    // clock stops at 0: 12 seconds less 30 gives 0, not -18.
    float timeLeftAfter;
    // A gain leaves the streak as it was, while no gain, a turnover or a safety ends it.
    int streakAfter;
    PlayState stateAfter;
    // The one event raised after OnPlayStop. When several would fit, the row shows which wins: a
    // touchdown also passes the line to gain, yet raises OnTouchdown and not OnFirstDown.
    const char* outcome;
};

// Score 0 against 6 before every case.
const SpotCase kSpots[] = {
    {"third and 4 at the 30, tackled at the 36",
     30,
     3,
     34,
     1,
     0,
     100,
     false,
     6,
     1,  //
     36,
     1,
     46,
     5 + 10,
     0,
     6,
     100,
     1,
     PlayState::End,
     "OnFirstDown"},
    {"the same with a streak of 4 doubles both",
     30,
     3,
     34,
     4,
     0,
     100,
     false,
     6,
     1,  //
     36,
     1,
     46,
     10 + 20,
     0,
     6,
     100,
     4,
     PlayState::End,
     "OnFirstDown"},
    {"a normal down short of the line",
     20,
     1,
     30,
     1,
     0,
     100,
     false,
     4,
     1,  //
     24,
     2,
     30,
     5,
     0,
     6,
     100,
     1,
     PlayState::End,
     "OnCompletion"},
    {"a gain of exactly 30 pays 5",
     20,
     1,
     30,
     1,
     0,
     100,
     false,
     30,
     1,  //
     50,
     1,
     60,
     5 + 10,
     0,
     6,
     100,
     1,
     PlayState::End,
     "OnFirstDown"},
    {"a gain of 30.5 pays 25",
     20,
     1,
     30,
     1,
     0,
     100,
     false,
     30.5f,
     1,  //
     50.5f,
     1,
     60.5f,
     25 + 10,
     0,
     6,
     100,
     1,
     PlayState::End,
     "OnFirstDown"},
    {"a streak of 3 at the spot is a hot streak",
     20,
     1,
     30,
     3,
     0,
     100,
     false,
     2,
     1,  //
     22,
     2,
     30,
     5 + 15,
     0,
     6,
     100,
     3,
     PlayState::End,
     "OnHotStreak"},
    {"no gain ends the streak",
     20,
     1,
     30,
     3,
     0,
     100,
     false,
     0,
     1,  //
     20,
     2,
     30,
     0,
     0,
     6,
     100,
     0,
     PlayState::End,
     "OnCompletion"},
    {"a play that sets up fourth down",
     40,
     3,
     45,
     0,
     0,
     100,
     false,
     2,
     1,  //
     42,
     4,
     45,
     5,
     0,
     6,
     100,
     0,
     PlayState::End,
     "OnFourthDown"},
    {"fourth and 2 at the 50 falls incomplete in round 2",
     50,
     4,
     52,
     2,
     2,
     100,
     false,
     0,
     1,  //
     20,
     1,
     30,
     0,
     0,
     6,
     80,
     0,
     PlayState::End,
     "OnTurnover"},
    {"a turnover on downs in round 0 costs 10 s",
     50,
     4,
     52,
     0,
     0,
     100,
     false,
     0,
     1,  //
     20,
     1,
     30,
     0,
     0,
     6,
     90,
     0,
     PlayState::End,
     "OnTurnover"},
    {"a turnover on downs in round 6 costs at most 30 s",
     50,
     4,
     52,
     0,
     6,
     100,
     false,
     0,
     1,  //
     20,
     1,
     30,
     0,
     0,
     6,
     70,
     0,
     PlayState::End,
     "OnTurnover"},
    {"the clock does not go below 0",
     50,
     4,
     52,
     0,
     6,
     12,
     false,
     0,
     1,  //
     20,
     1,
     30,
     0,
     0,
     6,
     0,
     0,
     PlayState::End,
     "OnTurnover"},
    {"an interception is a turnover where it was caught",
     40,
     2,
     50,
     2,
     1,
     100,
     false,
     15,
     4,  //
     20,
     1,
     30,
     0,
     0,
     6,
     85,
     0,
     PlayState::End,
     "OnTurnover"},
    {"an interception in the own end zone is a safety",
     5,
     2,
     15,
     0,
     1,
     100,
     false,
     -8,
     4,  //
     20,
     1,
     30,
     0,
     0,
     8,
     90,
     0,
     PlayState::End,
     "OnSafety"},
    {"a sack in the own end zone is a safety",
     3,
     2,
     13,
     2,
     0,
     100,
     false,
     -5,
     1,  //
     20,
     1,
     30,
     0,
     0,
     8,
     90,
     0,
     PlayState::End,
     "OnSafety"},
    {"a touchdown on fourth down",
     95,
     4,
     100,
     1,
     2,
     50,
     false,
     6,
     1,  //
     20,
     1,
     30,
     5 + 21,
     7,
     6,
     50,
     1,
     PlayState::End,
     "OnTouchdown"},
    {"a touchdown with under a second left ends the clock",
     90,
     1,
     100,
     0,
     0,
     0.5f,
     false,
     11,
     1,  //
     20,
     1,
     30,
     5 + 7,
     7,
     6,
     0,
     0,
     PlayState::End,
     "OnTouchdown"},
    {"an exhibition touchdown hands the ball to the opponent",
     90,
     1,
     100,
     0,
     0,
     300,
     true,
     11,
     1,  //
     101,
     1,
     111,
     5 + 7,
     7,
     6,
     300,
     0,
     PlayState::OpponentDrive,
     "OnTouchdown"},
    {"an exhibition touchdown with no time left stays with the player",
     90,
     1,
     100,
     0,
     0,
     0.5f,
     true,
     11,
     1,  //
     20,
     1,
     30,
     5 + 7,
     7,
     6,
     0,
     0,
     PlayState::End,
     "OnTouchdown"},
    {"an exhibition safety costs no clock",
     3,
     2,
     13,
     0,
     0,
     300,
     true,
     -5,
     1,  //
     -2,
     1,
     8,
     0,
     0,
     8,
     300,
     0,
     PlayState::OpponentDrive,
     "OnSafety"},
    {"an exhibition turnover on downs",
     60,
     4,
     65,
     0,
     0,
     300,
     true,
     1,
     1,  //
     61,
     1,
     71,
     5,
     0,
     6,
     300,
     0,
     PlayState::OpponentDrive,
     "OnTurnover"},
};

class SpotCases : public SpotBallTest, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(SpotCases, MovesTheBallCountsTheDownAndRaisesOneOutcome) {
    const SpotCase& c = GetParam();
    SCOPED_TRACE(c.what);
    GameManagerRecord& gm = GameManager();
    Down(c.z, c.down, c.lineToGain);
    gm.CompletionStreak = c.streak;
    gm.timeLeft = c.timeLeft;
    gm.exhibitionMode = c.exhibition;
    // The state, the tipped flag and the slow time scale are set to values the spot has to change,
    // so the checks below cannot pass by default.
    gm.state = PlayState::Tackled;
    gm.clockStopped = false;
    Conference().round = c.round;
    FootballStatics().tipped = true;
    engine::Time::timeScale = 0.25f;
    HeardEvents events;

    Football::SpotBall(c.yards, 0, c.downs);

    EXPECT_FLOAT_EQ(FieldPosition().z, c.zAfter);
    EXPECT_EQ(YardSticks().down, c.downAfter);
    EXPECT_FLOAT_EQ(YardSticks().lineToGain, c.lineToGainAfter);
    EXPECT_EQ(gm.totalScore, c.totalScoreGained);
    EXPECT_EQ(gm.score(), c.scoreAfter);
    EXPECT_EQ(gm.opponentScore, c.opponentScoreAfter);
    EXPECT_FLOAT_EQ(gm.timeLeft, c.timeLeftAfter);
    EXPECT_EQ(gm.CompletionStreak, c.streakAfter);
    EXPECT_EQ(gm.state, c.stateAfter);
    EXPECT_FLOAT_EQ(Events().prevFieldPos, c.z);
    EXPECT_EQ(events.heard, (std::vector<std::string>{"OnPlayStop", c.outcome}));
    EXPECT_EQ(linkCalls.newPlayCalls, 1) << "the defense picks its next call once per spot";
    EXPECT_FALSE(FootballStatics().tipped);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1);
    EXPECT_FALSE(Events().touchdown || Events().safety || Events().turnover) << "PlayStop clears the flags";
    // Works out from the row whether the clock must stop: when the score is no longer 0 against 6,
    // or on a turnover. A plain gain or a first down leaves it running.
    const bool changeOfScore = c.scoreAfter != 0 || c.opponentScoreAfter != 6;
    const bool changeOfPossession = std::string(c.outcome) == "OnTurnover";
    EXPECT_EQ(gm.clockStopped, changeOfScore || changeOfPossession);
}

INSTANTIATE_TEST_SUITE_P(Spots, SpotCases, ::testing::ValuesIn(kSpots));

TEST_F(SpotBallTest, TheOpponentStartsWhereTheBallWasHandedOver) {
    GameManagerRecord& gm = GameManager();
    gm.exhibitionMode = true;
    // The opponent only gets a drive while time is left; at 0 the ball would stay with the player
    // and no start would be recorded.
    gm.timeLeft = 300;
    // opponentStart counts from the opponent's own goal line. The 61 becomes 100 - 61 = 39, while
    // the touchdown gives 20 and the safety 35.
    struct Handover {
        float z;
        int down;
        float yards;
        float opponentStart;
    };
    // A touchdown, a safety and a turnover on downs at the 61, seen from the opponent's side.
    for (const Handover& h : {Handover{90, 1, 11, 20}, Handover{3, 2, -5, 35}, Handover{60, 4, 1, 39}}) {
        Down(h.z, h.down, h.z + 5);
        Football::SpotBall(h.yards, 0, 1);
    }
    EXPECT_EQ(linkCalls.opponentStarts, (std::vector<float>{20, 35, 39}));

    // Picked off five yards deep in their end zone: their drive starts at their goal line.
    linkCalls.opponentStarts.clear();
    // The ball ends at 95 + 10 = 105, which would be 100 - 105 = -5 for the opponent and is raised
    // to 0.
    Down(95, 2, 100);
    Football::SpotBall(10, 0, 4);
    EXPECT_EQ(linkCalls.opponentStarts, (std::vector<float>{0}));
}

TEST_F(SpotBallTest, ASpottedFieldGoalTryGivesUpTheBall) {
    GameManagerRecord& gm = GameManager();
    gm.fieldGoalTry = true;
    // Second down with no gain would normally lead to third down, so the turnover can only come
    // from the try.
    Down(70, 2, 80);
    HeardEvents events;
    Football::SpotBall(0, 0, 1);
    EXPECT_EQ(events.heard, (std::vector<std::string>{"OnPlayStop", "OnTurnover"}));
    EXPECT_FLOAT_EQ(FieldPosition().z, 20);
    EXPECT_FALSE(gm.fieldGoalTry) << "the new drive is no try";
}

TEST_F(SpotBallTest, TheSidewaysSpotIsClampedToTheHashes) {
    FieldPosition().SetX(3);
    Football::SpotBall(4, 5, 1);
    EXPECT_FLOAT_EQ(FieldPosition().x(), FieldPositionRecord::MAX_X);
    Football::SpotBall(2, -20, 1);
    EXPECT_FLOAT_EQ(FieldPosition().x(), -FieldPositionRecord::MAX_X);
}

TEST_F(SpotBallTest, LongTouchdownsUnlockByTheLineOfScrimmage) {
    struct LongTd {
        float snappedAt;
        std::vector<std::string> unlocked;
    };
    // The distance is 100 less the snap line: 80 is 20 yards, 60 is 40 and 20 is 80, each exactly
    // on a limit, while 85 is 15 yards and unlocks nothing. A longer score also unlocks the
    // shorter ones, in this order.
    const LongTd cases[] = {
        {85, {}},
        {80, {"Boom"}},
        {60, {"Boom", "Boom40"}},
        {20, {"Boom", "Boom40", "Boom80"}},
    };
    for (const LongTd& c : cases) {
        SCOPED_TRACE(c.snappedAt);
        store.ClearSent();
        Down(c.snappedAt, 1, c.snappedAt + 10);
        Football::SpotBall(101 - c.snappedAt, 0, 1);
        std::vector<std::string> booms;
        for (const std::string& name : SentNames(Operation::UnlockAchievement)) {
            if (name.rfind("Boom", 0) == 0) booms.push_back(name);
        }
        EXPECT_EQ(booms, c.unlocked);
    }
}

TEST_F(SpotBallTest, CareerFiguresAreCountedAndWrittenAtOnce) {
    GameManagerRecord& gm = GameManager();
    // A touchdown converted on fourth down, with a streak of 3.
    Down(95, 4, 100);
    // One play feeds three counters: the touchdown, the fourth down converted by it and the hot
    // streak.
    gm.CompletionStreak = 3;
    Football::SpotBall(6, 0, 1);
    EXPECT_EQ(gm.saveGame.tds, 1);
    EXPECT_EQ(gm.saveGame.conversions, 1);
    EXPECT_EQ(gm.saveGame.hotstreaks, 1);
    EXPECT_TRUE(Sent(Operation::AddAchievementCount, "Touchdown"));
    EXPECT_TRUE(Sent(Operation::AddAchievementCount, "HotStreak"));
    const std::optional<SaveGame> onDisk = SaveGame::Load();
    ASSERT_TRUE(onDisk.has_value()) << "the touchdown is written to the save file";
    EXPECT_EQ(onDisk->tds, 1);
    EXPECT_EQ(onDisk->conversions, 1);
    EXPECT_EQ(onDisk->hotstreaks, 1);

    // A first down converted on fourth down.
    Down(40, 4, 42);
    Football::SpotBall(3, 0, 1);
    EXPECT_EQ(gm.saveGame.conversions, 2);
    EXPECT_TRUE(Sent(Operation::AddAchievementCount, "NoPressure"));
    EXPECT_EQ(SaveGame::Load()->conversions, 2);
}

// A career file may hold counts at the largest value a count can have; one more stops there.
TEST_F(SpotBallTest, CareerCountsAtTheirLargestValueStayThere) {
    constexpr int kLargest = 2147483647;
    GameManagerRecord& gm = GameManager();
    // One more would overflow a signed int, which is undefined behaviour. The two plays below each
    // add to conversions, and the first to all three counts.
    gm.saveGame.tds = gm.saveGame.conversions = gm.saveGame.hotstreaks = kLargest;
    Down(95, 4, 100);
    gm.CompletionStreak = 3;
    Football::SpotBall(6, 0, 1);
    Down(40, 4, 42);
    Football::SpotBall(3, 0, 1);
    EXPECT_EQ(gm.saveGame.tds, kLargest);
    EXPECT_EQ(gm.saveGame.conversions, kLargest);
    EXPECT_EQ(gm.saveGame.hotstreaks, kLargest);
    EXPECT_EQ(SaveGame::Load()->tds, kLargest);
}

TEST_F(SpotBallTest, PracticeAndExhibitionCountNothingInTheCareer) {
    GameManagerRecord& gm = GameManager();
    // Read after GameManager(), whose first use writes the file, so it is the state before any
    // play.
    const std::string saveBefore = ReadSave();
    for (bool practice : {true, false}) {
        gm.practiceMode = practice;
        gm.exhibitionMode = !practice;
        gm.timeLeft = 0;  // no opponent drive
        Down(95, 4, 100);
        gm.CompletionStreak = 3;
        Football::SpotBall(6, 0, 1);
    }
    EXPECT_EQ(gm.saveGame.tds, 0);
    EXPECT_EQ(gm.saveGame.conversions, 0);
    EXPECT_EQ(gm.saveGame.hotstreaks, 0);
    EXPECT_EQ(ReadSave(), saveBefore);
    EXPECT_TRUE(SentNames(Operation::AddAchievementCount).empty());
    // Two touchdowns of 7 points each, one in each mode.
    EXPECT_EQ(gm.score(), 14) << "the scores still count";
}

TEST_F(SpotBallTest, InfernoAtTenInARow) {
    GameManagerRecord& gm = GameManager();
    // The order matters: sent names pile up between the cases, so 9 has to run before 10. A spot
    // does not raise the streak by itself, so the value set here is the one judged.
    for (int streak : {9, 10}) {
        gm.CompletionStreak = streak;
        Down(20, 1, 30);
        Football::SpotBall(3, 0, 1);
        EXPECT_EQ(Sent(Operation::UnlockAchievement, "Inferno"), streak == 10) << streak;
    }
}

TEST_F(SpotBallTest, ASafetyIsRemembered) {
    Down(3, 2, 13);
    Football::SpotBall(-5, 0, 1);
    // This flag outlasts the play, unlike Events().safety, which is cleared when play stops.
    EXPECT_TRUE(GameManager().hasSafety);
    EXPECT_EQ(GameManager().opponentScore, 8);
}
