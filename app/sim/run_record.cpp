/*
 * Keeps a run as a recording and plays one back, judging by state hashes whether it came out the
 * same. A recording is made in a fixed order: the constructor notes the seed and the data files,
 * WrapClock supplies the clock that Start needs, and Finish writes the file. Playback puts the
 * data files into a scratch folder, seeds the random numbers, builds a runtime around the recorded
 * clock and feeds the recorded input to the engine. The start text decides whether a scene or a
 * bot match is run.
 */
#include "app/sim/run_record.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/sim/scratch_data.h"
#include "content/scenes.h"
#include "content/store_catalog.h"
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/io/folders.h"
#include "engine/runtime/desktop_runtime.h"
#include "engine/runtime/headless_runtime.h"
#include "game/core/game_manager.h"
#include "game/core/save_game.h"
#include "game/modes/conference.h"
#include "game/plays/plays.h"
#include "game/scenes/scene_loader.h"

namespace app {
namespace {

// The data files a run starts from: the career and the player's plays.
const char* const kDataFiles[] = {SaveGame::FILE_NAME, Plays::FILE_NAME};

// Reads back what SimStart wrote: "sim 3 5 1" gives round 3, team 5, league 1. A missing number or
// another first word gives nullopt, which ReplayRun takes to mean a scene start.
std::optional<SimMatchOptions> ParseSimStart(const std::string& start) {
    std::istringstream in(start);
    std::string kind;
    SimMatchOptions options;
    if (!(in >> kind >> options.round >> options.team >> options.league) || kind != "sim") return std::nullopt;
    return options;
}

}  // namespace

std::string SceneStart(const std::string& scene) { return scene.empty() ? "match" : "scene " + scene; }

// The order of the numbers must stay the one ParseSimStart reads. The seed is not among them, as
// the recording's header holds it.
std::string SimStart(const SimMatchOptions& options) {
    return "sim " + std::to_string(options.round) + " " + std::to_string(options.team) + " " +
           std::to_string(options.league);
}

// A "sim" text is refused here; ReplayRun hands such starts to PlayMatch instead.
bool BeginRun(engine::Engine& engine, const std::string& start) {
    // A run named no scene starts where the game does, in the title.
    if (start == "match") return LoadFirstScene(engine.scenes().startScene);
    if (start.starts_with("scene ")) return LoadFirstScene(start.substr(6));
    std::fprintf(stderr, "gridiron: a run cannot start as '%s'\n", start.c_str());
    return false;
}

// A data file that cannot be read is left out of the header, so a playback starts without it too.
RunRecording::RunRecording(std::filesystem::path path, std::uint32_t seed, int checkInterval) : path_(std::move(path)) {
    header_.build = engine::xr::BuildName();
    header_.seed = seed;
    header_.checkInterval = checkInterval;
    for (const char* name : kDataFiles)
        if (std::optional<std::string> bytes = engine::io::ReadFile(engine::io::DataFolder() / name))
            header_.files.emplace_back(name, std::move(*bytes));
}

RunRecording::~RunRecording() = default;

// The caller owns the returned clock and clock_ merely points at it, so it must still be alive
// when Start hands it to the recorder.
std::unique_ptr<engine::Clock> RunRecording::WrapClock(std::unique_ptr<engine::Clock> clock) {
    auto wrapped = std::make_unique<engine::xr::RecordingClock>(std::move(clock));
    clock_ = wrapped.get();
    return wrapped;
}

// Needs WrapClock to have been called, since clock_ is dereferenced. The start text goes into the
// header before the recorder is built from it.
void RunRecording::Start(engine::Engine& engine, engine::xr::XrDevice& device, std::string start) {
    header_.scene = std::move(start);
    recorder_ = std::make_unique<engine::xr::XrRecorder>(header_, *clock_);
    recorder_->Install(engine, device);
}

// Returns false without a message when Start was not called, or after an earlier success, which
// drops the recorder. A failed write keeps it.
bool RunRecording::Finish() {
    if (!recorder_) return false;
    std::string error;
    const int frames = recorder_->frames();
    if (!recorder_->Write(path_, &error)) {
        std::fprintf(stderr, "gridiron: cannot write the recording %s: %s\n", path_.c_str(), error.c_str());
        return false;
    }
    // The error code keeps file_size from throwing, so a size that cannot be read does not undo a
    // recording already written.
    std::error_code ignored;
    std::printf("recorded %d frames to %s (%ju bytes)\n", frames, path_.c_str(),
                std::uintmax_t(std::filesystem::file_size(path_, ignored)));
    recorder_.reset();
    return true;
}

int ReplayRun(const std::filesystem::path& path, bool inWindow) {
    std::string error;
    const std::optional<engine::xr::Recording> recording = engine::xr::LoadRecording(path, &error);
    if (!recording) {
        std::fprintf(stderr, "gridiron: %s\n", error.c_str());
        return 1;
    }
    // The run's own data folder, holding the files it started from.
    ScratchDataFolder data;
    // Only the files a run keeps, by their own names: a file from elsewhere names no other path.
    for (const auto& [name, bytes] : recording->files)
        if (std::find(std::begin(kDataFiles), std::end(kDataFiles), name) != std::end(kDataFiles))
            engine::io::ReplaceFileAtomically(data.path() / name, bytes);
    engine::Random::InitState(recording->seed);
    const std::optional<SimMatchOptions> sim = ParseSimStart(recording->scene);

    std::unique_ptr<engine::HeadlessRuntime> headless;
    std::unique_ptr<engine::DesktopRuntime> window;
    auto clock = std::make_unique<engine::xr::ReplayClock>(*recording);
    if (inWindow && sim) std::fprintf(stderr, "gridiron: a bot match replays headless\n");
    if (inWindow && !sim) {
        engine::DesktopSettings settings;
        settings.showHelp = false;
        window = engine::DesktopRuntime::Open(content::StoreCatalog(), settings, std::move(clock), error);
        if (!window) {
            std::fprintf(stderr, "gridiron: no window (%s); replaying headless\n", error.c_str());
            // The first clock was moved into the failed attempt to open a window, so the headless
            // runtime needs a new one.
            clock = std::make_unique<engine::xr::ReplayClock>(*recording);
        }
    }
    if (!window) headless = std::make_unique<engine::HeadlessRuntime>(content::StoreCatalog(), std::move(clock));
    engine::Engine& engine = window ? window->engine() : headless->engine();
    if (!engine.scenes().Has("Title")) content::RegisterScenes(engine.scenes());

    engine::xr::ReplayXr replay(*recording);
    replay.Install(engine);
    // The window's keys and mouse stay out of a playback.
    if (window) engine::Input::RemoveSource(window->xr());
    // The bot gets no hands here: the recorded input plays the match, and PlayMatch stops once the
    // replay has used up its frames. PlayMatch seeds the random numbers again, so the seed has to
    // come from the recording.
    if (sim) {
        SimMatchOptions options = *sim;
        options.seed = recording->seed;
        PlayMatch(options, engine, nullptr, [&replay] { return !replay.finished(); });
    } else {
        if (!BeginRun(engine, recording->scene)) return 1;
        while (!replay.finished() && !engine.quitRequested) {
            if (window)
                window->Frame();
            else
                engine.Step();
        }
    }
    const bool same = replay.CheckEnd(engine);
    // A recording without checks gives a default one, as back() on an empty list is undefined.
    const engine::xr::StateCheck end = recording->checks.empty() ? engine::xr::StateCheck{} : recording->checks.back();
    if (same) {
        std::printf("replay %s: %d frames as recorded, state hash %016jx, score %d-%d\n", path.c_str(),
                    replay.framesPlayed(), std::uintmax_t(end.hash), GameManager().score(),
                    GameManager().opponentScore);
        return 0;
    }
    if (const auto& at = replay.divergence()) {
        std::printf(
            "replay %s parts from the recording between frames %d and %d: state hash %016jx at %d, recorded %016jx\n",
            path.c_str(), replay.lastSameFrame(), at->frame, std::uintmax_t(replay.divergedHash()), at->frame,
            std::uintmax_t(at->hash));
    } else {
        std::printf("replay %s stopped after %d of %zu frames\n", path.c_str(), replay.framesPlayed(),
                    recording->frames.size());
    }
    return 1;
}

}  // namespace app
