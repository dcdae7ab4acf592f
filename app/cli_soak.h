#pragma once
#include <CLI/CLI.hpp>

namespace app {

// Adds `sim soak` under the `sim` command.
void AddSoakCommand(CLI::App& sim);

}  // namespace app
