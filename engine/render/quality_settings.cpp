/*
 * Holds the process-wide quality level, the expensive-changes flag and the level names in one
 * static object that every accessor goes through. Nothing is applied here; other code reads the
 * values.
 */
#include "engine/render/quality_settings.h"

#include "engine/core/log.h"

namespace engine {
namespace {

struct QualityState {
    int level = 0;
    bool expensive = true;
    std::vector<std::string> names;
};

QualityState& State() {
    // Built on first use, so it is ready even for callers running during static initialisation.
    static QualityState state;
    return state;
}

}  // namespace

int QualitySettings::GetQualityLevel() { return State().level; }

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0) {
        Log::Warning("Quality level " + std::to_string(level) + " does not exist; level unchanged");
        return;
    }
    State().level = level;
    State().expensive = applyExpensiveChanges;
}

bool QualitySettings::expensiveChangesApplied() { return State().expensive; }

std::vector<std::string>& QualitySettings::names() { return State().names; }

// Clears the names too.
void QualitySettings::ResetForTesting() { State() = QualityState{}; }

}  // namespace engine
