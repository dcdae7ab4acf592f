#pragma once
#include <CLI/CLI.hpp>

namespace app {

// Adds `sim season` under the `sim` command.
void AddSeasonCommand(CLI::App& sim);

}  // namespace app
