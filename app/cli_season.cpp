// gridiron sim season: a whole league season played headless by the bot through the game's scenes.
#include "app/cli_season.h"

#include <cstdio>

#include "app/command_registry.h"
#include "app/sim/season.h"
#include "app/sim/sim_session.h"

namespace app {
namespace {

struct SeasonArgs {
    SimSeasonOptions options;
    bool json = false;
};

void RunSeasonCommand(const SeasonArgs& args) {
    // Without --data-dir the season plays in a scratch folder of its own.
    if (DataDirGiven() && !ApplyDataDir()) return;
    if (DataDirGiven() && !HoldDataFolder()) return SetExitCode(1);
    SeasonReport report;
    const int errorLines = RunSimSession(
        !DataDirGiven(), [&](engine::HeadlessRuntime& runtime) { report = PlaySeason(args.options, runtime); });
    std::fputs((args.json ? SeasonJson(report) : SeasonText(report)).c_str(), stdout);
    SetExitCode(report.finished && errorLines == 0 ? 0 : 1);
}

}  // namespace

void AddSeasonCommand(CLI::App& sim, void (*addBotOption)(CLI::App& command, BotSkill& skill)) {
    static SeasonArgs season;
    CLI::App* command = sim.add_subcommand(
        "season", "Play a whole league season from the title to the award ceremony and back to the locker room");
    AddDataDirOption(*command);
    command->add_option("--team", season.options.team, "The player's team, 0 to 7 (default: the save game's)")
        ->check(CLI::Range(0, 7));
    command->add_option("--league", season.options.league, "League type, 0 to 7 (default: the save game's)")
        ->check(CLI::Range(0, 7));
    command->add_option("--seed", season.options.seed, "Seed: the same seed plays the same season")
        ->capture_default_str();
    addBotOption(*command, season.options.skill);
    command->add_flag("--json", season.json, "One JSON object, every round with its plays, instead of the summary");
    command->callback([] { RunSeasonCommand(season); });
}

}  // namespace app
