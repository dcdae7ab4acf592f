/*
 * Plays a number of matches and then seasons one after another, each in its own sim session with
 * its own seed, and totals what went wrong. A single scratch folder and a single position watch
 * outlive the sessions, so saved data and the frame count carry over between runs. Resident memory
 * is read once early and once at the end, and the difference decides whether the soak counts as
 * growing.
 */
#include "app/sim/soak.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/sim/scratch_data.h"
#include "app/sim/season.h"
#include "app/sim/sim.h"
#include "app/sim/sim_session.h"

namespace app {
namespace {

// Frames between two looks at every object's position.
constexpr int kFramesBetweenChecks = 36;

// The second field of statm is the resident size in pages: 25600 pages of 4096 bytes give 100 MiB.
// An unreadable file leaves the zeros, so the result is 0.
double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Counts positions that are not finite into the report; the first one found is named there.
class PositionWatch {
public:
    explicit PositionWatch(SoakReport& report) : report_(report) {}

    void Look(const engine::Engine& engine) {
        // The first look comes on frame 36, and the count is not reset between runs.
        if (++frames_ % kFramesBetweenChecks != 0) return;
        for (const auto& object : engine.objects()) {
            const engine::Vector3 p = object->transform().position();
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) continue;
            if (report_.badPositions++ == 0) report_.firstBad = object->name;
        }
    }

private:
    SoakReport& report_;
    long frames_ = 0;
};

}  // namespace

SoakReport RunSoak(const SoakOptions& options) {
    SoakReport report;
    report.options = options;
    // One scratch folder for the whole soak: the career, the plays and the boards grow from run to run.
    ScratchDataFolder data;
    PositionWatch positions(report);
    const int runs = options.matches + options.seasons;
    // Ten runs measure after the second; fewer than five would give 0, so it is raised to 1.
    report.measuredAfter = std::max(1, runs / 5);
    for (int i = 0; i < runs; ++i) {
        const std::uint32_t seed = options.seed + static_cast<std::uint32_t>(i);
        bool finished = false;
        // No scratch folder here, since the session's own would hide the shared one. If the
        // session never calls the lambda, `finished` stays false and the run counts as unfinished.
        report.errorLines += RunSimSession(false, [&](engine::HeadlessRuntime& runtime) {
            engine::Engine& engine = runtime.engine();
            const auto afterFrame = [&] {
                if (options.afterFrame) options.afterFrame(engine);
                positions.Look(engine);
            };
            if (i < options.matches) {
                SimMatchOptions match;
                match.round = i % 7;
                match.seed = seed;
                const MatchReport played = PlayMatch(match, engine, &runtime.xr(), [&] {
                    afterFrame();
                    return true;
                });
                finished = played.result != "unfinished";
            } else {
                SimSeasonOptions season;
                season.seed = seed;
                season.afterMatchFrame = afterFrame;
                finished = PlaySeason(season, runtime).finished;
            }
        });
        report.unfinished += finished ? 0 : 1;
        // Read once the session has returned, so its runtime is already destroyed.
        if (i + 1 == report.measuredAfter) report.baselineMiB = ResidentMiB();
    }
    report.lastMiB = ResidentMiB();
    // A single run has nothing to compare with and never counts as growth.
    report.grew = runs > report.measuredAfter && report.lastMiB - report.baselineMiB > options.growthMiB;
    return report;
}

std::string SoakReport::Text() const {
    const SoakOptions& o = options;
    return fmt::format("soak: {} match{}, {} season{}, {} unfinished, {} error lines, {} positions not a number{}\n",
                       o.matches, o.matches == 1 ? "" : "es", o.seasons, o.seasons == 1 ? "" : "s", unfinished,
                       errorLines, badPositions, badPositions ? " (first: " + firstBad + ")" : "") +
           fmt::format("soak: memory {:.0f} MiB after run {}, {:.0f} MiB after the last ({:+.0f} MiB, at most {:+.0f}){}\n",
                       baselineMiB, measuredAfter, lastMiB, lastMiB - baselineMiB, o.growthMiB,
                       grew ? ": it keeps growing" : "");
}

int SoakReport::ExitCode() const { return unfinished || errorLines || badPositions || grew ? 1 : 0; }

}  // namespace app
