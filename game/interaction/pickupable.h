#pragma once
// An object a hand can grab, carry, press against a snap plane and throw: the ball, bonus balls,
// the helmet and other props. While held it follows the hand through its posed hand hold and
// records one motion sample per frame; when the hand lets go, the throw takes its velocity and
// launch point from those samples, weighted towards a chosen frame in the past and scaled by the
// throw power, adds part of the player's running velocity and hands the object to the physics.
#include <deque>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/rigidbody.h"
#include "game/core/notification.h"
#include "game/interaction/interactable.h"

// One motion sample.
struct TrackInfo {
    // The object's world position.
    engine::Vector3 position{0, 0, 0};
    // The tracked point's velocity relative to the play area over the frame, yards per second.
    engine::Vector3 velocity{0, 0, 0};
    // Game time of the sample.
    float time = 0;
    // The sample counts: the controller was tracked, or it is the release frame's sample.
    bool tracked = false;
};

// What every grabbable object shares.
struct PickupableGlobals {
    // Samples a history is filled with at a grab, and counted samples needed before a release.
    int trackFrames = 6;
    // Base of the timing weights.
    float trackFrameDecay = 2;
};

PickupableGlobals& PickupableStatics();

class Pickupable : public Interactable {
public:
    // The fastest throw, before the player's own running velocity is added.
    static constexpr float MAX_THROW_SPEED = 26;
    // How much of the player's running velocity a throw carries.
    static constexpr float CARRY_FACTOR = 0.3f;
    // Within this distance in front of the snap plane the object is straightened.
    static constexpr float STRAIGHTEN_DEPTH = 0.2f;
    // A dropped object nearer its origin than this stays where it is.
    static constexpr float RESET_DISTANCE = 0.1f;

    // Scene settings.
    bool resets = true;
    float resetTime = 3;
    bool snapPosition = false;
    bool snapRotation = false;
    engine::Ref<engine::Transform> snapPlane;
    engine::Ref<engine::Transform> snapPoint;
    float pickupSpeed = 25;

    float resetTimer = 0;
    engine::Vector3 lastPosition{0, 0, 0};
    engine::Quaternion lastRotation = engine::math::kIdentity;
    // Newest first.
    std::deque<TrackInfo> trackInfo;
    engine::Vector3 origin{0, 0, 0};
    engine::Quaternion originRot = engine::math::kIdentity;
    bool dropped = false;
    bool initialized = false;
    engine::Vector3 leftHandOffset{0, 0, 0};
    engine::Quaternion leftHandRotation = engine::math::kIdentity;
    engine::Vector3 rightHandOffset{0, 0, 0};
    engine::Quaternion rightHandRotation = engine::math::kIdentity;
    bool snapped = false;
    Notification OnSnap;
    Notification OnUnSnap;
    Notification OnStaySnapped;
    engine::Ref<engine::Rigidbody> rb;
    engine::Vector3 playArea{0, 0, 0};
    bool isFootball = false;

    static int TrackedFrames() { return PickupableStatics().trackFrames; }

    // Takes the body, the origin and the grip poses; runs at the start unless called before.
    void Init();
    int GetTrackedPointCount() const;
    // Appends a grab's worth of placeholder samples; they do not count.
    void ResetTrackInfo();
    // One sample of this frame, at the front; nothing while the game is frozen.
    void AddTrackInfo(bool tracked);
    // Throws the object from its motion history.
    void Release();

    void Start() override;
    // After every Update, so the hands have moved to this frame's poses whichever was made first.
    void LateUpdate() override;
    void OnActivate() override;
    void Deactivate(bool process = true) override;
    void OnDeactivate() override;

private:
    // The holding hand's position for a held prop, else the object's own.
    engine::Vector3 TrackedPoint() const;
    void FollowHand();
    void SnapToPlane();
    void StraightenNearPlane();
    void LetGo();
    void ReturnToOrigin();
    // The snap point lies within the plane's window sideways and upwards.
    bool InSnapWindow(const engine::Vector3& point, const engine::Vector3& plane, const engine::Vector3& scale) const;

    // The hand that let go, so the release frame's sample tracks the same point as the hold did.
    engine::Ref<engine::Transform> releasedBy;
    // The frame whose tracked point the newest sample measures from was taken.
    int trackResetFrame = -1;
};
