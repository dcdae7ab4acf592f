#pragma once
// The scene a run starts in, as typed after --scene.
#include <optional>
#include <string>

namespace app {

// The game's name for `typed`, matched in any letter case: a scene of the table, or a name the
// loaders resolve ("Field": the current round's field). None for a name that matches nothing.
std::optional<std::string> SceneNamed(const std::string& typed);

// Says that `typed` is no scene, and lists the scenes there are, on stderr.
void ReportUnknownScene(const std::string& typed);

}  // namespace app
