/*
 * Holds the defensive tuning for eight league rounds and re-rolls it for a play.
 * DefaultDefensePackages writes each field as a column-by-round array, then turns those arrays
 * into one package per round. NewPlay draws a fresh value for each range and fresh flags for each
 * option. The bounds, chances and flag counts stay as they were, so the same package can be rolled
 * again for the next play. Until its first roll a package reads as zeros and unset flags.
 */
#include "game/ai/defense_package.h"

#include "engine/core/random.h"

void Range::Roll() { value = engine::Random::Range(min, max); }

void Option::Roll() {
    // The draw starts at 0 and stops short of 1, so the strict comparison makes a chance of 0
    // never come up and a chance of 1 always. Each entry has its own draw: two entries at 0.8 are
    // both set in about 64 of 100 rolls.
    for (size_t i = 0; i < active.size(); ++i) active[i] = engine::Random::Range(0.0f, 0.99999f) < chance;
}

// A Range or Option added to the struct must also be added to these lists, or it keeps 0 or unset
// flags in play. The plain floats are fixed per round and are not rolled.
void DefensePackage::NewPlay() {
    for (Range* range : {&gapLength, &linemenOffset, &linebackerOffset, &linebackerCreep, &safetySpacing, &safetyOffset,
                         &safetyCreep, &zoneCreep, &backOffset, &backCreep, &backSpacing}) {
        range->Roll();
    }
    for (Option* option :
         {&linebackerBlitz, &linebackerDrop, &backZone, &backUnderForce, &backInsideForce, &cornerBlitz, &cornerZone}) {
        option->Roll();
    }
}

namespace {

// Too many entries fail to compile, but too few do not: the rest become 0 to 0 ranges, or options
// with no flags to index.
template <class T>
using ByRound = std::array<T, DEFENSE_PACKAGE_COUNT>;

using R = Range;

Option O(float chance, int size) { return Option(chance, size); }

}  // namespace

// The whole table: one row per field, one column per round.
std::array<DefensePackage, DEFENSE_PACKAGE_COUNT> DefaultDefensePackages() {
    const ByRound<float> tackleboxWidth = {6, 6, 6, 6, 6, 6, 6, 6};
    // The upper end grows first, from 1 to 3 by round 4, then the lower end rises to 0.5, so the
    // middle of the range moves from 0.5 to 1.75.
    const ByRound<Range> gapLength = {R(0, 1), R(0, 1.5f),  R(0, 2),    R(0, 2.5f),
                                      R(0, 3), R(0.25f, 3), R(0.5f, 3), R(0.5f, 3)};
    const ByRound<Range> linemenOffset = {R(0.75f, 1.25f), R(0.75f, 1.25f), R(0.75f, 1.25f), R(0.75f, 1.25f),
                                          R(0.75f, 1.25f), R(0.75f, 1.25f), R(0.75f, 1.25f), R(0.75f, 1.25f)};
    const ByRound<Range> linebackerOffset = {R(4, 7), R(3, 6), R(3, 5), R(3, 5), R(3, 5), R(3, 5), R(3, 5), R(3, 5)};
    const ByRound<Range> linebackerCreep = {R(0.5f, 1),  R(0.5f, 1),  R(0.25f, 1), R(0.25f, 1),
                                            R(0.25f, 1), R(0.25f, 1), R(0.25f, 1), R(0.25f, 1)};
    const ByRound<Option> linebackerBlitz = {O(0.8f, 2), O(0.7f, 2), O(0.4f, 2), O(0.4f, 2),
                                             O(0.4f, 2), O(0.4f, 2), O(0.4f, 2), O(0.4f, 2)};
    const ByRound<Option> linebackerDrop = {O(0.9f, 2), O(0.85f, 2), O(0.8f, 2), O(0.8f, 2),
                                            O(0.8f, 2), O(0.8f, 2),  O(0.8f, 2), O(0.8f, 2)};
    const ByRound<Range> safetySpacing = {R(3, 10), R(3, 10), R(3, 8), R(3, 8), R(3, 8), R(3, 8), R(3, 8), R(3, 8)};
    const ByRound<Range> safetyOffset = {R(12.5f, 20), R(12.5f, 18), R(10, 15), R(10, 15),
                                         R(10, 15),    R(10, 15),    R(10, 15), R(10, 15)};
    const ByRound<Range> safetyCreep = {R(1, 2), R(1, 2), R(1, 2), R(1, 2), R(1, 2), R(1, 2), R(1, 2), R(1, 2)};
    const ByRound<float> zoneHelp = {10, 10, 10, 10, 10, 10, 10, 10};
    const ByRound<Range> zoneCreep = {R(5, 8), R(4, 7), R(3, 5), R(3, 5), R(3, 5), R(3, 5), R(3, 5), R(3, 5)};
    const ByRound<Range> backOffset = {R(3, 7),     R(1.5f, 5),  R(0.75f, 3), R(0.75f, 3),
                                       R(0.75f, 3), R(0.75f, 3), R(0.75f, 3), R(0.75f, 3)};
    const ByRound<Range> backCreep = {R(0, 0.25f), R(0, 0.25f), R(0, 0.25f), R(0, 0.25f),
                                      R(0, 0.25f), R(0, 0.25f), R(0, 0.25f), R(0, 0.25f)};
    // Five flags are needed although the backs use three of them: index 10 maps to entry 10 - 6 =
    // 4.
    const ByRound<Option> backZone = {O(0.1f, 5), O(0.2f, 5), O(0.2f, 5), O(0.2f, 5),
                                      O(0.2f, 5), O(0.2f, 5), O(0.2f, 5), O(0.2f, 5)};
    const ByRound<Range> backSpacing = {R(2.333f, 3),    R(2, 2.666f),    R(1.666f, 2.333f), R(1.333f, 2),
                                        R(1.1f, 1.666f), R(1.1f, 1.666f), R(1.1f, 1.666f),   R(1.1f, 1.666f)};
    // Defenders 4 to 10 map to entries 0 to 6, hence seven flags.
    const ByRound<Option> backUnderForce = {O(0.8f, 7),  O(0.7f, 7),  O(0.35f, 7), O(0.35f, 7),
                                            O(0.35f, 7), O(0.35f, 7), O(0.35f, 7), O(0.35f, 7)};
    const ByRound<Option> backInsideForce = {O(0.5f, 7), O(0.5f, 7), O(0.5f, 7), O(0.5f, 7),
                                             O(0.5f, 7), O(0.5f, 7), O(0.5f, 7), O(0.5f, 7)};
    const ByRound<Option> cornerBlitz = {O(0.25f, 2), O(0.25f, 2), O(0.2f, 2), O(0.2f, 2),
                                         O(0.2f, 2),  O(0.2f, 2),  O(0.2f, 2), O(0.2f, 2)};
    const ByRound<Option> cornerZone = {O(0.1f, 2),  O(0.2f, 2),  O(0.35f, 2), O(0.35f, 2),
                                        O(0.35f, 2), O(0.35f, 2), O(0.35f, 2), O(0.35f, 2)};
    // These are percentages, unlike the option chances, which are fractions: 10 here equals 0.1
    // there.
    const ByRound<float> interceptionChance = {10, 20, 30, 40, 50, 60, 70, 70};

    std::array<DefensePackage, DEFENSE_PACKAGE_COUNT> packages;
    // Round 2, for example, gets a gapLength of 0 to 2 and an interceptionChance of 30. A field
    // not copied here keeps its default. Copying an Option copies its flags, so rolling one
    // package leaves the others unchanged.
    for (size_t r = 0; r < packages.size(); ++r) {
        DefensePackage& p = packages[r];
        p.tackleboxWidth = tackleboxWidth[r];
        p.gapLength = gapLength[r];
        p.linemenOffset = linemenOffset[r];
        p.linebackerOffset = linebackerOffset[r];
        p.linebackerCreep = linebackerCreep[r];
        p.linebackerBlitz = linebackerBlitz[r];
        p.linebackerDrop = linebackerDrop[r];
        p.safetySpacing = safetySpacing[r];
        p.safetyOffset = safetyOffset[r];
        p.safetyCreep = safetyCreep[r];
        p.zoneHelp = zoneHelp[r];
        p.zoneCreep = zoneCreep[r];
        p.backOffset = backOffset[r];
        p.backCreep = backCreep[r];
        p.backZone = backZone[r];
        p.backSpacing = backSpacing[r];
        p.backUnderForce = backUnderForce[r];
        p.backInsideForce = backInsideForce[r];
        p.cornerBlitz = cornerBlitz[r];
        p.cornerZone = cornerZone[r];
        p.interceptionChance = interceptionChance[r];
    }
    return packages;
}
