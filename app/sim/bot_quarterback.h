#pragma once
// The built-in quarterback: plays a match through the VR runtime only, as a person would. It flicks
// a thumbstick to pick a play, pulls the trigger to snap, reads the field, leads a receiver and
// moves the tracked hand at the constant velocity the throw turns into that pass, then opens the
// trigger. Under pressure it scrambles with the thumbsticks; with no one open it runs.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/math/math.h"
#include "engine/xr/scripted_xr.h"

namespace app {

// One throw as the bot planned and made it.
struct BotThrow {
    int receiver = -1;                    // offensive index of the target
    engine::Vector3 catchPoint{0, 0, 0};  // where the bot meant the ball to come down
    engine::Vector3 ballVelocity{0, 0, 0};
    // The part of it the player's running carries into the throw, as planned.
    engine::Vector3 carry{0, 0, 0};
    // The right controller's tracked positions, one per frame, from the start of the throwing
    // motion to the frame after the trigger opened (tracking space of the rig).
    std::vector<engine::Vector3> handPath;
    int releaseFrame = 0;  // index in handPath of the frame the trigger read open
};

// What the bot sees of the field in one frame.
struct BotField;

class BotQuarterback {
public:
    BotQuarterback(engine::xr::ScriptedXr& xr, std::uint32_t seed);
    ~BotQuarterback();
    BotQuarterback(const BotQuarterback&) = delete;
    BotQuarterback& operator=(const BotQuarterback&) = delete;

    const std::vector<BotThrow>& throws() const { return throws_; }

    // Frames of constant hand motion before the trigger opens: long enough that the samples of the
    // still hand before it weigh next to nothing in the release.
    static constexpr int THROW_FRAMES = 26;
    static constexpr int WIND_UP_FRAMES = 8;

private:
    enum class Phase { PreSnap, Snapping, TakingBall, Reading, WindUp, Throwing, FollowThrough, Running, Receiving, Watching };

    void Think();
    void PreSnap();
    // A drill that begins with the ball already snapped: pull the trigger until the ball is in hand.
    void TakeSnappedBall();
    void Read();
    bool PlanThrow(const BotField& field, float readTime, bool pressured);
    void WindUp();
    void Throw();
    void Scramble(const BotField& field, bool run);
    // In the receiver's body with the pass in the air: run to where it comes down, reach for it.
    void Receive();
    void ResetControls();
    void EnterPhase(Phase phase);

    engine::xr::ScriptedXr& xr_;
    std::mt19937 random_;
    Phase phase_ = Phase::Watching;
    int phaseFrames_ = 0;
    int lastState_ = -1;

    // Pre-snap.
    int wantedPlay_ = 0;
    bool wantedMirror_ = false;
    int flickFrames_ = 0;
    float snapDelay_ = 0;
    float readMin_ = 1;
    float readMax_ = 3.5f;

    // The throw in progress.
    engine::Vector3 handStart_{0, 0, 0};
    engine::Vector3 handVelocity_{0, 0, 0};  // tracking space, yards per second
    BotThrow current_;
    std::vector<BotThrow> throws_;
    int scrambleSide_ = 1;
};

}  // namespace app
