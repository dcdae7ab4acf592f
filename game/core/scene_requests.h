#pragma once
// The scene loaders as the subsystems below them see them (the ball's end of play, the big
// screen's end of a match, the hands on the title and the field). Defined with the loaders in
// game/scenes, the one way any scene change is asked for.
#include <string_view>

// Asks the current scene's loader for a change ("Field" is resolved to the round's stadium).
void ActivateScene(std::string_view sceneName);
// The current scene's fade-in has finished.
bool SceneFadeDone();
// The title's background load, 1 once it waits to be activated.
float TitleLoadPercentage();
// Starts the change from the title to its loaded scene.
void ActivateTitleScene();
