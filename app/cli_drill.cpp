// gridiron sim drill: a drill played headless by the bot, from its button in the locker room.
#include "app/cli_drill.h"

#include <cstdio>
#include <string>

#include "app/command_registry.h"
#include "app/sim/drill_sim.h"
#include "app/sim/sim_session.h"

namespace app {
namespace {

// Registers the drill subcommand and runs it. Parsing fills one static DrillArgs, and the callback
// then turns the typed name into a Drill, takes the data folder if one was given, plays the drill
// inside a sim session and prints the report to stdout as text or JSON. The exit code is 2 for an
// unknown name and 1 for a folder that can't be held, an unfinished drill or logged error lines.
struct DrillArgs {
    std::string name;
    SimDrillOptions options;
    bool json = false;
};

void RunDrillCommand(DrillArgs& args) {
    // Without --data-dir the drill plays in a scratch folder of its own.
    if (DataDirGiven() && !ApplyDataDir()) return;
    // DrillNamed writes the match straight into args.options.drill, so PlayDrill later needs only
    // the options.
    if (!DrillNamed(args.name.c_str(), args.options.drill)) {
        std::string names;
        for (int i = 0; i < DRILL_COUNT; ++i) names += std::string(i ? ", " : "") + DrillName(static_cast<Drill>(i));
        std::fprintf(stderr, "gridiron sim drill: unknown drill '%s' (the drills: %s)\n", args.name.c_str(),
                     names.c_str());
        return SetExitCode(2);
    }
    // Taken after the name check, so a mistyped drill ends with code 2 before the folder is held.
    if (DataDirGiven() && !HoldDataFolder()) return SetExitCode(1);
    DrillReport report;
    const int errorLines = RunSimSession(
        !DataDirGiven(), [&](engine::HeadlessRuntime& runtime) { report = PlayDrill(args.options, runtime); });
    std::fputs((args.json ? DrillJson(report) : DrillText(report)).c_str(), stdout);
    SetExitCode(report.result == "unfinished" || errorLines > 0 ? 1 : 0);
}

}  // namespace

void AddSimDrillCommand(CLI::App& sim) {
    // Static because CLI11 keeps references to these fields and writes them during parsing, after
    // this function has returned.
    static DrillArgs args;
    CLI::App* drill = sim.add_subcommand("drill", "Press a drill's button in the locker room and play the drill");
    AddDataDirOption(*drill);
    drill->add_option("name", args.name, "practice, qb, fieldgoal, receiver or playtest")->required();
    drill->add_option("--seed", args.options.seed, "Seed: the same seed plays the same drill")->capture_default_str();
    AddBotOption(*drill, args.options.skill);
    drill->add_option("--league", args.options.league, "League type, 0 to 7 (default: the save game's)")
        ->check(CLI::Range(0, 7));
    drill->add_option("--plays", args.options.plays, "Plays of the play test before the bot leaves it")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    drill->add_flag("--json", args.json, "One JSON object instead of the report");
    drill->callback([] { RunDrillCommand(args); });
}

}  // namespace app
