#pragma once
#include <CLI/CLI.hpp>

namespace app {

// Adds "exhibition [--length S] [--difficulty D] [--seed S] [--bot B] [--json]" and "series
// [--seed S] [--bot B] [--json]" under the sim command.
void AddSimExhibitionCommands(CLI::App& sim);

}  // namespace app
