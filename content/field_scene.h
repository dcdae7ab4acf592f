#pragma once
// Every field is one builder with parameters: which stadium, whose home field, which league, and
// what is played on it (a league match, the play test, an exhibition game, a drill).
#include <string>
#include <vector>

#include "content/stadium.h"
#include "engine/core/engine.h"
#include "game/modes/conference.h"

namespace content {

// What a field is for. The league's fields exist per stadium and league; the play test and the
// exhibition field per league; the practice fields once.
enum class FieldKind : int {
    League,
    PlayTest,
    ExhibitionGame,
    Practice,
    PracticeQBChallenge,
    PracticeFieldGoalChallenge,
    PracticeReceiverChallenge,
};

struct FieldSceneParams {
    StadiumKind stadium = StadiumKind::Home;
    // Team index whose home field it is (the end zones and stands take its colours).
    int homeTeam = 0;
    LeagueType league = LeagueType::Bot;
    FieldKind kind = FieldKind::League;
};

// The scene name these parameters are registered under ("FieldSkins", "FieldChampBowlPros",
// "FieldPlayTestAmazons", "FieldPractice").
std::string FieldSceneName(const FieldSceneParams& params);

// Every field scene a request can lead to: each stadium in each league, the play test and the
// exhibition field in each league, and the practice fields.
std::vector<FieldSceneParams> AllFieldScenes();

// Builds the scene: the stadium, the ball, the player's rig, both teams, the coordinators and the
// markers, wired to each other.
void BuildFieldScene(const FieldSceneParams& params);

}  // namespace content
