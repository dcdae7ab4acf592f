#pragma once
// Every league field is one builder with parameters: which stadium, whose home field, which league.
#include <string>

#include "content/stadium.h"
#include "engine/core/engine.h"
#include "game/modes/conference.h"

namespace content {

struct FieldSceneParams {
    StadiumKind stadium = StadiumKind::Home;
    // Team index whose home field it is (the end zones and stands take its colours).
    int homeTeam = 0;
    LeagueType league = LeagueType::Bot;
};

// The scene name these parameters are registered under ("FieldSkins", "FieldChampBowlPros").
std::string FieldSceneName(const FieldSceneParams& params);

// Builds the scene: the stadium, the ball, the player's rig, both teams, the coordinators and the
// markers, wired to each other.
void BuildFieldScene(const FieldSceneParams& params);

// Registers every league field: each team's home field, the two bonus stadiums and the
// championship bowl, for every league type.
void RegisterFieldScenes(engine::SceneManager& scenes);

}  // namespace content
