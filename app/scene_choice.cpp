/*
 * Matches a typed scene name by comparing lowercased copies, and builds the wrapped list of table
 * names for the error message.
 */
#include "app/scene_choice.h"

#include <array>
#include <cstdio>

#include "content/scenes.h"
#include "engine/core/text_case.h"

namespace app {
namespace {

// Names that are no scene of their own but that the loaders resolve.
constexpr std::array<const char*, 3> RESOLVED_NAMES{"Field", "FieldPlayTest", "FieldExhibitionGame"};

}  // namespace

std::optional<std::string> SceneNamed(const std::string& typed) {
    const std::string wanted = engine::Lowercase(typed);
    // These go first, so a table entry differing only in case would never be returned.
    for (const char* name : RESOLVED_NAMES)
        if (engine::Lowercase(name) == wanted) return std::string(name);
    for (const content::SceneEntry& entry : content::SceneTable())
        if (engine::Lowercase(entry.name) == wanted) return entry.name;
    return std::nullopt;
}

void ReportUnknownScene(const std::string& typed) {
    std::string list, line;
    for (const content::SceneEntry& entry : content::SceneTable()) {
        // The sum leaves out the joining space and the indent: 90 characters plus a name of 6
        // still fit, printing 99 wide. An overlong name gets its own line.
        if (!line.empty() && line.size() + entry.name.size() > 96) {
            list += "  " + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + entry.name;
    }
    // The loop flushes only on overflow, so the last line is still pending here.
    if (!line.empty()) list += "  " + line + "\n";
    std::fprintf(stderr,
                 "gridiron: no scene '%s'. The scenes are (in any letter case; \"Field\" is the current round's):\n%s",
                 typed.c_str(), list.c_str());
}

}  // namespace app
