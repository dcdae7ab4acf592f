// gridiron sim season: a whole league season played headless by the bot through the game's scenes.
#include "app/cli_season.h"

#include <cstdio>

#include "app/command_registry.h"
#include "app/sim/run_record.h"
#include "app/sim/season.h"
#include "app/sim/sim_session.h"

namespace app {
namespace {

struct SeasonArgs {
    SimSeasonOptions options;
    bool json = false;
    std::string record;
};

void RunSeasonCommand(const SeasonArgs& args) {
    // Without --data-dir the season plays in a scratch folder of its own.
    if (DataDirGiven() && !ApplyDataDir()) return;
    if (DataDirGiven() && !HoldDataFolder()) return SetExitCode(1);
    // A season begins where the game does, in the title: its recording plays back as such a run.
    const SimRecordingRequest record{args.record, args.options.seed, SceneStart("")};
    SeasonReport report;
    const int errorLines = RunSimSession(
        !DataDirGiven(), [&](engine::HeadlessRuntime& runtime) { report = PlaySeason(args.options, runtime); },
        args.record.empty() ? nullptr : &record);
    std::fputs((args.json ? SeasonJson(report) : SeasonText(report)).c_str(), stdout);
    SetExitCode(report.finished && errorLines == 0 ? 0 : 1);
}

}  // namespace

void AddSeasonCommand(CLI::App& sim) {
    static SeasonArgs season;
    CLI::App* command = sim.add_subcommand(
        "season", "Play a whole league season from the title to the award ceremony and back to the locker room");
    AddDataDirOption(*command);
    AddTeamOption(*command, season.options.team);
    command->add_option("--league", season.options.league, "League type, 0 to 7 (default: the save game's)")
        ->check(CLI::Range(0, 7));
    command->add_option("--seed", season.options.seed, "Seed: the same seed plays the same season")
        ->capture_default_str();
    AddBotOption(*command, season.options.skill);
    command->add_flag("--json", season.json, "One JSON object, every round with its plays, instead of the summary");
    // The recording keeps the career's files, not these overrides, so a playback could not follow them.
    command
        ->add_option("--record", season.record,
                     "Record the season (seed, build, every frame's VR input) to this file; with the career's own team "
                     "and league")
        ->excludes("--team")
        ->excludes("--league");
    command->callback([] { RunSeasonCommand(season); });
}

}  // namespace app
