#pragma once
// How every sim runs: on fresh game records and a fresh headless runtime on the sim's clock, in the
// data folder set (or in a scratch folder of its own, removed afterwards), with its error lines
// counted while they still reach the terminal.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/runtime/headless_runtime.h"

namespace app {

// A sim kept as a recording (--record): the file, the run's seed, and how it began.
struct SimRecordingRequest {
    std::string path;
    std::uint32_t seed = 1;
    std::string start;
};

// Runs `play`; returns the number of error lines logged meanwhile. With `scratchFolder` the run
// gets a temporary data folder, so a person's career and boards are never touched. The playbook is
// loaded there first; when a shipped resource is broken, `play` is not run. With `record` every
// frame of the run is recorded (a recording that cannot be written counts as an error line).
int RunSimSession(bool scratchFolder, const std::function<void(engine::HeadlessRuntime&)>& play,
                  const SimRecordingRequest* record = nullptr);

}  // namespace app
