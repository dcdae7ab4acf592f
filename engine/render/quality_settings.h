#pragma once
#include <string>
#include <vector>

namespace engine {

// The engine's quality levels. What a level contains is content: its name here, and whatever the
// render device and the scenes decide from the level number.
class QualitySettings {
public:
    static int GetQualityLevel();
    // A negative level is refused with a warning; levels beyond the named ones are kept as given.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    // Whether the last change asked for expensive changes (anti-aliasing, shadow maps) as well.
    static bool expensiveChangesApplied();
    static std::vector<std::string>& names();
    static void ResetForTesting();
};

}  // namespace engine
