/*
 * Supplies the one table of leaderboard names and achievements that the store is set up from. The
 * first list holds the boards; the second pairs each achievement with its count target, 0 where it
 * has none.
 */
#include "content/store_catalog.h"

namespace content {

// The table is built on the first call and then shared: every caller gets a reference to the same
// object, which lives until the program ends, so it can be kept without copying.
const engine::store::Catalog& StoreCatalog() {
    // Board names are fixed on the store, spellings included.
    static const engine::store::Catalog catalog{
        {
            "zebgridleague",
            "ZEBRobotLeaderBoard",
            "ZEBBruiserLeaderBoard",
            "ZEBAmazonLeaderBoard",
            "ZEBProLeaderBoard",
            "ZEBBonusLeaderboard",
            "ZEBNationalLeaderboard",
            "ZEBAmericanLeaderboard",
        },
        {
            {"Touchdown", 20},
            {"Boom", 0},
            {"Boom40", 0},
            {"Boom80", 0},
            {"HotStreak", 5},
            {"Inferno", 0},
            {"NoPressure", 3},
            {"Complete", 50},
            {"QBSneak", 0},
            {"GotTheW", 0},
            {"Odds", 0},
            {"BuzzerBeater", 0},
            {"ZAP", 0},
            {"FullRoster", 0},
            {"ThirdPlace", 0},
            {"RunnerUp", 0},
            {"Champion", 0},
            {"BigBonus", 0},
            {"BiggerBonus", 0},
            {"BiggestBonus", 0},
            {"TwoRings", 0},
            {"Kicker", 0},
            {"IneligibleReceiver", 0},
            {"MadeVarsity", 0},
            {"Exhibitionist", 0},
            {"MVP", 0},
        },
    };
    return catalog;
}

}  // namespace content
