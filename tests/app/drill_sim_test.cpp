#include <gtest/gtest.h>

#include <regex>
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
                          // Its balls are kicked through the posts instead (below).
                          Case{"FieldGoal", "FieldPracticeFieldGoalChallenge", "ended", false},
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

// In the field-goal challenge every point comes from a ball kicked through the far posts, by a bot
// of every skill, over its whole clock.
TEST(DrillSimTest, TheBotKicksFieldGoalsThroughThePostsInTheFieldGoalChallenge) {
    const auto number = [](const std::string& json, const std::string& key) {
        std::smatch match;
        return std::regex_search(json, match, std::regex("\"" + key + "\": ([0-9]+)")) ? std::stoi(match[1]) : -1;
    };
    for (const char* bot : {"novice", "good", "expert"}) {
        for (const char* seed : {"1", "3"}) {
            SCOPED_TRACE(std::string(bot) + " bot, seed " + seed);
            const auto run = SimDrill({"fieldgoal", "--bot", bot, "--seed", seed, "--json"});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_TRUE(Has(run.out, "\"result\": \"ended\"")) << run.out;
            const int fieldGoals = number(run.out, "fieldGoals");
            // A kick a second at least over the 30-second clock.
            EXPECT_GE(fieldGoals, 20) << run.out;
            EXPECT_EQ(number(run.out, "score"), 3 * fieldGoals) << run.out;
        }
    }
    const auto text = SimDrill({"fieldgoal", "--seed", "3"});
    EXPECT_TRUE(std::regex_search(text.out, std::regex("Field goals: [0-9]+ good"))) << text.out;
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
