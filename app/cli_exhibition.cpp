// gridiron sim exhibition and sim series: a game or the series played headless by the bot, from the
// locker room's button.
#include "app/cli_exhibition.h"

#include <cstdio>

#include "app/command_registry.h"
#include "app/sim/exhibition_sim.h"
#include "app/sim/sim_session.h"

namespace app {
namespace {

struct ExhibitionArgs {
    SimExhibitionOptions options;
    bool json = false;
};

void RunExhibitionCommand(ExhibitionArgs& args) {
    // Without --data-dir the game plays in a scratch folder of its own.
    if (DataDirGiven() && !ApplyDataDir()) return;
    if (DataDirGiven() && !HoldDataFolder()) return SetExitCode(1);
    ExhibitionReport report;
    const int errorLines = RunSimSession(!DataDirGiven(), [&](engine::HeadlessRuntime& runtime) {
        report = PlayExhibition(args.options, runtime);
    });
    std::fputs((args.json ? ExhibitionJson(report) : ExhibitionText(report)).c_str(), stdout);
    SetExitCode(report.endScene.empty() || errorLines > 0 ? 1 : 0);
}

}  // namespace

void AddSimExhibitionCommands(CLI::App& sim) {
    static ExhibitionArgs single;
    static ExhibitionArgs series;
    series.options.series = true;
    CLI::App* game = sim.add_subcommand("exhibition", "Press the locker room's exhibition button and play the game");
    AddDataDirOption(*game);
    // The length is the save game's setting, so it keeps to the range the save file holds.
    game->add_option("--length", single.options.length, "Game clock in seconds, 1200 to 3600 (the settings offer 1200, 2400, 3600)")
        ->check(CLI::Range(1200.0f, 3600.0f))
        ->capture_default_str();
    game->add_option("--difficulty", single.options.difficulty, "The league round the game is played as, 0 to 6")
        ->check(CLI::Range(0, 6))
        ->capture_default_str();
    game->add_option("--seed", single.options.seed, "Seed: the same seed plays the same game")->capture_default_str();
    AddBotOption(*game, single.options.skill);
    game->add_flag("--json", single.json, "One JSON object instead of the play-by-play");
    game->callback([] { RunExhibitionCommand(single); });

    CLI::App* run = sim.add_subcommand("series", "Set the switch to the series, press the button and play it to its end");
    AddDataDirOption(*run);
    run->add_option("--seed", series.options.seed, "Seed: the same seed plays the same series")->capture_default_str();
    AddBotOption(*run, series.options.skill);
    run->add_flag("--json", series.json, "One JSON object instead of the play-by-play");
    run->callback([] { RunExhibitionCommand(series); });
}

}  // namespace app
