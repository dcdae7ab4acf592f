// gridiron sim: whole league matches played headless by the bot quarterback.
#include <fmt/format.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/cli_season.h"
#include "app/cli_soak.h"
#include "app/command_registry.h"
#include "app/cli_drill.h"
#include "app/cli_exhibition.h"
#include "app/sim/run_record.h"
#include "app/sim/scratch_data.h"
#include "app/sim/sim.h"
#include "content/store_catalog.h"
#include "engine/core/log.h"
#include "engine/io/folders.h"
#include "engine/runtime/headless_runtime.h"
#include "game/core/globals.h"
#include "game/plays/playbook.h"

namespace {

// Plays seeded league matches and reports them, either one in detail or many as averages. RunOne
// is the core of both: it resets the globals, plays one match and returns its report with a count
// of error lines. The balance command reduces each Outcome to MatchFigures, in this process or in
// forked workers that send them back through pipes as text lines. Figures are stored by match
// index and added up in that order. The other sim subcommands are attached at the end by their own
// functions.
struct MatchArgs {
    app::SimMatchOptions options;
    std::string record;
    bool json = false;
    bool quiet = false;
};

// If both progress flags are given, progress wins; with neither, the bar appears only when stderr
// is a terminal.
struct BalanceArgs {
    app::BotSkill skill = app::BotSkill::Good;
    int matches = 20;
    int round = 0;
    unsigned seed = 1;
    int jobs = 0;  // worker processes; 0 is one per core
    bool progress = false;
    bool noProgress = false;
};

// Errors are counted beside the report, so a match that was played to its end can still make the
// command exit with 1.
struct Outcome {
    app::MatchReport report;
    int errorLines = 0;
};

// One match on a fresh set of records and a fresh runtime, in the data folder given or a scratch
// one. Error lines still reach the terminal; they are counted too.
Outcome RunOne(const app::SimMatchOptions& options, const std::string& record = {}) {
    Outcome outcome;
    // The capture holds a reference to the local outcome, so it has to be removed before each
    // return below. Adding the comparison counts 1 for an Error line and 0 for other levels.
    engine::Log::SetCapture([&outcome](engine::LogLevel level,
                                       std::string_view) { outcome.errorLines += level == engine::LogLevel::Error; },
                            false);
    ResetGlobalsForTesting();
    {
        // Declared first in this block so that it is destroyed last, after the runtime and the
        // recording that work in the folder.
        std::unique_ptr<app::ScratchDataFolder> scratch;
        if (!app::DataDirGiven()) scratch = std::make_unique<app::ScratchDataFolder>();
        // Loaded first, in the folder the match plays in (a person's plays.xml is never touched),
        // with its error lines counted. A broken installation has said what is missing.
        try {
            Playbook().Load();
        } catch (const PlaysResourceError&) {
            // This early return repeats the cleanup from the end of the function. The result
            // "unfinished" makes the match command exit with 1 and is counted separately by
            // balance.
            outcome.report.result = "unfinished";
            ResetGlobalsForTesting();
            engine::Log::SetCapture(nullptr);
            return outcome;
        }
        std::unique_ptr<app::RunRecording> recording;
        if (!record.empty()) recording = std::make_unique<app::RunRecording>(record, options.seed);
        std::unique_ptr<engine::Clock> clock = app::SimClock();
        // The clock must be wrapped before it is moved into the runtime. The recording is declared
        // ahead of the runtime and so outlives it and the wrapped clock.
        if (recording) clock = recording->WrapClock(std::move(clock));
        engine::HeadlessRuntime runtime(content::StoreCatalog(), std::move(clock));
        // Needs the finished runtime for its engine and xr, and has to run before PlayMatch so
        // that the match is recorded from its start.
        if (recording) recording->Start(runtime.engine(), runtime.xr(), app::SimStart(options));
        outcome.report = app::PlayMatch(options, runtime);
        // A recording that fails to finish counts as one more error, so the exit code shows it
        // although the match itself was played.
        if (recording && !recording->Finish()) ++outcome.errorLines;
    }
    // The block above has closed, so the runtime is gone before the globals are reset. The capture
    // is still set while it shuts down, so error lines from that are counted too.
    ResetGlobalsForTesting();
    engine::Log::SetCapture(nullptr);
    return outcome;
}

// Returns an exit code rather than a bool: 0 lets the caller go on, 2 is passed to SetExitCode as
// it is.
int CheckRound(int round) {
    if (round < 0 || round > 6) {
        std::fprintf(stderr, "gridiron sim: --round must be 0 to 6 (got %d)\n", round);
        return 2;
    }
    return 0;
}

void RunMatchCommand(const MatchArgs& args) {
    // Without --data-dir every match plays in a scratch folder of its own.
    if (app::DataDirGiven() && !app::ApplyDataDir()) return;
    if (app::DataDirGiven() && !app::HoldDataFolder()) return app::SetExitCode(1);
    if (const int bad = CheckRound(args.options.round)) return app::SetExitCode(bad);
    const Outcome outcome = RunOne(args.options, args.record);
    const app::MatchReport& report = outcome.report;
    // With both flags given, --json wins over --quiet.
    if (args.json) {
        std::fputs(app::MatchJson(report).c_str(), stdout);
    } else if (!args.quiet) {
        std::fputs(app::PlayByPlay(report).c_str(), stdout);
    } else {
        std::printf("%s %d-%d\n", report.result.c_str(), report.score, report.opponentScore);
    }
    app::SetExitCode(report.result == "unfinished" || outcome.errorLines > 0 ? 1 : 0);
}

// Draws over the same line by starting with a carriage return, and ends the line only once done
// reaches total. Integer division rounds the bar down: 5 of 20 gives 5 * 30 / 20 = 7 marks and 23
// blanks.
void DrawProgress(int done, int total) {
    constexpr int kWidth = 30;
    const int filled = total > 0 ? done * kWidth / total : kWidth;
    std::fprintf(stderr, "\r[%s%s] %d/%d", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), done, total);
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

// What balance adds up from one match.
struct MatchFigures {
    int attempts = 0;
    int completions = 0;
    int interceptions = 0;
    float yards = 0;
    int points = 0;
    int plays = 0;
    int sacks = 0;
    bool win = false;
    bool unfinished = false;
    int errors = 0;
    double simulated = 0;
    double wall = 0;
};

// Keeps only what balance needs, as plain numbers and flags, so that a match's figures fit on one
// text line between processes. Sacks are counted by adding each play's sacked flag.
MatchFigures FiguresOf(const Outcome& outcome) {
    const app::MatchReport& report = outcome.report;
    MatchFigures figures;
    figures.attempts = report.passing.attempts;
    figures.completions = report.passing.completions;
    figures.interceptions = report.passing.interceptions;
    figures.yards = report.passing.yards;
    figures.points = report.score;
    figures.plays = static_cast<int>(report.plays.size());
    for (const app::PlayReport& play : report.plays) figures.sacks += play.flags.sacked;
    figures.win = report.result == "win";
    figures.unfinished = report.result == "unfinished";
    figures.errors = outcome.errorLines;
    figures.simulated = report.simulatedSeconds;
    figures.wall = report.wallSeconds;
    return figures;
}

// One line a match from a worker; floats in hexadecimal so they add up exactly as they were.
std::string Encode(int index, const MatchFigures& f) {
    // The thirteen fields and their order must match the sscanf in Decode, and the newline is what
    // tells the parent that a line is complete.
    return fmt::format("{} {} {} {} {:a} {} {} {} {} {} {} {:a} {:a}\n", index, f.attempts, f.completions,
                       f.interceptions, f.yards, f.points, f.plays, f.sacks, f.win ? 1 : 0, f.unfinished ? 1 : 0,
                       f.errors, f.simulated, f.wall);
}

// True only if all thirteen fields were read, so a line cut short is refused. %a reads the float
// and %la the doubles. The two flags pass through ints and are set only after a full match; on
// failure f may be partly filled and must not be used.
bool Decode(const std::string& line, int& index, MatchFigures& f) {
    int win = 0, unfinished = 0;
    return std::sscanf(line.c_str(), "%d %d %d %d %a %d %d %d %d %d %d %la %la", &index, &f.attempts, &f.completions,
                       &f.interceptions, &f.yards, &f.points, &f.plays, &f.sacks, &win, &unfinished, &f.errors,
                       &f.simulated, &f.wall) == 13 &&
           (f.win = win != 0, f.unfinished = unfinished != 0, true);
}

// The seed depends only on the match index, not on which worker plays it: with --seed 1, match 4
// has seed 5 for any number of jobs.
app::SimMatchOptions BalanceMatch(const BalanceArgs& args, int i) {
    app::SimMatchOptions options;
    options.round = args.round;
    options.seed = args.seed + static_cast<unsigned>(i);
    options.skill = args.skill;
    return options;
}

// Plays every jobs-th match from `first` and writes their figures to `out`.
[[noreturn]] void RunWorker(const BalanceArgs& args, int first, int jobs, int out) {
    // Worker numbers double as starting points, so the workers' shares never overlap and cover all
    // matches together: with 20 matches and 8 jobs, worker 2 plays 2, 10 and 18.
    for (int i = first; i < args.matches; i += jobs) {
        const std::string line = Encode(i, FiguresOf(RunOne(BalanceMatch(args, i))));
        // write may accept only part of the line, so the rest is sent until nothing is left.
        for (std::size_t written = 0; written < line.size();) {
            const ssize_t n = write(out, line.data() + written, line.size() - written);
            // A nonzero code makes the parent's waitpid check fail the whole run. _exit skips the
            // exit handlers and stdio buffers the child inherited by fork.
            if (n <= 0) _exit(3);
            written += static_cast<std::size_t>(n);
        }
    }
    close(out);
    // _exit does not flush stdio, so anything the matches printed has to be pushed out here.
    std::fflush(nullptr);
    _exit(0);
}

// Plays the matches in worker processes, `jobs` at a time; false when a worker failed.
bool RunWorkers(const BalanceArgs& args, int jobs, std::vector<MatchFigures>& figures, bool progress) {
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    // Empties the buffers before forking; otherwise each child would inherit the pending text and
    // print it again when it flushes.
    std::fflush(nullptr);
    for (int w = 0; w < jobs; ++w) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            close(fds[0]);
            // The child has copies of the read ends of the workers started before it. Closing them
            // leaves the parent as the sole reader of those pipes.
            for (int other = 0; other < w; ++other) close(workers[static_cast<std::size_t>(other)].fd);
            // RunWorker never returns, so the child can't fall through into the parent's code
            // below.
            RunWorker(args, w, jobs, fds[1]);
        }
        // The parent must drop its copy of the write end, or read would never report the end of
        // this pipe and the loop below would not finish. Doing it before the next fork also keeps
        // later children from inheriting it.
        close(fds[1]);
        workers[static_cast<std::size_t>(w)] = {pid, fds[0], {}};
    }
    int done = 0;
    bool ok = true;
    std::vector<pollfd> polls;
    for (;;) {
        // Rebuilt on each pass from the workers whose pipe is still open; the loop ends when none
        // is left.
        polls.clear();
        for (const Worker& worker : workers)
            if (worker.fd >= 0) polls.push_back({worker.fd, POLLIN, 0});
        if (polls.empty()) break;
        if (poll(polls.data(), polls.size(), -1) < 0) {
            // A signal can interrupt poll without anything being wrong, so the wait is simply
            // started again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (Worker& worker : workers) {
            if (worker.fd < 0) continue;
            // Looked up by descriptor because polls leaves out finished workers, so its positions
            // don't match those in workers.
            const auto it = std::find_if(polls.begin(), polls.end(), [&](const pollfd& p) { return p.fd == worker.fd; });
            if (it == polls.end() || !(it->revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(worker.fd, buffer, sizeof buffer);
            // Zero means the worker has closed its end. A read error ends the pipe the same way,
            // and the count and exit status checks below then decide whether the run succeeded.
            if (n <= 0) {
                close(worker.fd);
                worker.fd = -1;
                continue;
            }
            worker.pending.append(buffer, static_cast<std::size_t>(n));
            // One read may bring several lines or only part of one. Complete lines are taken off
            // the front, and a remainder waits in pending for the next read.
            for (std::size_t end; (end = worker.pending.find('\n')) != std::string::npos;) {
                int index = -1;
                MatchFigures f;
                // The index comes from text, so it is checked against the range before it is used
                // to address figures.
                if (Decode(worker.pending.substr(0, end), index, f) && index >= 0 && index < args.matches) {
                    // Stored by match index, so the order in which workers report has no effect on
                    // the totals.
                    figures[static_cast<std::size_t>(index)] = f;
                    ++done;
                    if (progress) DrawProgress(done, args.matches);
                } else {
                    ok = false;
                }
                worker.pending.erase(0, end + 1);
            }
        }
    }
    // Collects each child so that none stays behind as a zombie, and fails the run if one was
    // killed by a signal or left with a nonzero code.
    for (const Worker& worker : workers) {
        int status = 0;
        if (waitpid(worker.pid, &status, 0) != worker.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    // Clean exits are not enough: a line that never arrived leaves done short and fails the run as
    // well.
    return ok && done == args.matches;
}

// sysconf gives -1 when the count is unknown, and then a single job is used.
int DefaultJobs() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
}

void RunBalanceCommand(const BalanceArgs& args) {
    // Without --data-dir every match plays in a scratch folder of its own.
    if (app::DataDirGiven() && !app::ApplyDataDir()) return;
    if (app::DataDirGiven() && !app::HoldDataFolder()) return app::SetExitCode(1);
    if (const int bad = CheckRound(args.round)) return app::SetExitCode(bad);
    if (args.matches < 1) {
        std::fprintf(stderr, "gridiron sim balance: --matches must be at least 1\n");
        return app::SetExitCode(2);
    }
    // Zero passes because it stands for the default of one job per core; only negative values are
    // refused.
    if (args.jobs < 0) {
        std::fprintf(stderr, "gridiron sim balance: --jobs must be at least 1\n");
        return app::SetExitCode(2);
    }
    const bool progress = args.progress || (!args.noProgress && isatty(STDERR_FILENO));
    // Matches that share a data folder follow each other: each one starts from what the last saved.
    if (app::DataDirGiven() && args.jobs > 1) {
        std::fprintf(stderr,
                     "gridiron sim balance: with --data-dir the matches follow each other in that folder, so they "
                     "play in one process, not %d\n",
                     args.jobs);
    }
    // Never more jobs than matches, so no worker is started without work: on 8 cores, 20 matches
    // get 8 jobs and 3 matches get 3.
    const int jobs = app::DataDirGiven() ? 1 : std::min(args.matches, args.jobs > 0 ? args.jobs : DefaultJobs());
    const auto start = std::chrono::steady_clock::now();
    std::vector<MatchFigures> figures(static_cast<std::size_t>(args.matches));
    // A single job plays in this process, without fork or pipes. With a shared data folder this
    // also gives the matches their fixed order.
    if (jobs == 1) {
        for (int i = 0; i < args.matches; ++i) {
            figures[static_cast<std::size_t>(i)] = FiguresOf(RunOne(BalanceMatch(args, i)));
            if (progress) DrawProgress(i + 1, args.matches);
        }
    } else if (!RunWorkers(args, jobs, figures, progress)) {
        std::fprintf(stderr, "gridiron sim balance: a worker process failed\n");
        return app::SetExitCode(1);
    }
    // Real time for the whole batch, unlike total.wall, which adds up the time of each match and
    // so exceeds it when workers overlap.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Added up in seed order, so any number of workers gives the same figures.
    MatchFigures total;
    int wins = 0, unfinished = 0;
    for (const MatchFigures& f : figures) {
        total.attempts += f.attempts;
        total.completions += f.completions;
        total.interceptions += f.interceptions;
        total.yards += f.yards;
        total.points += f.points;
        total.plays += f.plays;
        total.sacks += f.sacks;
        wins += f.win;
        unfinished += f.unfinished;
        total.errors += f.errors;
        total.simulated += f.simulated;
        total.wall += f.wall;
    }
    // A double, so that the divisions below keep their fractions. It can't be zero, since fewer
    // than one match was refused above.
    const double n = args.matches;
    // The last seed is first + matches - 1: seed 1 with 20 matches prints 1-20.
    std::printf("round %d, %d matches (seeds %u-%u), %s bot\n", args.round, args.matches, args.seed,
                args.seed + static_cast<unsigned>(args.matches) - 1, app::BotSkillName(args.skill));
    // Without attempts there is nothing to divide by, so the rate is printed as 0; the lines below
    // guard their divisions the same way.
    std::printf("completion rate %.1f%%\n", total.attempts ? 100.0 * total.completions / total.attempts : 0.0);
    std::printf("yards per attempt %.2f\n", total.attempts ? total.yards / total.attempts : 0.0);
    std::printf("interceptions %.2f per match (%.1f%% of passes)\n", total.interceptions / n,
                total.attempts ? 100.0 * total.interceptions / total.attempts : 0.0);
    // Scaled to 35 plays, with each reported play counted as a dropback: 4 sacks in 70 plays give
    // 35 * 4 / 70 = 2.0.
    std::printf("sacks %.1f per 35 dropbacks\n", total.plays ? 35.0 * total.sacks / total.plays : 0.0);
    std::printf("plays %.1f per match\n", total.plays / n);
    std::printf("points %.1f per match\n", total.points / n);
    std::printf("win rate %.1f%%\n", 100.0 * wins / n);
    if (unfinished) std::printf("unfinished %d\n", unfinished);
    if (total.errors) std::printf("error lines %d\n", total.errors);
    // Divides by the summed match time, while the next line divides by the elapsed time. For 1000
    // simulated seconds, 10 s of matches and 2 s elapsed, they show 100× and 500×.
    std::printf("%.0f× real time on one core (%.0f simulated s in %.1f s of matches)\n",
                total.wall > 0 ? total.simulated / total.wall : 0.0, total.simulated, total.wall);
    std::printf("%.0f× real time combined (%d worker%s, %.1f s)\n", elapsed > 0 ? total.simulated / elapsed : 0.0,
                jobs, jobs == 1 ? "" : "s", elapsed);
    app::SetExitCode(unfinished || total.errors ? 1 : 0);
}

void SetupSim(CLI::App& root) {
    CLI::App* sim = root.add_subcommand("sim", "Play league matches headless with the built-in quarterback");
    // A bare sim is a usage error: one of the subcommands below has to be named.
    sim->require_subcommand(1);

    // Static, like balance below, because the options are bound to its fields and written after
    // SetupSim has returned.
    static MatchArgs match;
    CLI::App* one = sim->add_subcommand("match", "Play one league match and print its play-by-play");
    app::AddDataDirOption(*one);
    one->add_option("--round", match.options.round, "League round, 0 to 6")->capture_default_str();
    app::AddTeamOption(*one, match.options.team);
    one->add_option("--league", match.options.league, "League type, 0 to 7 (default: the save game's)")
        ->check(CLI::Range(0, 7));
    one->add_option("--seed", match.options.seed,
                    "Seed: the same seed plays the same match from the same data folder contents (the saved play "
                    "selection is part of them)")
        ->capture_default_str();
    one->add_option("--record", match.record, "Record the match (seed, build, every frame's VR input) to this file");
    app::AddBotOption(*one, match.options.skill);
    one->add_flag("--json", match.json, "One JSON object instead of the play-by-play");
    one->add_flag("--quiet", match.quiet, "Only the result");
    one->callback([] { RunMatchCommand(match); });

    static BalanceArgs balance;
    CLI::App* many = sim->add_subcommand("balance", "Play many seeded matches and print the averages");
    app::AddDataDirOption(*many);
    many->add_option("--matches", balance.matches, "How many matches")->capture_default_str();
    many->add_option("--round", balance.round, "League round, 0 to 6")->capture_default_str();
    many->add_option("--seed", balance.seed, "Seed of the first match")->capture_default_str();
    app::AddBotOption(*many, balance.skill);
    many->add_option("--jobs", balance.jobs,
                     "Worker processes playing the matches (default: one per core; one with --data-dir, where the "
                     "matches follow each other); the figures are the same for any number");
    many->add_flag("--progress", balance.progress, "Show a progress bar (the default on a terminal)");
    many->add_flag("--no-progress", balance.noProgress, "Never show a progress bar");
    many->callback([] { RunBalanceCommand(balance); });

    app::AddSimDrillCommand(*sim);
    app::AddSimExhibitionCommands(*sim);
    app::AddSeasonCommand(*sim);
    app::AddSoakCommand(*sim);
}

}  // namespace

GRIDIRON_COMMAND(SetupSim);
