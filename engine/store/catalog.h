#pragma once
// What a store serves for one application: its leaderboards and its achievements. On a real store
// these are defined on the store's side; the local store creates them in its database.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::store {

struct AchievementDefinition {
    std::string name;
    std::int64_t target = 0;  // 0: unlocked directly; above 0: a count that unlocks at the target
};

struct Catalog {
    std::vector<std::string> boards;
    std::vector<AchievementDefinition> achievements;
};

}  // namespace engine::store
