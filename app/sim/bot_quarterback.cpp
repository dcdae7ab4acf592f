#include "app/sim/bot_quarterback.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/interaction/hand.h"
#include "game/interaction/pickupable.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"

namespace app {
namespace {

using engine::Vector3;
using engine::xr::Side;

constexpr Vector3 kRightRest{0.3f, 1.45f, 0.15f};
constexpr Vector3 kLeftRest{-0.3f, 1.45f, 0.15f};
// Where the throwing motion reaches when the trigger opens, in the rig's tracking space.
constexpr Vector3 kReleasePoint{0.3f, 1.8f, 0.4f};
constexpr float kCatchHeight = 1.3f;
constexpr float kMaxPassSpeed = 24.5f;
constexpr float kSideline = 25.0f;
constexpr float kPressureDistance = 3.5f;

float FrameTime() {
    const float dt = engine::Time::deltaTime;
    return dt > 0 ? dt : 1.0f / 72.0f;
}

Vector3 Flat(const Vector3& v) { return engine::math::ProjectOnPlane(v, engine::math::kUp); }

}  // namespace

struct BotField {
    engine::Transform* cameraRig = nullptr;
    engine::Rigidbody* body = nullptr;
    std::vector<const PlayerAI*> receivers;
    std::vector<const PlayerAI*> defenders;
};

namespace {

using Field = BotField;

Field ReadField() {
    Field field;
    if (engine::GameObject* rig = engine::Find("CameraRig")) field.cameraRig = &rig->transform();
    if (engine::GameObject* body = engine::Find("QB_MoveTarget")) field.body = body->GetComponent<engine::Rigidbody>();
    for (engine::GameObject* object : engine::FindObjectsWithTag("Player")) {
        const PlayerAI* ai = object->GetComponent<PlayerAI>();
        if (!ai || ai->tackled) continue;
        if (!ai->isOffense) {
            field.defenders.push_back(ai);
        } else if (Playbook().GetAssignment(ai->index).type == AssignmentType::Route) {
            field.receivers.push_back(ai);
        }
    }
    return field;
}

bool BallInHand() {
    const engine::GameObject* ball = engine::FindWithTag("Football");
    const engine::Transform* holder = ball ? ball->transform().parent() : nullptr;
    return holder && holder->gameObject().CompareTag("Hand");
}

Vector3 BodyPosition(const Field& field) { return field.body ? field.body->position() : Vector3{0, 0, 0}; }

// The flick of a thumbstick that selects a play, and the hand it belongs to.
engine::Vector2 FlickFor(int play) {
    switch (play % 4) {
        case 0: return {-1, 0};
        case 1: return {0, 1};
        case 2: return {1, 0};
        default: return {0, -1};
    }
}

}  // namespace

BotQuarterback::BotQuarterback(engine::xr::ScriptedXr& xr, std::uint32_t seed) : xr_(xr), random_(seed) {
    ResetControls();
    xr_.SetScript([this](engine::xr::ScriptedXr&, int) { Think(); });
}

BotQuarterback::~BotQuarterback() { xr_.SetScript(nullptr); }

void BotQuarterback::ResetControls() {
    auto& right = xr_.input(Side::Right);
    auto& left = xr_.input(Side::Left);
    right = {};
    left = {};
    right.tracked = left.tracked = true;
    right.position = kRightRest;
    left.position = kLeftRest;
    auto& head = xr_.headInput();
    head.position = {0, 1.8f, 0};
    head.rotation = engine::math::kIdentity;
    head.tracked = true;
}

void BotQuarterback::EnterPhase(Phase phase) {
    phase_ = phase;
    phaseFrames_ = 0;
}

void BotQuarterback::Think() {
    const PlayState state = GameManager().state;
    const int stateValue = static_cast<int>(state);
    if (stateValue != lastState_) {
        lastState_ = stateValue;
        if (state == PlayState::Start) {
            ResetControls();
            std::uniform_int_distribution<int> play(0, PlaybookRecord::SELECTABLE_PLAYS - 1);
            wantedPlay_ = play(random_);
            wantedMirror_ = std::uniform_int_distribution<int>(0, 1)(random_) == 1;
            snapDelay_ = std::uniform_real_distribution<float>(0.6f, 1.6f)(random_);
            readMin_ = std::uniform_real_distribution<float>(0.7f, 1.6f)(random_);
            readMax_ = readMin_ + std::uniform_real_distribution<float>(1.2f, 2.4f)(random_);
            scrambleSide_ = std::uniform_int_distribution<int>(0, 1)(random_) ? 1 : -1;
            EnterPhase(Phase::PreSnap);
        } else if (state == PlayState::Snapped && phase_ == Phase::Snapping) {
            EnterPhase(Phase::Reading);
        } else if (state == PlayState::Caught && phase_ == Phase::Receiving) {
            // Caught in the receiver's body: run with it.
            xr_.input(Side::Right).indexTrigger = 1;
            EnterPhase(Phase::Running);
        } else if (state != PlayState::Snapped && state != PlayState::Caught && phase_ != Phase::FollowThrough) {
            // The play is over for the passer: let go of everything and watch.
            if (phase_ != Phase::Watching) {
                xr_.input(Side::Left).thumbstick = {0, 0};
                EnterPhase(Phase::Watching);
            }
        }
    }
    ++phaseFrames_;
    if (state == PlayState::Snapped && phase_ == Phase::Watching && !BallInHand()) EnterPhase(Phase::TakingBall);
    if (state == PlayState::Thrown && QBMoveTargetStatics().IsReceiver() && phase_ == Phase::Watching) {
        EnterPhase(Phase::Receiving);
    }
    switch (phase_) {
        case Phase::PreSnap: PreSnap(); break;
        case Phase::Snapping:
            // A snap the field refused (a player still moving): open the trigger and try again.
            if (phaseFrames_ > 3 && state == PlayState::Start) {
                xr_.input(Side::Right).indexTrigger = 0;
                EnterPhase(Phase::PreSnap);
                phaseFrames_ = static_cast<int>(snapDelay_ / FrameTime());
            }
            break;
        case Phase::TakingBall: TakeSnappedBall(); break;
        case Phase::Reading: Read(); break;
        case Phase::WindUp: WindUp(); break;
        case Phase::Throwing:
        case Phase::FollowThrough: Throw(); break;
        case Phase::Running: Scramble(ReadField(), true); break;
        case Phase::Receiving: Receive(); break;
        case Phase::Watching:
            xr_.input(Side::Right).indexTrigger = 0;
            xr_.input(Side::Left).thumbstick = {0, 0};
            break;
    }
}

void BotQuarterback::PreSnap() {
    auto& right = xr_.input(Side::Right);
    auto& left = xr_.input(Side::Left);
    // A flick lasts one frame; the stick comes back to the centre before the next one.
    if (flickFrames_ > 0) {
        right.thumbstick = left.thumbstick = {0, 0};
        --flickFrames_;
        return;
    }
    PlaybookRecord& playbook = Playbook();
    const bool settled = playbook.index == wantedPlay_ && GameManager().saveGame.playFlipped == wantedMirror_;
    const float sinceChange = engine::Time::time - HandStatics().lastPlayChange;
    if (!settled && !GameManager().fieldGoalTry) {
        if (sinceChange > 0.55f) {
            (wantedPlay_ < 4 ? right : left).thumbstick = FlickFor(wantedPlay_);
            flickFrames_ = 2;
        }
        return;
    }
    const float waited = static_cast<float>(phaseFrames_) * FrameTime();
    const HandGlobals& hands = HandStatics();
    if (waited >= snapDelay_ && hands.finishedStartup && hands.InPocket && PlayerAIStatics().MovingCount() <= 1) {
        right.indexTrigger = 1;
        EnterPhase(Phase::Snapping);
    }
}

void BotQuarterback::TakeSnappedBall() {
    if (BallInHand()) {
        EnterPhase(Phase::Reading);
        return;
    }
    // The field may still be fading in, when a pull takes nothing: open and pull again.
    xr_.input(Side::Right).indexTrigger = (phaseFrames_ / 4) % 2 == 0 ? 1.0f : 0.0f;
}

void BotQuarterback::Read() {
    const Field field = ReadField();
    const Vector3 me = BodyPosition(field);
    float nearest = std::numeric_limits<float>::infinity();
    for (const PlayerAI* d : field.defenders)
        nearest = std::min(nearest, engine::math::Magnitude(Flat(d->position() - me)));
    const bool pressured = nearest < kPressureDistance;
    const float readTime = static_cast<float>(phaseFrames_) * FrameTime();
    if ((readTime >= readMin_ || pressured) && PlanThrow(field, readTime, pressured)) {
        xr_.input(Side::Left).thumbstick = {0, 0};
        EnterPhase(Phase::WindUp);
        return;
    }
    if (readTime > readMax_) {
        EnterPhase(Phase::Running);
        return;
    }
    if (pressured) {
        Scramble(field, false);
    } else {
        xr_.input(Side::Left).thumbstick = {0, 0};
    }
}

bool BotQuarterback::PlanThrow(const BotField& field, float readTime, bool pressured) {
    if (!field.cameraRig || field.receivers.empty()) return false;
    const float dt = FrameTime();
    const float power = GameManager().ThrowPower();
    if (power <= 0) return false;
    const Vector3 gravity = engine::Physics::gravity;
    const Vector3 release = field.cameraRig->TransformPoint(kReleasePoint);
    const Vector3 carry = field.body ? field.body->velocity() * Pickupable::CARRY_FACTOR : Vector3{0, 0, 0};
    const float lead = static_cast<float>(WIND_UP_FRAMES + THROW_FRAMES) * dt;
    const float line = FieldPosition().z;
    // A window that stays shut for long enough is taken tighter.
    const float needed = (pressured ? -0.05f : 0.35f) - 0.12f * std::max(0.0f, readTime - readMin_);
    const float horizontalSpeed = std::uniform_real_distribution<float>(15, 19)(random_);

    float bestScore = -std::numeric_limits<float>::infinity();
    for (const PlayerAI* receiver : field.receivers) {
        const Vector3 at = receiver->position();
        const Vector3 run = Flat(receiver->velocity());
        float flight = 0.6f;
        Vector3 catchPoint = at;
        for (int i = 0; i < 4; ++i) {
            catchPoint = at + run * (lead + flight);
            catchPoint.y = kCatchHeight;
            flight = std::max(0.45f, engine::math::Magnitude(Flat(catchPoint - release)) / horizontalSpeed);
        }
        if (std::abs(catchPoint.x) > kSideline || catchPoint.z > 108 || catchPoint.z < -8) continue;
        Vector3 velocity = (catchPoint - release - 0.5f * gravity * flight * flight) / flight;
        while (engine::math::Magnitude(velocity) > kMaxPassSpeed && flight < 4) {
            flight *= 1.08f;
            catchPoint = at + run * (lead + flight);
            catchPoint.y = kCatchHeight;
            velocity = (catchPoint - release - 0.5f * gravity * flight * flight) / flight;
        }
        if (engine::math::Magnitude(velocity) > kMaxPassSpeed) continue;

        float margin = std::numeric_limits<float>::infinity();
        for (const PlayerAI* d : field.defenders) {
            const float reach = engine::math::Magnitude(Flat(d->position() - catchPoint)) - 1.0f;
            const float speed = std::max(1.0f, d->maxSpeed());
            margin = std::min(margin, reach / speed - (lead + flight));
        }
        if (margin < needed) continue;
        const float score = std::min(margin, 1.5f) + 0.05f * (catchPoint.z - line);
        if (score <= bestScore) continue;
        bestScore = score;
        current_ = {};
        current_.receiver = receiver->index;
        current_.catchPoint = catchPoint;
        current_.ballVelocity = velocity;
        current_.carry = carry;
        const Vector3 handWorld = (velocity - carry) / power;
        handVelocity_ = engine::math::Inverse(field.cameraRig->rotation()) * handWorld;
    }
    if (current_.receiver < 0 || bestScore == -std::numeric_limits<float>::infinity()) return false;
    handStart_ = kReleasePoint - handVelocity_ * (static_cast<float>(THROW_FRAMES) * dt);
    return true;
}

void BotQuarterback::WindUp() {
    auto& right = xr_.input(Side::Right);
    const float t = std::min(1.0f, static_cast<float>(phaseFrames_) / static_cast<float>(WIND_UP_FRAMES));
    right.position = engine::math::Lerp(right.position, handStart_, t);
    if (phaseFrames_ >= WIND_UP_FRAMES) {
        right.position = handStart_;
        current_.handPath.clear();
        EnterPhase(Phase::Throwing);
    }
}

void BotQuarterback::Throw() {
    auto& right = xr_.input(Side::Right);
    right.position += handVelocity_ * FrameTime();
    current_.handPath.push_back(right.position);
    if (phase_ == Phase::Throwing && phaseFrames_ >= THROW_FRAMES) {
        right.indexTrigger = 0;
        current_.releaseFrame = static_cast<int>(current_.handPath.size()) - 1;
        EnterPhase(Phase::FollowThrough);
    } else if (phase_ == Phase::FollowThrough && phaseFrames_ >= 3) {
        throws_.push_back(current_);
        current_ = {};
        right.position = kRightRest;
        EnterPhase(Phase::Watching);
    }
}

void BotQuarterback::Receive() {
    const Field field = ReadField();
    engine::GameObject* ball = engine::FindWithTag("Football");
    if (!field.cameraRig || !ball) return;
    const Vector3 me = BodyPosition(field);
    // Run at the catch point, or at the ball's track without a marker.
    Vector3 goal = Offense::CatchAreaActive() ? Offense::CatchAreaPosition() : ball->transform().position();
    const Vector3 toGoal = Flat(goal - me);
    engine::Vector2 stick{0, 0};
    if (engine::math::Magnitude(toGoal) > 0.3f) {
        if (GameManager().saveGame.catchScheme == CatchScheme::CatchZone && Offense::CatchAreaActive()) {
            stick = {0, 1};  // forward runs straight at the catch area
        } else {
            const Vector3 local = engine::math::Inverse(field.cameraRig->rotation()) * engine::math::Normalized(toGoal);
            stick = {local.x, local.z};
        }
    }
    xr_.input(Side::Left).thumbstick = stick;
    // Reach for the ball once it is near: the hand goes where the ball is, within arm's length.
    auto& right = xr_.input(Side::Right);
    const Vector3 ballLocal = engine::math::Inverse(field.cameraRig->rotation()) *
                              (ball->transform().position() - field.cameraRig->position());
    const Vector3 shoulder{0.2f, 1.5f, 0};
    const Vector3 reach = engine::math::ClampMagnitude(ballLocal - shoulder, 0.8f);
    right.position = shoulder + reach;
    const float distance = engine::math::Magnitude(ballLocal - right.position);
    right.indexTrigger = distance < 0.45f ? 1.0f : 0.0f;
}

void BotQuarterback::Scramble(const BotField& field, bool run) {
    const Vector3 me = BodyPosition(field);
    const PlayerAI* closest = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (const PlayerAI* d : field.defenders) {
        const float distance = engine::math::Magnitude(Flat(d->position() - me));
        if (distance < nearest) {
            nearest = distance;
            closest = d;
        }
    }
    Vector3 direction{static_cast<float>(scrambleSide_) * 0.3f, 0, run ? 1.0f : -0.2f};
    if (closest && nearest < 6) {
        const Vector3 away = engine::math::Normalized(Flat(me - closest->position()));
        direction = direction + away * ((6 - nearest) / 3.0f);
    }
    // Slide away across the pocket rather than give up ground: a long retreat ends as a long sack.
    const float line = FieldPosition().z;
    if (!run) direction.z = std::max(direction.z, me.z < line - 7 ? 0.2f : -0.35f);
    // Stay between the sidelines.
    if (me.x > 22) direction.x = std::min(direction.x, -0.5f);
    if (me.x < -22) direction.x = std::max(direction.x, 0.5f);
    direction = engine::math::Normalized(direction);
    xr_.input(Side::Left).thumbstick = {direction.x, direction.z};
}

}  // namespace app
