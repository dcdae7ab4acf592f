#include "app/command_registry.h"

#include <vector>

namespace app {
namespace {

std::vector<CommandSetup>& Registry() {
    static std::vector<CommandSetup> setups;
    return setups;
}

std::string g_dataDir;
int g_exitCode = 0;

}  // namespace

CommandRegistration::CommandRegistration(CommandSetup setup) { Registry().push_back(setup); }

void AddDataDirOption(CLI::App& command) {
    command.add_option("--data-dir", g_dataDir, "Folder for the save game, plays and local store");
}

void ApplyDataDir() {}

void SetExitCode(int code) { g_exitCode = code; }

}  // namespace app

int main(int argc, char** argv) {
    CLI::App cli{"Gridiron: American football as the quarterback"};
    cli.set_version_flag("--version", std::string("gridiron ") + GRIDIRON_VERSION);
    app::AddDataDirOption(cli);
    for (app::CommandSetup setup : app::Registry()) setup(cli);
    CLI11_PARSE(cli, argc, argv);
    return app::g_exitCode;
}
