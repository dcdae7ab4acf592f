#pragma once
// The screens of the leaderboard and the statistics, the tutorial's prompts, coach lines and
// notebook, the props that notice the player's gaze and the device set-up, for the locker room
// and the fields.
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace content {

// One leaderboard screen of `rows` rows under `parent` at `position`, turned `yaw` degrees,
// `scale` times the locker room's size.
engine::GameObject& BuildLeaderboardScreen(engine::Transform* parent, const engine::Vector3& position, float yaw,
                                           float scale, int rows = 8);
// The career statistics board.
engine::GameObject& BuildStatsBoard(engine::Transform* parent, const engine::Vector3& position, float yaw);

// The tutorial's text and coach line of each stage.
struct TutorialLine {
    int stage;
    bool field;     // presented on the fields, else in the locker room
    bool repeats;   // waits for the player's action
    float duration;
    std::string prompt;
    std::string line;
};
const std::vector<TutorialLine>& TutorialLines();
// The notebook's tip pages.
const std::vector<std::string>& NotebookPages();

// The tutorial's stages of the scene being built (field or locker room), shown in front of `head`.
void BuildTutorialStages(engine::Transform& head, bool field);

// The locker room's screens, tutorial button, notebook and gaze props; the helmet must exist.
void BuildLockerRoomScreens(engine::Transform* room, engine::Transform& head);
// A field's leaderboard screen, tutorial stages and gaze prop.
void BuildFieldScreens(engine::Transform& head);

// What adapts the scene to the headset: its quality level, foveation and, on a headset the player
// sees, the physics step.
void BuildDeviceSetup();

}  // namespace content
