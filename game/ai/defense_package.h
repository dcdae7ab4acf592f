#pragma once
// A defensive package: the ranges and chances from which a defensive call is rolled before every
// play. One package per league round; later rounds cover tighter and intercept more often.
#include <array>
#include <cstddef>
#include <vector>

// A value rolled uniformly between its ends (both included).
struct Range {
    float min = 0;
    float max = 0;
    float value = 0;

    Range() = default;
    Range(float min, float max) : min(min), max(max) {}

    void Roll();
};

// A row of independent yes/no choices, each coming up with the same chance.
struct Option {
    std::vector<bool> active;
    float chance = 0;

    Option() = default;
    Option(float chance, int size) : active(static_cast<std::size_t>(size), false), chance(chance) {}

    void Roll();
};

struct DefensePackage {
    float tackleboxWidth = 0;
    Range gapLength;
    Range linemenOffset;
    Range linebackerOffset;
    Range linebackerCreep;
    // By linebacker: defensive index - 4.
    Option linebackerBlitz;
    Option linebackerDrop;
    Range safetySpacing;
    Range safetyOffset;
    Range safetyCreep;
    float zoneHelp = 0;
    Range zoneCreep;
    Range backOffset;
    Range backCreep;
    // By defensive index - 6; the backs 8 to 10 use entries 2 to 4.
    Option backZone;
    Range backSpacing;
    // By defensive index - 4, for the defenders 4 to 10.
    Option backUnderForce;
    Option backInsideForce;
    // By corner: defensive index - 6.
    Option cornerBlitz;
    Option cornerZone;
    // Percent.
    float interceptionChance = 0;

    // Rolls every range and every option.
    void NewPlay();
};

constexpr int DEFENSE_PACKAGE_COUNT = 8;

// The packages by league round, 0 to 7, with nothing rolled yet.
std::array<DefensePackage, DEFENSE_PACKAGE_COUNT> DefaultDefensePackages();
