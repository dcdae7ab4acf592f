/*
 * Carries a grabbed object with the hand, samples its motion and turns the samples into a throw.
 * OnActivate freezes the body, parents the object to the hand and restarts the history; each held
 * LateUpdate then samples, follows the hand and snaps, in that order. A processed release only
 * sets dropped, and the next LateUpdate takes a last sample, frees the body and launches it.
 * lastPosition, lastRotation and playArea carry from one frame to the next, so these steps cannot
 * be reordered freely.
 */
#include "game/interaction/pickupable.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/xr/xr_device.h"
#include "game/ai/offense.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/interaction/hand.h"
#include "game/interaction/interaction_links.h"
#include "game/play/football.h"
#include "game/play/qb.h"

namespace {

engine::Transform* PlayAreaTransform() { return QBStatics().playArea.get(); }

// The player's own running velocity, part of which a throw carries.
engine::Vector3 PlayerBodyVelocity() {
    const auto* body = engine::FindObjectOfType<QB_MoveTarget>();
    return body && body->rb ? body->rb->velocity() : engine::Vector3{0, 0, 0};
}

engine::Vector3 PlayAreaPosition() {
    const engine::Transform* area = PlayAreaTransform();
    return area ? area->position() : engine::Vector3{0, 0, 0};
}

// An angle of [0, 360) as the equal turn in [-180, 180).
float SignedDegrees(float degrees) { return degrees >= 180 ? degrees - 360 : degrees; }

}  // namespace

PickupableGlobals& PickupableStatics() { return Record<PickupableGlobals>(); }

// Has to run before the first grab: FollowHand changes the local poses of the holds and eases them
// towards the ones stored here, so a later call would store a half-finished grip. The origin is
// wherever the object stands at this call.
void Pickupable::Init() {
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    auto* ball = GetComponent<Football>();
    isFootball = ball != nullptr;
    if (ball) ball->pickupable = engine::Ref<Pickupable>(this);
    origin = transform().position();
    originRot = transform().rotation();
    playArea = PlayAreaPosition();
    ResetTrackInfo();
    if (rightHandHold) {
        rightHandOffset = rightHandHold->transform().localPosition();
        rightHandRotation = rightHandHold->transform().localRotation();
    }
    if (leftHandHold) {
        leftHandOffset = leftHandHold->transform().localPosition();
        leftHandRotation = leftHandHold->transform().localRotation();
    }
    initialized = true;
}

void Pickupable::Start() {
    if (!initialized) Init();
}

int Pickupable::GetTrackedPointCount() const {
    int count = 0;
    for (const TrackInfo& sample : trackInfo)
        if (sample.tracked) ++count;
    return count;
}

// After a release the actor is already empty, so releasedBy stands in for it as long as dropped is
// set.
engine::Vector3 Pickupable::TrackedPoint() const {
    const engine::Transform* holder = actor ? actor.get() : (dropped ? releasedBy.get() : nullptr);
    if (!isFootball && holder) return holder->position();
    return transform().position();
}

void Pickupable::ResetTrackInfo() {
    // A new hold starts a new throw: samples of an earlier hold must neither let the hand go early
    // nor pull the launch back to where the object was last thrown from.
    for (TrackInfo& sample : trackInfo) sample.tracked = false;
    const TrackInfo placeholder{transform().position(), {0, 0, 0}, engine::Time::time, false};
    for (int i = 0; i < PickupableStatics().trackFrames; ++i) trackInfo.push_back(placeholder);
    lastPosition = TrackedPoint() - playArea;
    trackResetFrame = engine::Time::frameCount;
}

void Pickupable::AddTrackInfo(bool tracked) {
    // A frozen frame would divide by zero below, and its sample would push the real ones back one
    // place in the weighting.
    if (engine::Time::timeScale == 0 || engine::Time::deltaTime <= 0) return;
    // Working relative to the play area takes out the area's own motion. If the point goes from x
    // = 2 to 2.3 while the area goes from 1 to 1.2, the relative move is 0.1, which over 0.02 s is
    // a velocity of 5.
    const engine::Vector3 velocity = (TrackedPoint() - playArea - lastPosition) / engine::Time::deltaTime;
    trackInfo.push_front(TrackInfo{transform().position(), velocity, engine::Time::time, tracked});
    if (trackInfo.size() > 1) trackInfo.pop_back();
}

void Pickupable::LateUpdate() {
    playArea = PlayAreaPosition();
    if (activated()) {
        const Hand* hand = actorHand();
        const bool rightHand = !hand || hand->isRight;
        const auto side = rightHand ? engine::xr::Side::Right : engine::xr::Side::Left;
        // In the frame of the grab the tracked point has not moved since it was taken: a sample would
        // be a displacement over no time, a made-up standstill at the start of every throw.
        if (engine::Time::frameCount != trackResetFrame)
            AddTrackInfo(engine::xr::XrDevice::Get().controller(side).tracked);
        FollowHand();
        if (snapPosition) SnapToPlane();
        if (snapRotation) StraightenNearPlane();
    } else if (dropped) {
        LetGo();
    } else if (resets) {
        ReturnToOrigin();
    }
    if (activated()) {
        // Taken after following and snapping, so the shifts those two make to a held ball do not
        // count as speed in the next sample.
        lastPosition = TrackedPoint() - playArea;
        lastRotation = transform().rotation();
    }
}

// Eases the hold's local pose towards the stored grip, then moves the object rather than the hold.
// For a hold directly under the object, the inverse rotation cancels the hold's own, so the hold
// ends up turned like the hand.
void Pickupable::FollowHand() {
    engine::GameObject* hold = activeHold();
    if (!hold || !actor) return;
    const bool rightHand = hold == rightHandHold.get();
    const engine::Vector3 offset = rightHand ? rightHandOffset : leftHandOffset;
    const engine::Quaternion grip = rightHand ? rightHandRotation : leftHandRotation;
    // At the default speed of 25 a frame of 0.01 s covers a quarter of the remaining way; from
    // 0.04 s on, the clamp prevents overshooting.
    const float blend = engine::math::Clamp01(pickupSpeed * engine::Time::deltaTime);

    engine::Transform& holdTransform = hold->transform();
    holdTransform.SetLocalPosition(engine::math::Lerp(holdTransform.localPosition(), offset, blend));
    holdTransform.SetLocalRotation(engine::math::Lerp(holdTransform.localRotation(), grip, blend));

    transform().SetLocalRotation(engine::math::Inverse(holdTransform.localRotation()));
    // Must follow the rotation, since turning the object also moves the hold whose distance to the
    // hand is measured here.
    transform().SetPosition(transform().position() + (actor->position() - holdTransform.position()));
}

bool Pickupable::InSnapWindow(const engine::Vector3& point, const engine::Vector3& plane,
                              const engine::Vector3& scale) const {
    return plane.x - 0.5f * scale.x < point.x && point.x < plane.x + scale.x &&  //
           plane.y - 0.5f * scale.y < point.y && point.y < plane.y + scale.y;
}

void Pickupable::SnapToPlane() {
    if (!snapPlane || !snapPoint) return;
    const engine::Vector3 point = snapPoint->position();
    const engine::Vector3 plane = snapPlane->position();
    if (point.z > plane.z && InSnapWindow(point, plane, snapPlane->localScale())) {
        engine::Vector3 position = transform().position();
        // Pulls the object back until the snap point lies on the plane: with the plane at z = 10
        // and the point at 10.15 it moves by -0.15.
        position.z -= point.z - plane.z;
        transform().SetPosition(position);
        if (snapped) {
            OnStaySnapped.Raise();
        } else {
            snapped = true;
            OnSnap.Raise();
        }
    } else if (snapped) {
        snapped = false;
        OnUnSnap.Raise();
    }
}

void Pickupable::StraightenNearPlane() {
    if (!snapPlane || !snapPoint) return;
    const engine::Vector3 point = snapPoint->position();
    const engine::Vector3 plane = snapPlane->position();
    if (!InSnapWindow(point, plane, snapPlane->localScale())) return;
    // Pitch and yaw fade out on approach while roll is kept. At 0.1 before the plane t is 0.5 and
    // half the tilt remains; at the plane t is 0. Angles above 180 fade towards 360, so 350
    // becomes 355 and not 175.
    const float t = engine::math::Clamp01((plane.z - point.z) / STRAIGHTEN_DEPTH);
    const engine::Vector3 euler = transform().eulerAngles();
    const float x = engine::math::Lerp(euler.x > 180 ? 360.0f : 0.0f, euler.x, t);
    const float y = engine::math::Lerp(euler.y > 180 ? 360.0f : 0.0f, euler.y, t);
    transform().SetEulerAngles({x, y, euler.z});
}

void Pickupable::LetGo() {
    // Must come before dropped is cleared: a prop's tracked point would otherwise switch from the
    // hand to the object itself, and the jump would count as throw speed.
    AddTrackInfo(true);
    dropped = false;
    transform().SetParent(nullptr, true);
    // Lifts the freeze that OnActivate put on the body before velocities are given to it.
    if (rb) {
        rb->SetConstraints(engine::RigidbodyConstraints::None);
        rb->SetIsKinematic(false);
        rb->SetDetectCollisions(true);
    }
    Release();
    releasedBy.reset();

    if (rb && engine::Time::deltaTime > 0) {
        const engine::Quaternion turn = transform().rotation() * engine::math::Inverse(lastRotation);
        const engine::Vector3 euler = engine::math::EulerAngles(turn);
        // A turn of -10 degrees comes back as 350. Made signed, it gives -500 degrees per second
        // over 0.02 s instead of 17500 the other way.
        const engine::Vector3 degrees{SignedDegrees(euler.x), SignedDegrees(euler.y), SignedDegrees(euler.z)};
        rb->SetAngularVelocity(degrees / engine::Time::deltaTime);
    }

    GameManagerRecord& game = GameManager();
    // Only a ball let go in a snapped play becomes a pass; in other states the play state stays as
    // it is.
    if (isFootball && game.state == PlayState::Snapped) {
        game.state = PlayState::Thrown;
        Offense::DetermineTarget();
    }
    // SnapToPlane runs only while held, so listeners would otherwise never hear that the contact
    // ended.
    if (snapPosition && snapped) {
        snapped = false;
        OnUnSnap.Raise();
    }
}

void Pickupable::Release() {
    const GameManagerRecord& game = GameManager();
    const double timing = game.saveGame.throwTiming;
    const double power = game.ThrowPower();
    const double base = timing > 0 ? PickupableStatics().trackFrameDecay + timing : PickupableStatics().trackFrameDecay;

    double weights = 0;
    glm::dvec3 weightedVelocity{0.0};
    glm::dvec3 weightedPosition{0.0};
    double weightedTime = 0;
    for (std::size_t i = 0; i < trackInfo.size(); ++i) {
        const TrackInfo& sample = trackInfo[i];
        if (!sample.tracked) continue;
        // A negative timing puts the peak in the past: -2 with decay 2 weights samples 0 to 4 by
        // 1/4, 1/2, 1, 1/2, 1/4. A positive one favours the newest and steepens the fall: 1 gives
        // base 3 and 1/3, 1/9, 1/27. Skipped samples still use up their index, so weights follow
        // the age of a sample.
        const double weight = 1.0 / std::pow(base, std::abs(static_cast<double>(i) + timing));
        weights += weight;
        weightedVelocity += weight * glm::dvec3(sample.velocity);
        weightedPosition += weight * glm::dvec3(sample.position);
        weightedTime += weight * static_cast<double>(sample.time);
    }

    const double now = engine::Time::time;
    // Without a counted sample there is no motion to go by: the object drops from where it is.
    const double speed = weights > 0 ? std::clamp(glm::length(weightedVelocity) * power / weights, 0.0,
                                                  static_cast<double>(MAX_THROW_SPEED))
                                     : 0.0;
    // Normalizing a zero vector would give NaN and spoil both launch position and velocity.
    const glm::dvec3 direction = glm::length(weightedVelocity) > 0 ? glm::normalize(weightedVelocity) : glm::dvec3{0.0};
    glm::dvec3 carry{0.0};
    if (PlayAreaTransform()) carry = static_cast<double>(CARRY_FACTOR) * glm::dvec3(PlayerBodyVelocity());

    const glm::dvec3 v = direction * speed + carry;
    const glm::dvec3 p = weights > 0 ? weightedPosition / weights : glm::dvec3(transform().position());
    // The averaged sample lies dt in the past, so the launch is moved to where free flight from
    // there would have brought the object by now. With v = 15 and dt = 0.04 it starts 0.6 further
    // along, with gravity's share added to position and velocity.
    const double dt = weights > 0 ? now - weightedTime / weights : 0.0;
    const glm::dvec3 g(engine::Physics::gravity);

    const engine::Vector3 launch(p + v * dt + g * (dt * dt / 2));
    const engine::Vector3 velocity(v + g * dt);
    if (rb) {
        rb->SetPosition(launch);
        rb->SetVelocity(velocity);
    } else {
        transform().SetPosition(launch);
    }
}

void Pickupable::ReturnToOrigin() {
    resetTimer -= engine::Time::deltaTime;
    if (resetTimer > 0) return;
    // Restarting the countdown at each check means an object knocked away without being held is
    // brought back too.
    resetTimer = resetTime;
    if (engine::math::Distance(transform().position(), origin) < RESET_DISTANCE) return;
    transform().SetPositionAndRotation(origin, originRot);
    if (rb) {
        rb->SetPosition(origin);
        rb->SetRotation(originRot);
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
    }
}

void Pickupable::OnActivate() {
    // Taking the object from another hand let it go there; the new hold cancels that release, or a
    // later release without a throw (a field reset) would still throw it.
    dropped = false;
    transform().SetParent(actor.get(), true);
    if (rb) {
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
        rb->SetIsKinematic(true);
        rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    }
    // Starts the hold at the hand, not in its grip pose. FollowHand then eases it into the grip,
    // so the object glides into the hand instead of jumping.
    if (engine::GameObject* hold = activeHold())
        hold->transform().SetPositionAndRotation(actor->position(), actor->rotation());

    const GameManagerRecord& game = GameManager();
    const InteractionLinks& links = InteractionLinkage();
    if (isFootball && game.state == PlayState::Thrown && game.saveGame.playCatch && links.transitionToCaught)
        links.transitionToCaught(gameObject());
    ResetTrackInfo();
}

void Pickupable::Deactivate(bool process) {
    // The base call clears actor, so the hand is saved first. The guard keeps a repeated call from
    // replacing it with an empty one before LetGo has used it.
    if (activated()) releasedBy = actor;
    Interactable::Deactivate(process);
}

void Pickupable::OnDeactivate() {
    // Only marks the release; LateUpdate makes the throw, once the hands have moved to this
    // frame's poses.
    dropped = true;
    resetTimer = resetTime;
}
