#pragma once
// --record and --replay: a run of any kind (a window, headless frames, a headset, the bot's match)
// kept as one file and played back from it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/sim/sim.h"
#include "engine/core/engine.h"
#include "engine/xr/xr_recording.h"

namespace app {

// How a run began, as its recording keeps it: "match" (no scene named: the title), "scene NAME",
// or "sim ROUND TEAM LEAGUE" (the bot's league match).
std::string SceneStart(const std::string& scene);
std::string SimStart(const SimMatchOptions& options);
// Loads the first scene of a "match" or "scene" start through the scene loaders; false (they have
// said why) when it cannot.
bool BeginRun(engine::Engine& engine, const std::string& start);

// Records one run to a file. Made before the run touches the data folder, whose save game and
// plays it keeps, so a playback starts from the same career.
class RunRecording {
public:
    RunRecording(std::filesystem::path path, std::uint32_t seed, int checkInterval = 72);
    ~RunRecording();
    // The run's clock, passed through so the recording has every frame's time.
    std::unique_ptr<engine::Clock> WrapClock(std::unique_ptr<engine::Clock> clock);
    // From the next frame on, what `device` reads is recorded; `start` says how the run began.
    void Start(engine::Engine& engine, engine::xr::XrDevice& device, std::string start);
    // Writes the file, saying so in one line; false with the reason on stderr.
    bool Finish();

private:
    std::filesystem::path path_;
    engine::xr::Recording header_;
    engine::xr::RecordingClock* clock_ = nullptr;
    std::unique_ptr<engine::xr::XrRecorder> recorder_;
};

// Plays the recording at `path` headless or in a window and says in one line whether it came out
// as recorded, or the frame where it first parted. Exit code 0 when identical; 1 when it parted or
// the file cannot be played (another build's, truncated, corrupt: one line on stderr).
int ReplayRun(const std::filesystem::path& path, bool inWindow);

}  // namespace app
