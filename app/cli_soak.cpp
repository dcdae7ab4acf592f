// gridiron sim soak: many bot matches (and seasons) in one process, one career carried from each to
// the next, failing on any error line, any position that is not a number, or memory that keeps
// growing. Built with the sanitizers it is the long run that finds what short tests miss.
#include "app/cli_soak.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/command_registry.h"
#include "app/sim/scratch_data.h"
#include "app/sim/season.h"
#include "app/sim/sim.h"
#include "app/sim/sim_session.h"
#include "engine/core/engine.h"

namespace app {
namespace {

struct SoakArgs {
    int matches = 10;
    int seasons = 0;
    std::uint32_t seed = 1;
    // Growth allowed between the first measure (after a fifth of the matches, when the caches of a
    // first run are filled) and the end.
    double growthMiB = 48;
};

// Frames between two looks at every object's position.
constexpr int kFramesBetweenChecks = 36;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts positions that are not finite; the first one found is described in *first.
class PositionWatch {
public:
    void Look(const engine::Engine& engine) {
        if (++frames_ % kFramesBetweenChecks != 0) return;
        for (const auto& object : engine.objects()) {
            const engine::Vector3 p = object->transform().position();
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) continue;
            if (bad_++ == 0) first_ = object->name;
        }
    }
    int bad() const { return bad_; }
    const std::string& first() const { return first_; }

private:
    long frames_ = 0;
    int bad_ = 0;
    std::string first_;
};

void RunSoakCommand(const SoakArgs& args) {
    if (args.matches < 0 || args.seasons < 0 || args.matches + args.seasons < 1) {
        std::fprintf(stderr, "gridiron sim soak: --matches and --seasons must be 0 or more, together at least 1\n");
        return SetExitCode(2);
    }
    // One scratch folder for the whole soak: the career, the plays and the boards grow from run to run.
    ScratchDataFolder data;
    PositionWatch positions;
    int errorLines = 0, unfinished = 0;
    const int runs = args.matches + args.seasons;
    const int measureAfter = std::max(1, runs / 5);
    double baseline = 0;
    for (int i = 0; i < runs; ++i) {
        const std::uint32_t seed = args.seed + static_cast<std::uint32_t>(i);
        bool finished = false;
        errorLines += RunSimSession(false, [&](engine::HeadlessRuntime& runtime) {
            engine::Engine& engine = runtime.engine();
            if (i < args.matches) {
                SimMatchOptions options;
                options.round = i % 7;
                options.seed = seed;
                const MatchReport report = PlayMatch(options, engine, &runtime.xr(), [&] {
                    positions.Look(engine);
                    return true;
                });
                finished = report.result != "unfinished";
            } else {
                SimSeasonOptions options;
                options.seed = seed;
                options.afterMatchFrame = [&] { positions.Look(engine); };
                finished = PlaySeason(options, runtime).finished;
            }
        });
        unfinished += finished ? 0 : 1;
        if (i + 1 == measureAfter) baseline = ResidentMiB();
    }
    const double last = ResidentMiB();
    const double growth = last - baseline;
    const bool grew = runs > measureAfter && growth > args.growthMiB;
    std::printf("soak: %d match%s, %d season%s, %d unfinished, %d error lines, %d positions not a number%s\n",
                args.matches, args.matches == 1 ? "" : "es", args.seasons, args.seasons == 1 ? "" : "s", unfinished,
                errorLines, positions.bad(),
                positions.bad() ? (" (first: " + positions.first() + ")").c_str() : "");
    std::printf("soak: memory %.0f MiB after run %d, %.0f MiB after the last (%+.0f MiB, at most %+.0f)%s\n", baseline,
                measureAfter, last, growth, args.growthMiB, grew ? ": it keeps growing" : "");
    SetExitCode(unfinished || errorLines || positions.bad() || grew ? 1 : 0);
}

}  // namespace

void AddSoakCommand(CLI::App& sim) {
    static SoakArgs soak;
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
