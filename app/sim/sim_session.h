#pragma once
// How every sim runs: on fresh game records and a fresh headless runtime on the sim's clock, in the
// data folder set (or in a scratch folder of its own, removed afterwards), with its error lines
// counted while they still reach the terminal.
#include <functional>

#include "engine/runtime/headless_runtime.h"

namespace app {

// Runs `play`; returns the number of error lines logged meanwhile. With `scratchFolder` the run
// gets a temporary data folder, so a person's career and boards are never touched. The playbook is
// loaded there first; when a shipped resource is broken, `play` is not run.
int RunSimSession(bool scratchFolder, const std::function<void(engine::HeadlessRuntime&)>& play);

}  // namespace app
