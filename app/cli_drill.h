#pragma once
#include <CLI/CLI.hpp>

namespace app {

// Adds "drill NAME [--seed S] [--bot B] [--league L] [--plays N] [--json]" under the sim command.
void AddSimDrillCommand(CLI::App& sim);

}  // namespace app
