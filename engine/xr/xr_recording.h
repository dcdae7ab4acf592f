#pragma once
// A run of the game as one file: the seed, the build, the data files it started from and every
// frame's VR input, frame time and physics step, whatever runtime produced them. Played back on the same build it
// gives the same run; state hashes taken while recording say where a playback first parts from it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/xr/xr_device.h"

namespace engine::xr {

// The physics step of every frame of a recording made before recordings kept it.
inline constexpr float kOldRecordingStep = 0.02f;
// A frame's physics step lies in this range (seconds); anything else is a corrupt recording.
inline constexpr float kMinRecordedStep = 0.00001f, kMaxRecordedStep = 1.0f;

// One frame as the runtime gave it to the game.
struct RecordedFrame {
    double deltaTime = 0;  // what the clock said for the frame
    double realtime = 0;
    float fixedStep = kOldRecordingStep;  // the physics step the frame ran at
    ControllerState left, right;
    HeadPose head;
    uint32_t buttons = 0;  // bit i: RecordedButtons()[i] held
};

struct StateCheck {
    int frame = 0;  // frames run when it was taken
    uint64_t hash = 0;
};

struct Recording {
    std::string build;
    uint32_t seed = 0;
    std::string scene;  // the scene the run started in; empty: the current league match
    std::vector<std::pair<std::string, std::string>> files;  // data-folder files (name, bytes) at the start
    int checkInterval = 0;                                   // frames between state checks
    std::vector<RecordedFrame> frames;
    std::vector<StateCheck> checks;  // the last one is taken after the last frame
};

// This build's name in recordings: the version and the commit it was built from.
std::string BuildName();

// The named buttons a recording keeps, in bit order.
const std::vector<std::string>& RecordedButtons();

// The format EncodeRecording writes. Format 1 kept no physics step: its frames read back at
// kOldRecordingStep.
inline constexpr uint32_t kRecordingFormat = 2;
std::string EncodeRecording(const Recording& recording, uint32_t format = kRecordingFormat);
// The recording in `bytes`, or nothing with the reason as one line in *error: not a recording,
// truncated, corrupt. Any build's recording parses; CheckBuild says whether it plays here.
std::optional<Recording> ParseRecording(std::string_view bytes, std::string* error);
bool CheckBuild(const Recording& recording, std::string* error);
// Reads, parses and checks the build in one go; the error line names the file.
std::optional<Recording> LoadRecording(const std::filesystem::path& path, std::string* error);

// What a playback compares: the frame count, the game clock and the pose and activity of every
// object with a body or a collider. Purely visual objects (limbs posed only when drawn) stay out,
// so a run in a window and its playback headless hash alike.
uint64_t StateHash(const Engine& engine);

// The clock of a recorded run: passes the real clock's times on and notes them for the recorder.
class RecordingClock final : public Clock {
public:
    explicit RecordingClock(std::unique_ptr<Clock> inner) : inner_(std::move(inner)) {}
    double Advance() override {
        last_ = inner_->Advance();
        return last_;
    }
    double Realtime() const override { return inner_->Realtime(); }
    double last() const { return last_; }

private:
    std::unique_ptr<Clock> inner_;
    double last_ = 0;
};

// Records every frame of the current device's input and physics step, and a state check every
// `checkInterval` frames, from the frame after it is installed.
class XrRecorder final : public System {
public:
    XrRecorder(Recording header, const RecordingClock& clock);
    ~XrRecorder() override;
    XrRecorder(const XrRecorder&) = delete;
    XrRecorder& operator=(const XrRecorder&) = delete;

    void Install(Engine& engine, XrDevice& device);
    // The step the frame's physics steps are about to run at.
    void BeginFrame() override;
    void EndOfFrame() override;
    // The recording so far, with a closing state check; written atomically.
    Recording Finish();
    bool Write(const std::filesystem::path& path, std::string* error);
    int frames() const { return static_cast<int>(recording_.frames.size()); }

private:
    void Observe(const XrDevice& device);

    Recording recording_;
    const RecordingClock& clock_;
    Engine* engine_ = nullptr;
    XrDevice* device_ = nullptr;
    float step_ = kOldRecordingStep;
};

// The clock of a playback: the recorded frame times, then the last one again.
class ReplayClock final : public Clock {
public:
    explicit ReplayClock(const Recording& recording) : recording_(recording) {}
    double Advance() override;
    double Realtime() const override { return realtime_; }

private:
    const Recording& recording_;
    std::size_t next_ = 0;
    double realtime_ = 0;
};

// The VR runtime of a playback: every frame the recorded input and physics step, and the named
// buttons as they were held. After the last frame nothing is held and the step stays as it was.
// It checks the state hashes as it goes.
class ReplayXr final : public XrDevice {
public:
    explicit ReplayXr(const Recording& recording);
    ~ReplayXr() override;

    void Install(Engine& engine);
    bool IsHeld(std::string_view button) const override;
    bool finished() const { return next_ >= recording_.frames.size(); }
    int framesPlayed() const { return static_cast<int>(next_); }
    // The first check that failed, if any, and how many passed.
    const std::optional<StateCheck>& divergence() const { return divergence_; }
    uint64_t divergedHash() const { return divergedHash_; }
    int checksPassed() const { return checksPassed_; }
    // The frame of the last check that passed before the run parted (0: none did).
    int lastSameFrame() const { return lastSameFrame_; }
    // Checks the closing hash (call after the last frame ran); false if the run parted anywhere.
    bool CheckEnd(const Engine& engine);

protected:
    void ReadInputs(ControllerState& left, ControllerState& right, HeadPose& head) override;

private:
    struct Checker;
    void CheckFrame(const Engine& engine);

    const Recording& recording_;
    std::unique_ptr<Checker> checker_;
    std::size_t next_ = 0;
    std::size_t nextCheck_ = 0;
    uint32_t buttons_ = 0;
    std::optional<StateCheck> divergence_;
    uint64_t divergedHash_ = 0;
    int checksPassed_ = 0;
    int lastSameFrame_ = 0;
};

}  // namespace engine::xr
