#pragma once
// The built-in quarterback: plays a match through the VR runtime only, as a person would. It picks
// a play for the down, the distance, the field position, the clock and the defense's line-up with
// thumbstick flicks, pulls the trigger to snap, reads its receivers along their routes, leads the
// one that is open and moves the tracked hand at the constant velocity the throw turns into that
// pass, then opens the trigger. Pressed, it throws short and quick; with nobody open by the time a
// player of its skill gives up on the pass it runs into open field or throws the ball away.
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/xr/scripted_xr.h"

class PlayerAI;
namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace app {

// How practised the quarterback is: a novice looks late, holds the ball and misses his man; an
// expert reads and releases as a practised player does.
enum class BotSkill : std::int32_t { Novice, Good, Expert };

const char* BotSkillName(BotSkill skill);

// One throw as the bot planned and made it.
struct BotThrow {
    int receiver = -1;                    // offensive index of the target; -1 for a throw-away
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
struct BotField {
    engine::Transform* cameraRig = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::Vector3 me{0, 0, 0};
    // Where the ball sits off the hand that holds it, as the player sees it in his hand (the hand
    // lets go of it there, not at the hand itself). Zero while no hand holds it.
    engine::Vector3 ballOffHand{0, 0, 0};
    std::vector<const PlayerAI*> receivers;
    std::vector<const PlayerAI*> blockers;
    std::vector<const PlayerAI*> defenders;
};

// How a kick's throwing motion may go: it starts no lower than `lowestHand` (tracking space) and
// lasts at most `maxFrames`.
struct KickMotion {
    float lowestHand = -std::numeric_limits<float>::infinity();
    int maxFrames = std::numeric_limits<int>::max();
};

class BotQuarterback {
public:
    BotQuarterback(engine::xr::ScriptedXr& xr, std::uint32_t seed, BotSkill skill = BotSkill::Good);
    ~BotQuarterback();
    BotQuarterback(const BotQuarterback&) = delete;
    BotQuarterback& operator=(const BotQuarterback&) = delete;

    const std::vector<BotThrow>& throws() const { return throws_; }

    // Frames of constant hand motion before the trigger opens: more than the release's motion
    // samples, so the still hand before the motion weighs next to nothing in the release.
    static int ThrowFrames(BotSkill skill);
    static int WindUpFrames(BotSkill skill);
    // Yards of scatter at the point the bot aims at.
    static float AimError(BotSkill skill);

private:
    enum class Phase { PreSnap, Snapping, TakingBall, Reading, WindUp, Throwing, FollowThrough, Running, Receiving, Watching };
    struct Route;

    void Think();
    void ChoosePlay();
    void PreSnap();
    // A drill that begins with the ball already snapped: pull the trigger until the ball is in hand.
    void TakeSnappedBall();
    void NoteRoutes();
    void Read();
    bool PlanThrow(const BotField& field, float needed, float minGain);
    bool PlanThrowAway(const BotField& field);
    // The margin a pass needs now: the round's, the skill's, less what the moment gives up.
    float Window(float given) const;
    // `frames`: the length of the throwing motion, 0 for the skill's own.
    bool AimAt(const BotField& field, const engine::Vector3& catchPoint, float flight, int receiver, int frames = 0);
    engine::Vector3 Predict(const PlayerAI& receiver, float seconds) const;
    void WindUp();
    void Throw();
    // Past the pocket: into open field, or the ball away when the way stays shut.
    void Run();
    void Scramble(const BotField& field, bool run);
    // In the receiver's body with the pass in the air: run to where it comes down, reach for it.
    void Receive();
    // Fourth down in an exhibition game: holds the kick button the coach's call needs; true while
    // the call keeps the bot from snapping (bot_kicking.h decides the call).
    bool KickPreSnap();
    // The field-goal try: the slowest arc through the middle of the far posts that the motion allows.
    bool PlanKick(const BotField& field, const KickMotion& motion = {});
    void ResetControls();
    void EnterPhase(Phase phase);

    // Bonus time (bot_bonus.cpp): take a bonus ball, aim it at a ring, the gold ring or a bonus
    // receiver, throw, and again until the clock runs out.
    void PlayBonusTime();
    void GrabBonusBall();
    bool AimAtBonusTarget();
    bool bonusGrabbing_ = true;
    // Targets a ball in the air is on its way to, and when it arrives: the next ball aims elsewhere.
    std::vector<std::pair<const void*, float>> bonusTargets_;

    engine::xr::ScriptedXr& xr_;
    std::mt19937 random_;
    BotSkill skill_;
    Phase phase_ = Phase::Watching;
    int phaseFrames_ = 0;
    int lastState_ = -1;

    // Pre-snap.
    bool playChosen_ = false;
    int wantedPlay_ = 0;
    bool wantedMirror_ = false;
    int flickFrames_ = 0;
    float snapDelay_ = 0;

    // After the snap: where each receiver started and how far along his route he is.
    std::vector<Route> routes_;

    // The throw in progress.
    engine::Vector3 handStart_{0, 0, 0};
    engine::Vector3 handVelocity_{0, 0, 0};  // tracking space, yards per second
    int motionFrames_ = 0;
    BotThrow current_;
    std::vector<BotThrow> throws_;
    int scrambleSide_ = 1;

    // The fourth-down call, made once per play.
    bool kickCalled_ = false;
    int kickCall_ = 0;
};

}  // namespace app
