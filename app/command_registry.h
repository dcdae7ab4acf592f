#pragma once
// Subcommands of the gridiron executable register themselves here from their own file,
// so adding one needs no edit of main.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace app {

enum class BotSkill : std::int32_t;

using CommandSetup = void (*)(CLI::App& root);

struct CommandRegistration {
    explicit CommandRegistration(CommandSetup setup);
};

// Adds the --data-dir option to a subcommand (the root has it too); both feed one value.
void AddDataDirOption(CLI::App& command);
// Applies --data-dir (when given) to the engine's data folder and checks that files can be kept
// there. When not, says why once on stderr, sets exit code 1 and returns false: the command stops.
// Call first in a command's callback.
bool ApplyDataDir();
// Whether --data-dir was given.
bool DataDirGiven();
// Adds --team to a command: a team by its name in any case or its number, the names listed in
// --help, a wrong one told in words; `team` gets the number.
void AddTeamOption(CLI::App& command, int& team);
// Adds --bot to a command that plays with the bot quarterback: novice, good or expert, in any case.
void AddBotOption(CLI::App& command, BotSkill& skill);
// Locks the data folder for the run; when another run holds it, says so and gives false. Every
// command that uses a person's data folder calls it after ApplyDataDir (sims in a scratch folder
// need not).
bool HoldDataFolder();

// Text from a file (a name, an achievement) as a terminal may show it: a file edited by hand can
// hold control characters (a line break, an escape sequence), which become "?".
std::string TerminalText(const std::string& text);

// The process exit code a command's callback wants; main returns it.
void SetExitCode(int code);

}  // namespace app

#define GRIDIRON_COMMAND(setup) \
    static const ::app::CommandRegistration setup##_registration { setup }
