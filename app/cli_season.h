#pragma once
#include <CLI/CLI.hpp>

#include "app/sim/bot_quarterback.h"

namespace app {

// Adds `sim season` under the `sim` command, with the sims' own --bot option.
void AddSeasonCommand(CLI::App& sim, void (*addBotOption)(CLI::App& command, BotSkill& skill));

}  // namespace app
