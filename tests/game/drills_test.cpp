// What each drill's start writes into the match record before its field loads, and the arcade
// build's objects, which this build switches off.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/drills.h"
#include "tests/game/game_fixture.h"

namespace {

// The record as a league match left it, with a value in every field a drill may or may not write.
void LeaveALeagueMatchBehind() {
    GameManagerRecord& gm = GameManager();
    gm.practiceMode = false;
    gm.exhibitionMode = true;
    // As the field-goal challenge leaves it.
    gm.fieldGoalTry = true;
    gm.clockStopped = true;
    gm.state = PlayState::GameOver;
    gm.timeLeft = 12;
    gm.SetScore(21);
    gm.opponentScore = 13;
    gm.CompletionStreak = 4;
    gm.seriesStats.passAttempts = 9;
    FieldPosition().z = 47;
    FieldPosition().SetX(3);
    YardSticks().down = 3;
    YardSticks().lineToGain = 52;
    FieldPosition().OnReset.Add(&gm, "Reset", [] {});
}

struct DrillCase {
    Drill drill;
    bool exhibitionMode;
    bool fieldGoalTry;
    bool clockStopped;
    PlayState state;
    float timeLeft;
    int opponentScore;
    float ballZ;
    float ballX;
    int down;
    int seriesAttempts;
    const char* scene;
};

constexpr float kEndless = std::numeric_limits<float>::max();

// Every drill's row; the values a drill leaves alone are the match's from above. Every drill
// writes the field-goal try, which the Part's table leaves alone outside the field-goal challenge:
// left set, it would make the next drill's first spot a turnover.
const DrillCase kCases[] = {
    {Drill::Practice, false, false, false, PlayState::BonusTime, 30, 13, 80, 0, 3, 9, "FieldPractice"},
    {Drill::QBChallenge, false, false, false, PlayState::BonusTime, 30, 13, 20, 0, 3, 9, "FieldPracticeQBChallenge"},
    {Drill::FieldGoalChallenge, true, true, false, PlayState::BonusTime, 30, 13, 70, 0, 3, 9,
     "FieldPracticeFieldGoalChallenge"},
    {Drill::ReceiverChallenge, false, false, false, PlayState::Snapped, 30, 13, 20, 0, 3, 9,
     "FieldPracticeReceiverChallenge"},
    {Drill::PlayTest, false, false, true, PlayState::Start, kEndless, 1000000001, 47, 3, 1, 0, "FieldPlayTest"},
};

}  // namespace

using DrillSetupTest = GameTest;

TEST_F(DrillSetupTest, EachDrillWritesItsRowAndLeavesTheRestAsItWas) {
    for (const DrillCase& c : kCases) {
        SCOPED_TRACE(DrillName(c.drill));
        LeaveALeagueMatchBehind();
        PrepareDrill(c.drill);
        const GameManagerRecord& gm = GameManager();
        EXPECT_TRUE(gm.practiceMode) << "nothing a drill does counts in the career";
        EXPECT_EQ(gm.exhibitionMode, c.exhibitionMode);
        EXPECT_EQ(gm.fieldGoalTry, c.fieldGoalTry);
        EXPECT_EQ(gm.clockStopped, c.clockStopped);
        EXPECT_EQ(gm.state, c.state);
        EXPECT_EQ(gm.timeLeft, c.timeLeft);
        EXPECT_EQ(gm.score(), 0);
        EXPECT_EQ(gm.opponentScore, c.opponentScore);
        EXPECT_EQ(gm.CompletionStreak, 0);
        EXPECT_EQ(FieldPosition().z, c.ballZ);
        EXPECT_EQ(FieldPosition().x(), c.ballX);
        EXPECT_EQ(YardSticks().down, c.down);
        EXPECT_EQ(gm.seriesStats.passAttempts, c.seriesAttempts);
        EXPECT_TRUE(FieldPosition().OnReset.empty()) << "the scene being left keeps no reset listener";
        EXPECT_STREQ(DrillSetupOf(c.drill).scene, c.scene);
    }
}

TEST_F(DrillSetupTest, ThePlayTestStartsFirstAndTenFromWhereTheBallStands) {
    LeaveALeagueMatchBehind();
    PrepareDrill(Drill::PlayTest);
    EXPECT_EQ(YardSticks().down, 1);
    EXPECT_FLOAT_EQ(YardSticks().lineToGain, 57);
}

TEST_F(DrillSetupTest, ALeagueMatchAfterTheFieldGoalChallengeIsAPlainMatchAgain) {
    PrepareDrill(Drill::FieldGoalChallenge);
    GameManager().NewGame();
    EXPECT_FALSE(GameManager().exhibitionMode);
    EXPECT_FALSE(GameManager().fieldGoalTry);
    EXPECT_FALSE(GameManager().practiceMode);
}

TEST_F(DrillSetupTest, DrillsAreNamedOnTheCommandLineInAnyCase) {
    for (int i = 0; i < DRILL_COUNT; ++i) {
        Drill found = Drill::Practice;
        const std::string upper = [&] {
            std::string name = DrillName(static_cast<Drill>(i));
            for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return name;
        }();
        ASSERT_TRUE(DrillNamed(upper.c_str(), found)) << upper;
        EXPECT_EQ(found, static_cast<Drill>(i));
    }
    Drill untouched = Drill::QBChallenge;
    EXPECT_FALSE(DrillNamed("scrimmage", untouched));
    EXPECT_FALSE(DrillNamed("", untouched));
    EXPECT_EQ(untouched, Drill::QBChallenge);
}

using ArcadeToggleTest = GameTest;

TEST_F(ArcadeToggleTest, AnArcadeObjectSwitchesItselfOffAsItStartsUnlessTheBuildIsArcade) {
    for (const bool arcade : {false, true}) {
        ArcadeToggleGlobals().isArcade = arcade;
        engine::GameObject& sign = *engine::GameObject::Create(arcade ? "Arcade Sign" : "Sign");
        sign.AddComponent<ArcadeToggle>();
        EXPECT_TRUE(sign.activeSelf()) << "it waits for its start";
        Step();
        EXPECT_EQ(sign.activeSelf(), arcade);
    }
}
