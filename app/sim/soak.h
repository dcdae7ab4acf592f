#pragma once
// Many bot matches (and seasons) in one process, one career carried from each to the next, with an
// eye on what short runs miss: error lines, positions that are not a number, memory that keeps
// growing.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/engine.h"

namespace app {

struct SoakOptions {
    int matches = 10;
    int seasons = 0;
    std::uint32_t seed = 1;
    // Growth allowed between the first measure (after a fifth of the runs, when the caches of a
    // first run are filled) and the end.
    double growthMiB = 48;
    // Called after every frame of a run, before the positions are looked at.
    std::function<void(engine::Engine&)> afterFrame;
};

struct SoakReport {
    SoakOptions options;
    int unfinished = 0;
    int errorLines = 0;
    int badPositions = 0;      // positions found not a number, over every look
    std::string firstBad;      // the object the first one was found on
    int measuredAfter = 0;     // the run after which the baseline was measured
    double baselineMiB = 0;
    double lastMiB = 0;
    bool grew = false;

    std::string Text() const;
    // 1 when anything went wrong, else 0.
    int ExitCode() const;
};

// Plays the soak in a scratch data folder of its own.
SoakReport RunSoak(const SoakOptions& options);

}  // namespace app
