#pragma once
// The helmet is the door between the locker room and the field. Put on in the locker room it
// starts a season; taken off on the field it darkens the view and, far enough from the head, goes
// back to the locker room. The award ceremony sends the player back by itself.
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"

class Pickupable;

class HelmetLockerRoom : public engine::Component {
public:
    // Lifted this far from its stand it counts as picked up; dropped this far, it goes back.
    static constexpr float MOVED_DISTANCE = 0.1f;
    static constexpr float RESET_TIME = 3;

    engine::Ref<engine::GameObject> helmet;
    engine::Ref<engine::GameObject> helmetOverlay;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

    bool worn() const { return worn_; }

private:
    void PutOn();

    engine::Ref<engine::Transform> head;
    engine::Vector3 origin{0, 0, 0};
    engine::Quaternion origRot = engine::math::kIdentity;
    float resetTimer = RESET_TIME;
    bool worn_ = false;
};

class HelmetField : public engine::Component {
public:
    // Squared distances between helmet and head.
    static constexpr float HELMET_HEAD_SNAP_SQ_DIST = 0.09f;
    static constexpr float HELMET_START_FADE_SQ_DIST = 0.01f;
    static constexpr float HELMET_REMOVE_SQ_DIST = 0.36f;
    // The view is fully dark at this squared distance.
    static constexpr float FULL_FADE_SQ_DIST = 0.6f;
    // How long the award ceremony lasts before the locker room.
    static constexpr float AWARD_TIME = 30;

    engine::Ref<engine::Transform> head;
    engine::Ref<engine::GameObject> helmetOverlay;
    engine::Ref<engine::GameObject> helmetObject;

    void Start() override;
    // After the hands: a helmet let go near the head this frame goes on before its release would
    // throw it (the helmet's component comes before its Pickupable, whose late update throws).
    void LateUpdate() override;

private:
    void PutOn();
    // Leaves the field for the locker room, once.
    void Leave();
    engine::Routine LeaveAward();

    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<Pickupable> pickupable;
    bool leaving_ = false;
};
