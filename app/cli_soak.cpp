// gridiron sim soak: many bot matches (and seasons) in one process, one career carried from each to
// the next, failing on any error line, any position that is not a number, or memory that keeps
// growing. Built with the sanitizers it is the long run that finds what short tests miss.
#include "app/cli_soak.h"

#include <cstdio>

#include "app/command_registry.h"
#include "app/sim/soak.h"

namespace app {
namespace {

void RunSoakCommand(const SoakOptions& options) {
    if (options.matches < 0 || options.seasons < 0 || options.matches + options.seasons < 1) {
        std::fprintf(stderr, "gridiron sim soak: --matches and --seasons must be 0 or more, together at least 1\n");
        return SetExitCode(2);
    }
    const SoakReport report = RunSoak(options);
    std::fputs(report.Text().c_str(), stdout);
    SetExitCode(report.ExitCode());
}

}  // namespace

void AddSoakCommand(CLI::App& sim) {
    static SoakOptions soak;
    CLI::App* command = sim.add_subcommand(
        "soak", "Play many matches and seasons in one process, in a scratch folder; fail on an error line, a "
                "position that is not a number or memory that keeps growing");
    command->add_option("--matches", soak.matches, "League matches, round after round")->capture_default_str();
    command->add_option("--seasons", soak.seasons, "Whole seasons after the matches")->capture_default_str();
    command->add_option("--seed", soak.seed, "Seed of the first run; each next one takes the next")
        ->capture_default_str();
    command->add_option("--growth", soak.growthMiB, "Memory growth allowed after the first fifth of the runs, MiB")
        ->capture_default_str();
    command->callback([] { RunSoakCommand(soak); });
}

}  // namespace app
