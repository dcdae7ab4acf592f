/*
 * Adds a scale to each scene attribute before turning it into push force, mass or top speed.
 */
#include "game/core/player_stats.h"

#include "game/core/core_hooks.h"
#include "game/core/records.h"

PlayerStatsHooksRecord& PlayerStatsHooks() { return Record<PlayerStatsHooksRecord>(); }

int PlayerStats::scale() const {
    if (offense) {
        const auto onFire = PlayerStatsHooks().ballOnFire;
        return onFire && onFire() ? 2 : 0;
    }
    return SeasonRound();
}

float PlayerStats::pushForce() const { return static_cast<float>((strength + scale()) * 15 + 300); }

float PlayerStats::mass() const { return static_cast<float>(size + scale()) * 7.5f + 85; }

// Speed 4 with scale 2 and no boost gives 6 * 0.25 + 6.4 = 7.9.
float PlayerStats::maxSpeed() const { return (speedBoost + static_cast<float>(speed + scale())) * 0.25f + 6.4f; }
