// The bot quarterback in bonus time: a bonus ball from every pull of the trigger, thrown at the
// target worth most that it can reach. It sees the targets as a player does: where they float,
// where the gold ring slides, where a bonus receiver runs.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "app/sim/bot_quarterback.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "game/bonus/bonus_rings.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"

namespace app {
namespace {

using engine::Vector3;
using engine::xr::Side;

// Yards per second the bot likes its bonus passes to travel: quick, yet within the arm's reach.
constexpr float kBonusPassSpeed = 17;
constexpr float kMinFlight = 0.45f;
// A bonus ball that touches the turf is spent: a kick's motion in the field-goal challenge starts
// a hand's breadth above it, and is quick enough to lift the ball 50 yards from there.
constexpr float kLowestBonusHand = 0.25f;
constexpr int kBonusKickFrames = 18;

template <class T>
std::vector<const T*> ActiveOfType() {
    std::vector<const T*> found;
    for (const auto& object : engine::Engine::Get().objects()) {
        if (object->destroyed() || !object->activeInHierarchy()) continue;
        if (const T* component = object->GetComponent<T>()) found.push_back(component);
    }
    return found;
}

bool RightHandHolds() {
    engine::GameObject* object = engine::Find("Right Hand");
    const Hand* hand = object ? object->GetComponent<Hand>() : nullptr;
    return hand && hand->heldObject;
}

float FlightTo(const Vector3& from, const Vector3& to) {
    return std::max(kMinFlight, engine::math::Magnitude(to - from) / kBonusPassSpeed);
}

// Where the gold ring will be `seconds` from now, bouncing between its limits.
Vector3 GoldRingIn(const BonusRingGold& ring, float seconds) {
    Vector3 at = ring.transform().position();
    float x = at.x;
    int dir = ring.dir();
    for (float left = seconds; left > 0;) {
        const float toEdge = (BonusRingGold::xPos - x * float(dir)) / BonusRingGold::speed;
        if (toEdge >= left) {
            x += float(dir) * BonusRingGold::speed * left;
            break;
        }
        x = BonusRingGold::xPos * float(dir);
        dir = -dir;
        left -= toEdge;
    }
    at.x = x;
    return at;
}

}  // namespace

void BotQuarterback::PlayBonusTime() {
    ++phaseFrames_;
    switch (phase_) {
        case Phase::WindUp: WindUp(); break;
        case Phase::Throwing:
        case Phase::FollowThrough: Throw(); break;
        default:
            if (bonusGrabbing_) {
                GrabBonusBall();
            } else if (!RightHandHolds()) {
                bonusGrabbing_ = true;
            } else if (AimAtBonusTarget()) {
                EnterPhase(Phase::WindUp);
            }
            break;
    }
    if (phase_ == Phase::Watching && !bonusGrabbing_ && !RightHandHolds()) {
        bonusGrabbing_ = true;
        EnterPhase(Phase::Watching);
    }
}

// Open the trigger a moment, then pull: the hand makes a bonus ball while the clock runs.
void BotQuarterback::GrabBonusBall() {
    auto& right = xr_.input(Side::Right);
    if (RightHandHolds()) {
        bonusGrabbing_ = false;
        return;
    }
    right.indexTrigger = (phaseFrames_ / 3) % 2 == 0 ? 0.0f : 1.0f;
}

bool BotQuarterback::AimAtBonusTarget() {
    BotField field;
    if (engine::GameObject* rig = engine::Find("CameraRig")) field.cameraRig = &rig->transform();
    if (engine::GameObject* body = engine::Find("QB_MoveTarget")) field.body = body->GetComponent<engine::Rigidbody>();
    if (!field.cameraRig) return false;
    // The field-goal challenge scores through the far posts; its rings are only practice.
    if (GameManager().fieldGoalTry) return PlanKick(field, {kLowestBonusHand, kBonusKickFrames});
    const Vector3 from = field.cameraRig->position() + Vector3{0, 1.8f, 0};

    // A bonus receiver still running is worth 7, the gold ring 5, a ring 1 or 2.
    const float now = engine::Time::time;
    std::erase_if(bonusTargets_, [now](const auto& aimed) { return aimed.second < now; });
    const auto aimedAt = [this](const void* target) {
        return std::any_of(bonusTargets_.begin(), bonusTargets_.end(),
                           [target](const auto& aimed) { return aimed.first == target; });
    };
    // The ball leaves after the wind-up and the throw: a moving target is led by that too.
    const float delay = float(WindUpFrames(skill_) + ThrowFrames(skill_)) * engine::Time::deltaTime;
    Vector3 target{0, 0, 0};
    const void* chosen = nullptr;
    float flight = 0;
    float best = -std::numeric_limits<float>::max();
    for (const BonusPlayer* each : ActiveOfType<BonusPlayer>()) {
        const auto& receiver = *each;
        // One not started yet still stands where he was made, off the field.
        const float z = receiver.transform().position().z;
        if (receiver.caught() || z > 96 || z < FieldPosition().z - 1 || aimedAt(each)) continue;
        const auto* body = receiver.GetComponent<engine::Rigidbody>();
        const Vector3 velocity = body ? body->velocity() : Vector3{0, 0, 0};
        Vector3 lead = receiver.transform().position() + Vector3{0, 1.2f, 0};
        float t = FlightTo(from, lead);
        for (int i = 0; i < 3; ++i) t = FlightTo(from, lead + velocity * (delay + t));
        const float value = 70 - t;
        if (value > best) best = value, target = lead + velocity * (delay + t), flight = t, chosen = each;
    }
    for (const BonusRingGold* each : ActiveOfType<BonusRingGold>()) {
        const auto& ring = *each;
        if (!ring.gold || !ring.gold->activeSelf() || aimedAt(each)) continue;
        float t = FlightTo(from, ring.transform().position());
        Vector3 at = GoldRingIn(ring, delay + t);
        for (int i = 0; i < 3; ++i) at = GoldRingIn(ring, delay + (t = FlightTo(from, at)));
        const float value = 50 - t;
        if (value > best) best = value, target = at, flight = t, chosen = each;
    }
    for (const BonusRing* each : ActiveOfType<BonusRing>()) {
        const auto& ring = *each;
        const float t = FlightTo(from, ring.transform().position());
        // A spinning ring counts nothing and moves before the ball would arrive.
        if (ring.resetTimer() > 0 || aimedAt(each)) continue;
        const float value = 10 - t;
        if (value > best) best = value, target = ring.transform().position(), flight = t, chosen = each;
    }
    if (flight <= 0) return false;
    const float error = AimError(skill_);
    std::uniform_real_distribution<float> unit(-1, 1);
    target += Vector3{unit(random_), unit(random_), 0} * error;
    if (!AimAt(field, target, flight, -1)) return false;
    bonusTargets_.emplace_back(chosen, now + delay + flight + 0.2f);
    return true;
}

}  // namespace app
