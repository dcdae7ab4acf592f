/*
 * Compares the default defensive packages with a design table kept as text, then checks how their
 * random values are rolled. The table is split into rows of strings, and a map from field name to
 * formatter writes each package value in the table's own notation, so the comparison is between
 * strings. The later tests cover the rolling: values are zero or false until the first roll,
 * ranges stay within their ends, option entries come up independently at their chance, and NewPlay
 * rolls them together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/ai/defense_package.h"
#include "tests/game/game_fixture.h"

namespace {

// The design table of the defensive packages, one column per league round. A range is written
// min-max, an option chance (size), anything else is a plain number.
const char* const PACKAGE_TABLE = R"(
| tackleboxWidth | 6 | 6 | 6 | 6 | 6 | 6 | 6 | 6 |
| gapLength | 0–1 | 0–1.5 | 0–2 | 0–2.5 | 0–3 | 0.25–3 | 0.5–3 | 0.5–3 |
| linemenOffset | 0.75–1.25 | 0.75–1.25 | 0.75–1.25 | 0.75–1.25 | 0.75–1.25 | 0.75–1.25 | 0.75–1.25 | 0.75–1.25 |
| linebackerOffset | 4–7 | 3–6 | 3–5 | 3–5 | 3–5 | 3–5 | 3–5 | 3–5 |
| linebackerCreep | 0.5–1 | 0.5–1 | 0.25–1 | 0.25–1 | 0.25–1 | 0.25–1 | 0.25–1 | 0.25–1 |
| linebackerBlitz | 0.8 (2) | 0.7 (2) | 0.4 (2) | 0.4 (2) | 0.4 (2) | 0.4 (2) | 0.4 (2) | 0.4 (2) |
| linebackerDrop | 0.9 (2) | 0.85 (2) | 0.8 (2) | 0.8 (2) | 0.8 (2) | 0.8 (2) | 0.8 (2) | 0.8 (2) |
| safetySpacing | 3–10 | 3–10 | 3–8 | 3–8 | 3–8 | 3–8 | 3–8 | 3–8 |
| safetyOffset | 12.5–20 | 12.5–18 | 10–15 | 10–15 | 10–15 | 10–15 | 10–15 | 10–15 |
| safetyCreep | 1–2 | 1–2 | 1–2 | 1–2 | 1–2 | 1–2 | 1–2 | 1–2 |
| zoneHelp | 10 | 10 | 10 | 10 | 10 | 10 | 10 | 10 |
| zoneCreep | 5–8 | 4–7 | 3–5 | 3–5 | 3–5 | 3–5 | 3–5 | 3–5 |
| backOffset | 3–7 | 1.5–5 | 0.75–3 | 0.75–3 | 0.75–3 | 0.75–3 | 0.75–3 | 0.75–3 |
| backCreep | 0–0.25 | 0–0.25 | 0–0.25 | 0–0.25 | 0–0.25 | 0–0.25 | 0–0.25 | 0–0.25 |
| backZone | 0.1 (5) | 0.2 (5) | 0.2 (5) | 0.2 (5) | 0.2 (5) | 0.2 (5) | 0.2 (5) | 0.2 (5) |
| backSpacing | 2.333–3 | 2–2.666 | 1.666–2.333 | 1.333–2 | 1.1–1.666 | 1.1–1.666 | 1.1–1.666 | 1.1–1.666 |
| backUnderForce | 0.8 (7) | 0.7 (7) | 0.35 (7) | 0.35 (7) | 0.35 (7) | 0.35 (7) | 0.35 (7) | 0.35 (7) |
| backInsideForce | 0.5 (7) | 0.5 (7) | 0.5 (7) | 0.5 (7) | 0.5 (7) | 0.5 (7) | 0.5 (7) | 0.5 (7) |
| cornerBlitz | 0.25 (2) | 0.25 (2) | 0.2 (2) | 0.2 (2) | 0.2 (2) | 0.2 (2) | 0.2 (2) | 0.2 (2) |
| cornerZone | 0.1 (2) | 0.2 (2) | 0.35 (2) | 0.35 (2) | 0.35 (2) | 0.35 (2) | 0.35 (2) | 0.35 (2) |
| interceptionChance | 10 | 20 | 30 | 40 | 50 | 60 | 70 | 70 |
)";

// Strips spaces only, and turns a blank cell into an empty string. For " 0.8 (2) " the first
// character kept is at 1 and the last at 7, so seven characters remain and the space inside stays.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The rows of the table: field name, then its eight cells.
std::vector<std::vector<std::string>> TableRows() {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(PACKAGE_TABLE);
    std::string line;
    while (std::getline(lines, line)) {
        // The raw string begins with a line break, so its first line is empty.
        if (line.empty()) continue;
        std::vector<std::string> cells;
        std::istringstream parts(line);
        std::string cell;
        std::getline(parts, cell, '|');  // before the first bar
        while (std::getline(parts, cell, '|')) {
            // Each row opens with a blank cell before the field name. Dropping blank cells puts
            // the name at index 0 and round r at index r + 1. It also means that a value left out
            // of the table shortens the row, which the width check then catches.
            if (!Trim(cell).empty()) cells.push_back(Trim(cell));
        }
        rows.push_back(cells);
    }
    return rows;
}

// One package field as the table writes it.
using CellOf = std::function<std::string(const DefensePackage&)>;

// Stream output uses six significant digits and drops trailing zeros, so 2.333f comes out as
// "2.333" and 6 as "6". Table cells must be written the same way, without a padded "0.50".
std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
// The three cell makers take a pointer to a member and return a function that reads that member
// from whichever package it is given, so one entry serves all rounds.
CellOf FloatCell(float DefensePackage::*field) {
    return [field](const DefensePackage& p) { return Number(p.*field); };
}
CellOf RangeCell(Range DefensePackage::*field) {
    // The dash must be the same character as in the table; a plain hyphen would make every range
    // cell differ.
    return [field](const DefensePackage& p) { return Number((p.*field).min) + "–" + Number((p.*field).max); };
}
CellOf OptionCell(Option DefensePackage::*field) {
    return [field](const DefensePackage& p) {
        // The size is the number of entries the option holds, whether or not they are active, so
        // the text is the same before and after a roll.
        return Number((p.*field).chance) + " (" + std::to_string((p.*field).active.size()) + ")";
    };
}

// Built once and returned by reference. The lookup below compares an iterator from one call with
// end() from another, which is valid only because both come from the same map.
const std::map<std::string, CellOf>& Fields() {
    static const std::map<std::string, CellOf> fields = {
        {"tackleboxWidth", FloatCell(&DefensePackage::tackleboxWidth)},
        {"gapLength", RangeCell(&DefensePackage::gapLength)},
        {"linemenOffset", RangeCell(&DefensePackage::linemenOffset)},
        {"linebackerOffset", RangeCell(&DefensePackage::linebackerOffset)},
        {"linebackerCreep", RangeCell(&DefensePackage::linebackerCreep)},
        {"linebackerBlitz", OptionCell(&DefensePackage::linebackerBlitz)},
        {"linebackerDrop", OptionCell(&DefensePackage::linebackerDrop)},
        {"safetySpacing", RangeCell(&DefensePackage::safetySpacing)},
        {"safetyOffset", RangeCell(&DefensePackage::safetyOffset)},
        {"safetyCreep", RangeCell(&DefensePackage::safetyCreep)},
        {"zoneHelp", FloatCell(&DefensePackage::zoneHelp)},
        {"zoneCreep", RangeCell(&DefensePackage::zoneCreep)},
        {"backOffset", RangeCell(&DefensePackage::backOffset)},
        {"backCreep", RangeCell(&DefensePackage::backCreep)},
        {"backZone", OptionCell(&DefensePackage::backZone)},
        {"backSpacing", RangeCell(&DefensePackage::backSpacing)},
        {"backUnderForce", OptionCell(&DefensePackage::backUnderForce)},
        {"backInsideForce", OptionCell(&DefensePackage::backInsideForce)},
        {"cornerBlitz", OptionCell(&DefensePackage::cornerBlitz)},
        {"cornerZone", OptionCell(&DefensePackage::cornerZone)},
        {"interceptionChance", FloatCell(&DefensePackage::interceptionChance)},
    };
    return fields;
}

}  // namespace

using DefensePackageTest = GameTest;

// A new package field needs both a table row and an entry in Fields(), or the count or the lookup
// fails.
TEST_F(DefensePackageTest, EveryCellOfThePackageTableIsThePackageValue) {
    const auto packages = DefaultDefensePackages();
    const auto rows = TableRows();
    ASSERT_EQ(rows.size(), Fields().size()) << "one row per package field";
    for (const auto& row : rows) {
        // Asserted before the cells are read: a short row ends the test here instead of being
        // indexed past its end.
        ASSERT_EQ(row.size(), 1u + DEFENSE_PACKAGE_COUNT) << row.front();
        const auto field = Fields().find(row.front());
        ASSERT_NE(field, Fields().end()) << row.front();
        for (int round = 0; round < DEFENSE_PACKAGE_COUNT; ++round) {
            EXPECT_EQ(field->second(packages[static_cast<size_t>(round)]), row[static_cast<size_t>(round) + 1])
                << row.front() << " in round " << round;
        }
    }
}

// A freshly built package holds zeros and false entries. NewPlayRollsEveryRangeAndOption relies on
// this when it takes a value above 0 as proof of a roll.
TEST_F(DefensePackageTest, NothingIsRolledBeforeTheFirstCall) {
    for (const DefensePackage& p : DefaultDefensePackages()) {
        EXPECT_EQ(p.gapLength.value, 0);
        EXPECT_EQ(p.backSpacing.value, 0);
        for (bool entry : p.backUnderForce.active) EXPECT_FALSE(entry);
    }
}

TEST_F(DefensePackageTest, RangesRollWithinTheirEndsAndReachBoth) {
    Range range(1.1f, 1.666f);
    // Both start outside the range on the far side, so the first roll replaces them.
    float lowest = 10, highest = -10;
    for (int i = 0; i < 5000; ++i) {
        range.Roll();
        ASSERT_GE(range.value, 1.1f);
        ASSERT_LE(range.value, 1.666f);
        lowest = std::min(lowest, range.value);
        highest = std::max(highest, range.value);
    }
    // Each end zone is 0.01 wide out of 0.566. With evenly spread rolls about 88 of the 5000 land
    // in each, so missing one entirely would point to a range that stops short.
    EXPECT_LT(lowest, 1.11f);
    EXPECT_GT(highest, 1.656f);
}

TEST_F(DefensePackageTest, OptionEntriesComeUpIndependentlyAtTheirChance) {
    constexpr int ROLLS = 20000;
    struct Case {
        float chance;
        int size;
    };
    // The first three pairs appear in the package table. Chances 0 and 1 are the ends, where an
    // entry must never or always come up.
    for (const Case c : {Case{0.1f, 5}, Case{0.35f, 7}, Case{0.8f, 2}, Case{0.0f, 2}, Case{1.0f, 2}}) {
        SCOPED_TRACE(c.chance);
        Option option(c.chance, c.size);
        std::vector<int> hits(static_cast<size_t>(c.size), 0);
        int bothFirstTwo = 0;
        for (int i = 0; i < ROLLS; ++i) {
            option.Roll();
            ASSERT_EQ(option.active.size(), static_cast<size_t>(c.size));
            for (int k = 0; k < c.size; ++k) hits[static_cast<size_t>(k)] += option.active[static_cast<size_t>(k)];
            // Counts rolls in which the first two entries are both active. At a chance of 0.1
            // independent entries give about 200 of 20000, while entries sharing one roll would
            // give about 2000.
            bothFirstTwo += option.active[0] && option.active[1];
        }
        // Five standard deviations of a binomial count.
        const auto within = [](int count, double p) {
            // For a chance of 0.35 the expected count is 7000 and the deviation about 67, so
            // counts within roughly 337 pass. At 0 and 1 the deviation is 0, and only the tiny
            // margin for rounding is left, so the count must be exact. ROLLS can be read without a
            // capture because it is constexpr.
            const double sd = std::sqrt(ROLLS * p * (1 - p));
            return std::abs(count - ROLLS * p) <= 5 * sd + 1e-9;
        };
        for (int k = 0; k < c.size; ++k) EXPECT_TRUE(within(hits[static_cast<size_t>(k)], c.chance)) << "entry " << k;
        EXPECT_TRUE(within(bothFirstTwo, double(c.chance) * c.chance)) << "entries roll independently";
    }
}

TEST_F(DefensePackageTest, NewPlayRollsEveryRangeAndOption) {
    // A copy of the round 3 package, so raising the chance below changes nothing outside this
    // test.
    DefensePackage p = DefaultDefensePackages()[3];
    // At the table's 0.35 an inactive entry could just as well be bad luck. With a chance of 1, an
    // entry that is still false can only mean that it was not rolled.
    p.backUnderForce.chance = 1;  // every entry must come up
    p.NewPlay();
    const std::pair<const char*, const Range*> ranges[] = {{"gapLength", &p.gapLength},
                                                           {"linemenOffset", &p.linemenOffset},
                                                           {"linebackerOffset", &p.linebackerOffset},
                                                           {"linebackerCreep", &p.linebackerCreep},
                                                           {"safetySpacing", &p.safetySpacing},
                                                           {"safetyOffset", &p.safetyOffset},
                                                           {"safetyCreep", &p.safetyCreep},
                                                           {"zoneCreep", &p.zoneCreep},
                                                           {"backOffset", &p.backOffset},
                                                           {"backCreep", &p.backCreep},
                                                           {"backSpacing", &p.backSpacing}};
    for (const auto& [name, range] : ranges) {
        // Some of these ranges begin at 0, so the check against the minimum alone would also
        // accept a value that was never rolled.
        EXPECT_GT(range->value, 0) << name << " was rolled";
        EXPECT_GE(range->value, range->min) << name;
        EXPECT_LE(range->value, range->max) << name;
    }
    for (bool entry : p.backUnderForce.active) EXPECT_TRUE(entry);
}
