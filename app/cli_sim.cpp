// gridiron sim: whole league matches played headless by the bot quarterback.
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/command_registry.h"
#include "app/sim/sim.h"
#include "content/store_catalog.h"
#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/runtime/headless_runtime.h"
#include "game/core/globals.h"
#include "game/plays/playbook.h"

namespace {

namespace fs = std::filesystem;

// A data folder of the sim's own, so a person's career and boards are never touched; removed after.
class ScratchDataFolder {
public:
    ScratchDataFolder() {
        std::string pattern = (fs::temp_directory_path() / "gridiron-sim-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder");
        path_ = pattern;
        engine::io::SetDataFolderOverride(path_);
        engine::io::SetDurableWrites(false);
    }
    ~ScratchDataFolder() {
        engine::io::SetDurableWrites(true);
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

private:
    fs::path path_;
};

struct MatchArgs {
    app::SimMatchOptions options;
    bool json = false;
    bool quiet = false;
};

struct BalanceArgs {
    int matches = 20;
    int round = 0;
    unsigned seed = 1;
    bool progress = false;
    bool noProgress = false;
};

struct Outcome {
    app::MatchReport report;
    int errorLines = 0;
};

// One match on a fresh set of records and a fresh runtime, in the data folder given or a scratch
// one. Error lines still reach the terminal; they are counted too.
Outcome RunOne(const app::SimMatchOptions& options) {
    Outcome outcome;
    engine::Log::SetCapture([&outcome](engine::LogLevel level,
                                       std::string_view) { outcome.errorLines += level == engine::LogLevel::Error; },
                            false);
    ResetGlobalsForTesting();
    {
        std::unique_ptr<ScratchDataFolder> scratch;
        if (!app::DataDirGiven()) scratch = std::make_unique<ScratchDataFolder>();
        engine::HeadlessRuntime runtime(content::StoreCatalog(), app::SimClock());
        outcome.report = app::PlayMatch(options, runtime);
    }
    ResetGlobalsForTesting();
    engine::Log::SetCapture(nullptr);
    return outcome;
}

int CheckRound(int round) {
    if (round < 0 || round > 6) {
        std::fprintf(stderr, "gridiron sim: --round must be 0 to 6 (got %d)\n", round);
        return 2;
    }
    return 0;
}

void RunMatchCommand(const MatchArgs& args) {
    app::ApplyDataDir();
    if (const int bad = CheckRound(args.options.round)) return app::SetExitCode(bad);
    try {
        Playbook().Load();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gridiron: %s\n", e.what());
        return app::SetExitCode(1);
    }
    const Outcome outcome = RunOne(args.options);
    const app::MatchReport& report = outcome.report;
    if (args.json) {
        std::fputs(app::MatchJson(report).c_str(), stdout);
    } else if (!args.quiet) {
        std::fputs(app::PlayByPlay(report).c_str(), stdout);
    } else {
        std::printf("%s %d-%d\n", report.result.c_str(), report.score, report.opponentScore);
    }
    app::SetExitCode(report.result == "unfinished" || outcome.errorLines > 0 ? 1 : 0);
}

void DrawProgress(int done, int total) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

void RunBalanceCommand(const BalanceArgs& args) {
    app::ApplyDataDir();
    if (const int bad = CheckRound(args.round)) return app::SetExitCode(bad);
    if (args.matches < 1) {
        std::fprintf(stderr, "gridiron sim balance: --matches must be at least 1\n");
        return app::SetExitCode(2);
    }
    const bool progress = args.progress || (!args.noProgress && isatty(STDERR_FILENO));
    int attempts = 0, completions = 0, interceptions = 0, wins = 0, unfinished = 0, errors = 0;
    float yards = 0;
    long points = 0;
    double simulated = 0, wall = 0;
    for (int i = 0; i < args.matches; ++i) {
        app::SimMatchOptions options;
        options.round = args.round;
        options.seed = args.seed + static_cast<unsigned>(i);
        const Outcome outcome = RunOne(options);
        const app::MatchReport& report = outcome.report;
        attempts += report.passing.attempts;
        completions += report.passing.completions;
        interceptions += report.passing.interceptions;
        yards += report.passing.yards;
        points += report.score;
        wins += report.result == "win";
        unfinished += report.result == "unfinished";
        errors += outcome.errorLines;
        simulated += report.simulatedSeconds;
        wall += report.wallSeconds;
        if (progress) DrawProgress(i + 1, args.matches);
    }
    const double n = args.matches;
    std::printf("round %d, %d matches (seeds %u-%u)\n", args.round, args.matches, args.seed,
                args.seed + static_cast<unsigned>(args.matches) - 1);
    std::printf("completion rate %.1f%%\n", attempts ? 100.0 * completions / attempts : 0.0);
    std::printf("yards per attempt %.2f\n", attempts ? yards / attempts : 0.0);
    std::printf("interceptions %.2f per match\n", interceptions / n);
    std::printf("points %.1f per match\n", points / n);
    std::printf("win rate %.1f%%\n", 100.0 * wins / n);
    if (unfinished) std::printf("unfinished %d\n", unfinished);
    if (errors) std::printf("error lines %d\n", errors);
    std::printf("%.0f× real time (%.0f simulated s in %.1f s)\n", wall > 0 ? simulated / wall : 0.0, simulated, wall);
    app::SetExitCode(unfinished || errors ? 1 : 0);
}

void SetupSim(CLI::App& root) {
    CLI::App* sim = root.add_subcommand("sim", "Play league matches headless with the built-in quarterback");
    sim->require_subcommand(1);

    static MatchArgs match;
    CLI::App* one = sim->add_subcommand("match", "Play one league match and print its play-by-play");
    app::AddDataDirOption(*one);
    one->add_option("--round", match.options.round, "League round, 0 to 6")->capture_default_str();
    one->add_option("--team", match.options.team, "The player's team, 0 to 7 (default: the save game's)")
        ->check(CLI::Range(0, 7));
    one->add_option("--league", match.options.league, "League type, 0 to 7 (default: the save game's)")
        ->check(CLI::Range(0, 7));
    one->add_option("--seed", match.options.seed,
                    "Seed: the same seed plays the same match from the same data folder contents (the saved play "
                    "selection is part of them)")
        ->capture_default_str();
    one->add_flag("--json", match.json, "One JSON object instead of the play-by-play");
    one->add_flag("--quiet", match.quiet, "Only the result");
    one->callback([] { RunMatchCommand(match); });

    static BalanceArgs balance;
    CLI::App* many = sim->add_subcommand("balance", "Play many seeded matches and print the averages");
    app::AddDataDirOption(*many);
    many->add_option("--matches", balance.matches, "How many matches")->capture_default_str();
    many->add_option("--round", balance.round, "League round, 0 to 6")->capture_default_str();
    many->add_option("--seed", balance.seed, "Seed of the first match")->capture_default_str();
    many->add_flag("--progress", balance.progress, "Show a progress bar (the default on a terminal)");
    many->add_flag("--no-progress", balance.noProgress, "Never show a progress bar");
    many->callback([] { RunBalanceCommand(balance); });
}

}  // namespace

GRIDIRON_COMMAND(SetupSim);
