#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

testing_support::ProgramResult SimDrill(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"sim", "drill"});
    return testing_support::RunProgram(GRIDIRON_EXE, arguments);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Each drill, pressed by the bot's hand in the locker room, plays on its own field to its end back
// in the locker room (the play test, which never ends, until the bot takes its helmet off),
// recording nothing in the career.
TEST(DrillSimTest, EveryDrillPlaysFromItsButtonToItsEnd) {
    struct Case {
        const char* name;
        const char* field;
        const char* result;
        bool bonusTime;  // played with bonus balls at rings
        bool bonusAfterWin = false;  // a win by a touchdown leads into its bonus round
    };
    for (const Case& c : {Case{"practice", "FieldPractice", "ended", true},
                          Case{"qb", "FieldPracticeQBChallenge", "ended", true},
                          Case{"FieldGoal", "FieldPracticeFieldGoalChallenge", "ended", true},
                          Case{"receiver", "FieldPracticeReceiverChallenge", "ended", false, true},
                          Case{"playtest", "FieldPlayTestAmazons", "left", false}}) {
        const auto run = SimDrill({c.name, "--league", "3", "--plays", "3", "--json"});
        EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        EXPECT_TRUE(Has(run.out, std::string("\"field\": \"") + c.field + "\"")) << run.out;
        EXPECT_TRUE(Has(run.out, std::string("\"result\": \"") + c.result + "\"")) << run.out;
        EXPECT_TRUE(Has(run.out, "\"careerPassAttempts\": 0")) << run.out;
        EXPECT_TRUE(Has(run.out, "\"endScene\": \"LockerRoom\"")) << run.out;
        const bool rings = c.bonusTime || (c.bonusAfterWin && Has(run.out, "\"OnTouchdown\""));
        EXPECT_EQ(Has(run.out, "\"ringsHit\": 0,"), !rings) << "the bot throws at the rings: " << run.out;
    }
}

TEST(DrillSimTest, TheBotPlaysTheReceiverChallengeAndTheSameSeedPlaysItAgain) {
    const auto first = SimDrill({"receiver", "--seed", "4"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(Has(first.out, "  play  1  On")) << "the bot takes the snapped ball and plays:\n" << first.out;
    EXPECT_TRUE(Has(first.out, "Result: ended, back to LockerRoom")) << first.out;
    EXPECT_EQ(first.out, SimDrill({"receiver", "--seed", "4"}).out);

    const auto test = SimDrill({"playtest", "--plays", "2"});
    ASSERT_EQ(test.exitCode, 0) << test.err;
    EXPECT_TRUE(Has(test.out, "left after 2 plays, the helmet taken off, back to LockerRoom")) << test.out;
}

TEST(DrillSimTest, AnUnknownDrillIsRefusedWithTheNamesThatExist) {
    const auto run = SimDrill({"scrimmage"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Has(run.err, "unknown drill 'scrimmage'")) << run.err;
    EXPECT_TRUE(Has(run.err, "practice, qb, fieldgoal, receiver, playtest")) << run.err;
}

// A count of plays out of range is refused with a range a person can read.
TEST(DrillSimTest, APlayTestOfNoPlaysIsRefusedWithTheRange) {
    const auto run = SimDrill({"playtest", "--plays", "0"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(Has(run.err, "--plays: Value 0 not in range 1 to")) << run.err;
}
