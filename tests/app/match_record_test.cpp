/*
 * Runs the game program's sim match command as a child process and checks what it prints, mostly
 * the JSON record. Constant tables give the kind of each field; one recursive walk holds a parsed
 * record against them, another looks up the same keys in the README, so program, tables and README
 * have to change together. The first test also recomputes the record's arithmetic: clocks, yards
 * and scores must agree within a play, from one play to the next and with the match's totals. The
 * tests share nothing but those tables, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace {

using nlohmann::json;

json MatchRecord(int round, int seed) {
    const auto run = testing_support::RunProgram(
        GRIDIRON_EXE, {"sim", "match", "--round", std::to_string(round), "--seed", std::to_string(seed), "--json"});
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns json. After a failed run the parse below throws if the output is no
    // JSON, which ends the test as well.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
}

// `value` has exactly the keys of `shape`, each with a value of the same kind; nested objects alike.
void ExpectShape(const json& value, const json& shape, const std::string& where) {
    // The two loops look in opposite directions: this one reports keys the record has and the
    // table lacks, the next one keys the table has and the record lacks.
    for (const auto& [key, field] : value.items()) {
        EXPECT_TRUE(shape.contains(key)) << where << " has \"" << key << "\", which the schema does not list";
    }
    for (const auto& [key, kind] : shape.items()) {
        // Fatal, since `at` would throw on a missing key. It leaves only this call, so callers
        // wrap the walk in ASSERT_NO_FATAL_FAILURE. A null where a nested object is due has no
        // keys and fails here too.
        ASSERT_TRUE(value.contains(key)) << where << " has no \"" << key << "\"";
        const json& field = value.at(key);
        if (kind.is_object()) {
            ExpectShape(field, kind, where + "." + key);
        } else if (kind == "number") {
            // is_number takes 3 as well as 2.5, so a whole yardage passes. The integer branch
            // below refuses 3.0, which the parser stores as floating point.
            EXPECT_TRUE(field.is_number()) << where << "." << key << " = " << field;
        } else if (kind == "integer") {
            EXPECT_TRUE(field.is_number_integer()) << where << "." << key << " = " << field;
        } else if (kind == "bool") {
            EXPECT_TRUE(field.is_boolean()) << where << "." << key << " = " << field;
        } else if (kind == "string") {
            EXPECT_TRUE(field.is_string()) << where << "." << key << " = " << field;
        } else if (kind == "string?") {
            EXPECT_TRUE(field.is_string() || field.is_null()) << where << "." << key << " = " << field;
        } else if (kind == "array") {
            // Looks no further than the array itself; the test walks the elements and gives each
            // one its own shape.
            EXPECT_TRUE(field.is_array()) << where << "." << key;
        } else if (kind == "object?") {
            EXPECT_TRUE(field.is_object() || field.is_null()) << where << "." << key;
        }
    }
}

// Has to stand above kPlay: constants at namespace scope are initialised from top to bottom within
// a file, and kPlay copies this one twice.
const json kSnapshot = {{"play", "integer"},     {"mirrored", "bool"},       {"yardLine", "number"},
                        {"down", "integer"},     {"lineToGain", "number"},   {"clock", "number"},
                        {"score", "integer"},    {"opponentScore", "integer"}, {"totalScore", "integer"},
                        {"completionStreak", "integer"}};

// A braced list whose items are all pairs starting with a string becomes a json object. So the
// nested lists, such as the one for spot, are objects themselves and make ExpectShape and
// ExpectDocumented recurse.
const json kPlay = {
    {"before", kSnapshot},
    {"after", kSnapshot},
    {"outcome", "string?"},
    {"yards", "number"},
    {"thrown", "bool"},
    {"targeted", "integer"},
    {"caughtBy", "string?"},
    {"releaseSpeed", "number"},
    {"releaseAngle", "number"},
    {"snapClock", "number"},
    {"spotClock", "number"},
    {"clockPenalty", "number"},
    {"duration", "number"},
    {"pocket", "number"},
    {"spot", {{"yards", "number"}, {"lateral", "number"}, {"downs", "integer"}}},
    {"ended", "string"},
    {"downAt", {{"x", "number"}, {"z", "number"}}},
    {"flags",
     {{"sacked", "bool"},
      {"incomplete", "bool"},
      {"intercepted", "bool"},
      {"deflected", "bool"},
      {"outOfBounds", "bool"},
      {"touchdown", "bool"},
      {"safety", "bool"},
      {"turnover", "bool"}}},
    {"credited",
     {{"attempts", "integer"},
      {"completions", "integer"},
      {"yards", "number"},
      {"touchdowns", "integer"},
      {"interceptions", "integer"},
      {"rushYards", "number"}}},
};

// Applied only once a match is known to be won, as kMatch lets bonusRound be null otherwise.
const json kBonusRound = {{"winBonus", "integer"}, {"clock", "number"},   {"points", "integer"},
                          {"ringsHit", "integer"}, {"goldRings", "integer"}, {"bonusReceivers", "integer"}};

// The plays and the bonus round have just their outer kind here. Their fields are in kPlay and
// kBonusRound, which the tests apply separately, so a new field of a play belongs there.
const json kMatch = {
    {"team", "string"},
    {"opponent", "string"},
    {"round", "integer"},
    {"seed", "integer"},
    {"bot", "string"},
    {"result",
     {{"outcome", "string"},
      {"score", "integer"},
      {"opponentScore", "integer"},
      {"totalScore", "integer"},
      {"nextScene", "string"},
      {"simulatedSeconds", "number"}}},
    {"passing",
     {{"attempts", "integer"},
      {"completions", "integer"},
      {"yards", "number"},
      {"touchdowns", "integer"},
      {"interceptions", "integer"},
      {"rating", "number"}}},
    {"plays", "array"},
    {"bonusRound", "object?"},
};

// The rows of the README's table of the record's fields.
std::string RecordTableOfTheReadme() {
    std::ifstream file(GRIDIRON_README);
    // A file that does not open gives no lines and so an empty table, which the calling test
    // asserts against.
    EXPECT_TRUE(file) << GRIDIRON_README;
    std::string line, table;
    bool inSection = false;
    while (std::getline(file, line)) {
        // rfind with position 0 can match only at the start of the line, so a mention of the
        // heading in the middle of a sentence does not open the section.
        if (line.rfind("The match record (`sim match --json`)", 0) == 0) inSection = true;
        if (inSection && line.rfind("|", 0) == 0) table += line + "\n";
        // Lines between the heading and the table are passed over while the table is still empty.
        // The first line after it that is no row ends the reading, which keeps the README's later
        // tables out.
        if (inSection && !table.empty() && line.rfind("|", 0) != 0) break;
    }
    return table;
}

// Every key of `shape`, nested ones too, is named in `text` as `key`.
void ExpectDocumented(const json& shape, const std::string& text, const std::string& where) {
    for (const auto& [key, kind] : shape.items()) {
        // Three spellings count. For the key yards inside a play's spot they are yards, yards[]
        // and plays[].spot.yards, each between backquotes, so a longer name that merely contains
        // the key does not pass.
        const bool named = text.find("`" + key + "`") != std::string::npos ||
                           text.find("`" + key + "[]`") != std::string::npos ||
                           text.find("`" + where + key + "`") != std::string::npos;
        EXPECT_TRUE(named) << where << key << " is not in the README's table";
        if (kind.is_object()) ExpectDocumented(kind, text, where + key + ".");
    }
}

}  // namespace

// The record of a match holds every field the README lists, and its parts agree with each other the
// way the rules say: what an auditor replaying the rules from the record relies on.
TEST(MatchRecordTest, EveryPlayCarriesItsFieldsAndTheyAddUp) {
    int plays = 0, catches = 0, bonusRounds = 0, ringsHit = 0;
    // Together these matches must give at least one win, one ring hit and one named catch, or the
    // totals checked after the loop fail. A change to the game's balance may therefore call for
    // other pairs.
    for (const auto& [round, seed] : std::vector<std::pair<int, int>>{{0, 12}, {0, 14}, {2, 5}, {2, 23}, {4, 36}, {6, 3}}) {
        SCOPED_TRACE("round " + std::to_string(round) + " seed " + std::to_string(seed));
        const json match = MatchRecord(round, seed);
        // Stops the test when the walk failed fatally. The lines below use [] on a const json,
        // which requires that the key is there.
        ASSERT_NO_FATAL_FAILURE(ExpectShape(match, kMatch, "match"));
        EXPECT_EQ(match["round"], round) << "one round numbering for the option and the record";
        const json& list = match["plays"];
        ASSERT_TRUE(list.is_array());
        ASSERT_FALSE(list.empty());
        int attempts = 0, completions = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& play = list[i];
            const std::string where = "play " + std::to_string(i);
            ASSERT_NO_FATAL_FAILURE(ExpectShape(play, kPlay, where));
            ++plays;
            const json& before = play["before"];
            const json& after = play["after"];
            EXPECT_EQ(play["snapClock"], before["clock"]) << where;
            // For example, a spot clock of 50 with a penalty of 2.5 must leave 47.5 on the clock
            // after the play.
            EXPECT_NEAR(play["spotClock"].get<double>() - play["clockPenalty"].get<double>(),
                        after["clock"].get<double>(), 2e-3)
                << where;
            // The clock runs down, so it can't show more at the spot than at the snap, and a
            // penalty can only take time away; the small margins leave room for inexact decimals.
            EXPECT_LE(play["spotClock"].get<double>(), play["snapClock"].get<double>() + 1e-3) << where;
            EXPECT_GE(play["clockPenalty"].get<double>(), -1e-3) << where;
            // The play and mirror shown are the ones snapped: the play seen after is the same.
            EXPECT_EQ(before["play"], after["play"]) << where;
            EXPECT_EQ(before["mirrored"], after["mirrored"]) << where;
            const json& flags = play["flags"];
            const json& credited = play["credited"];
            // Touchdowns and plays without a throw are left out, so caughtBy may be null for them
            // even with a completion credited.
            if (credited["completions"] == 1 && !flags["touchdown"].get<bool>() && play["thrown"].get<bool>()) {
                EXPECT_TRUE(play["caughtBy"].is_string()) << where << " a completion names its catcher";
                ++catches;
            }
            if (flags["intercepted"].get<bool>()) {
                // Exactly 4 is expected, whichever down the ball was thrown on.
                EXPECT_EQ(play["spot"]["downs"], 4) << where;
                EXPECT_EQ(credited["interceptions"], 1) << where;
            }
            // From the 30 a gain of 7.5 must lead to 37.5. After a touchdown, a safety or a
            // turnover the next yard line does not follow from the yards gained, so the sum is not
            // asked for.
            if (!flags["touchdown"].get<bool>() && !flags["safety"].get<bool>() && !flags["turnover"].get<bool>()) {
                EXPECT_NEAR(before["yardLine"].get<double>() + play["spot"]["yards"].get<double>(),
                            after["yardLine"].get<double>(), 2e-3)
                    << where;
            }
            if (i + 1 < list.size()) {
                // The clock waits for the next snap only after a play that stopped it.
                const bool stopped = flags["incomplete"].get<bool>() || flags["outOfBounds"].get<bool>() ||
                                     flags["touchdown"].get<bool>() || flags["safety"].get<bool>() ||
                                     flags["turnover"].get<bool>();
                // Positive when time ran off between the plays: 40.0 after this one and 38.5 at
                // the next snap make 1.5 seconds waited.
                const double waited = after["clock"].get<double>() - list[i + 1]["before"]["clock"].get<double>();
                if (stopped) {
                    EXPECT_NEAR(waited, 0, 1e-3) << where;
                } else {
                    EXPECT_GT(waited, 0.1) << where << " " << play["ended"];
                }
                // Points belong to the play that earned them, so nothing may be added between one
                // play's end and the next one's start.
                EXPECT_EQ(after["score"], list[i + 1]["before"]["score"]) << where;
                EXPECT_EQ(after["totalScore"], list[i + 1]["before"]["totalScore"]) << where;
            }
            attempts += credited["attempts"].get<int>();
            completions += credited["completions"].get<int>();
        }
        const json& result = match["result"];
        const json& last = list.back()["after"];
        EXPECT_EQ(result["score"], last["score"]) << "the score as the match was decided";
        EXPECT_EQ(result["opponentScore"], last["opponentScore"]);
        EXPECT_EQ(match["passing"]["attempts"], attempts);
        EXPECT_EQ(match["passing"]["completions"], completions);
        if (result["outcome"] == "win") {
            EXPECT_GT(result["score"].get<int>(), result["opponentScore"].get<int>());
            ASSERT_TRUE(match["bonusRound"].is_object());
            const json& bonus = match["bonusRound"];
            ASSERT_NO_FATAL_FAILURE(ExpectShape(bonus, kBonusRound, "bonusRound"));
            EXPECT_GE(bonus["clock"].get<double>(), 10);
            EXPECT_LE(bonus["clock"].get<double>(), 30);
            // Paid as the win is decided, never counted into the last play.
            const int left = static_cast<int>(last["clock"].get<double>());
            // With 45.8 seconds left in round 2, left is 45, integer division makes it 22, and the
            // bonus is (22 + 60) * 3 = 246. The factor is round + 1 because rounds count from 0.
            EXPECT_EQ(bonus["winBonus"], (left / 2 + 60) * (round + 1));
            // The win bonus and the ring points come on top of the last play's total, which is why
            // only score and opponentScore were compared with that play directly above.
            EXPECT_EQ(result["totalScore"].get<int>(),
                      last["totalScore"].get<int>() + bonus["winBonus"].get<int>() + bonus["points"].get<int>());
            // A ring pays 1 or 2, a gold ring 5, a bonus receiver's catch 7.
            const int rings = bonus["ringsHit"].get<int>();
            const int fixed = 5 * bonus["goldRings"].get<int>() + 7 * bonus["bonusReceivers"].get<int>();
            EXPECT_GE(bonus["points"].get<int>(), rings + fixed);
            // Four rings, one gold ring and one receiver give a fixed part of 12, so the points
            // must lie between 16 and 20.
            EXPECT_LE(bonus["points"].get<int>(), 2 * rings + fixed);
            ringsHit += rings;
            ++bonusRounds;
        } else {
            EXPECT_TRUE(match["bonusRound"].is_null());
        }
    }
    // Most checks above stand behind a condition. These totals make sure that the conditions were
    // met at all and the test did not pass by checking nothing.
    EXPECT_GT(plays, 20);
    EXPECT_GT(catches, 0);
    EXPECT_GT(bonusRounds, 0);
    EXPECT_GT(ringsHit, 0) << "the bot throws at the rings in bonus time";
}

TEST(MatchRecordTest, TheReadmeNamesEveryFieldOfTheRecord) {
    const std::string table = RecordTableOfTheReadme();
    ASSERT_FALSE(table.empty());
    // The last argument is the path in front of each key. It is empty for the record's own fields
    // and lets the other two tables match a full path such as plays[].yards.
    ExpectDocumented(kMatch, table, "");
    ExpectDocumented(kPlay, table, "plays[].");
    ExpectDocumented(kBonusRound, table, "bonusRound.");
}

TEST(MatchRecordTest, ThePlayByPlayCountsRoundsAsTheOptionDoes) {
    const auto run = testing_support::RunProgram(GRIDIRON_EXE, {"sim", "match", "--round", "3", "--seed", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The round must come back as the 3 that was passed, not as 4, and a run without --bot must
    // name the good bot.
    EXPECT_NE(run.out.find(", round 3, seed 2, good bot"), std::string::npos) << run.out;
}

// Whatever its skill, the bot never stands in the pocket beyond a few seconds: it throws, runs or
// throws the ball away, and the rush cannot be waited out.
TEST(MatchRecordTest, NoQuarterbackPlayOfTheBotLastsLong) {
    struct Bound {
        const char* skill;
        float pocket;  // seconds behind the line, at most
    };
    // The bound tightens as the skill rises. Three skills, three rounds and three seeds make 27
    // runs of the program, so a longer list here costs time quickly.
    for (const Bound& bound : {Bound{"novice", 8}, Bound{"good", 6}, Bound{"expert", 4.5f}}) {
        for (const int round : {0, 3, 6}) {
            for (const int seed : {1, 2, 3}) {
                SCOPED_TRACE(std::string(bound.skill) + " round " + std::to_string(round) + " seed " +
                             std::to_string(seed));
                const auto run = testing_support::RunProgram(
                    GRIDIRON_EXE, {"sim", "match", "--round", std::to_string(round), "--seed", std::to_string(seed),
                                   "--bot", bound.skill, "--json"});
                ASSERT_EQ(run.exitCode, 0) << run.err;
                const json match = json::parse(run.out);
                EXPECT_EQ(match["bot"], bound.skill);
                for (const json& play : match["plays"]) {
                    EXPECT_LE(play["pocket"].get<double>(), bound.pocket) << play.dump();
                    // The whole play has one bound for all skills, which also catches a play that
                    // drags on after the ball has left the pocket.
                    EXPECT_LE(play["duration"].get<double>(), 20) << play.dump();
                }
            }
        }
    }
}
