#include "game/lockerroom/helmet.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/xr/xr_device.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/core/tutorial.h"
#include "game/interaction/pickupable.h"
#include "game/modes/conference.h"
#include "game/scenes/scene_loader.h"

namespace {

// The tutorial stages that putting the helmet on and taking it off teach.
constexpr int PUT_ON_HELMET_STAGE = 14;
constexpr int TAKE_OFF_HELMET_STAGE = 11;

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Worn, the helmet rides on the head, out of the physics' way.
void WearOn(engine::Transform& helmet, engine::Transform& head, engine::Rigidbody* body) {
    helmet.SetParent(&head, false);
    helmet.SetLocalPosition({0, 0, 0});
    helmet.SetLocalRotation(engine::math::kIdentity);
    if (!body) return;
    body->SetVelocity({0, 0, 0});
    body->SetAngularVelocity({0, 0, 0});
    body->SetIsKinematic(true);
}

// Leaving a field: the best score counts and the reset list, whose members never leave it, empties.
void LeaveFieldForLockerRoom() {
    GameManager().UpdateHighScore();
    FieldPosition().OnReset.Clear();
    ActivateScene("LockerRoom");
}

}  // namespace

void HelmetLockerRoom::Start() {
    if (engine::GameObject* found = engine::FindWithTag("Head")) head = engine::Ref<engine::Transform>(found->transform());
    origin = transform().position();
    origRot = transform().rotation();
}

void HelmetLockerRoom::Update() {
    if (worn_ || transform().parent() || resetTimer <= 0) return;
    if (engine::math::Distance(transform().position(), origin) <= MOVED_DISTANCE) return;
    resetTimer -= engine::Time::deltaTime;
    if (resetTimer > 0) return;
    resetTimer = RESET_TIME;
    transform().SetPositionAndRotation(origin, origRot);
    if (auto* body = GetComponent<engine::Rigidbody>()) {
        body->SetPosition(origin);
        body->SetRotation(origRot);
        body->SetVelocity({0, 0, 0});
        body->SetAngularVelocity({0, 0, 0});
    }
}

void HelmetLockerRoom::OnTriggerEnter(engine::Collider& other) {
    if (worn_ || !head || &other.transform() != head.get()) return;
    // Only a helmet taken from its stand goes on; one that merely touches the head does not.
    if (engine::math::Distance(transform().position(), origin) <= MOVED_DISTANCE) return;
    PutOn();
}

void HelmetLockerRoom::PutOn() {
    worn_ = true;
    Tutorial().AdvanceFrom(PUT_ON_HELMET_STAGE);
    if (auto* pickupable = GetComponent<Pickupable>()) {
        pickupable->resets = false;
        pickupable->Deactivate(true);
        // Let go onto the head, not thrown: the release would take it off the head again.
        pickupable->dropped = false;
    }
    auto* body = GetComponent<engine::Rigidbody>();
    WearOn(transform(), *head, body);
    if (body) body->SetUseGravity(false);
    for (auto* sphere : gameObject().GetComponents<engine::SphereCollider>()) sphere->SetEnabled(false);
    for (auto* capsule : gameObject().GetComponents<engine::CapsuleCollider>()) capsule->SetEnabled(false);
    SetShown(helmet, false);
    SetShown(helmetOverlay, true);
    StartSeason();
    // The locker room's loader leads on to the scene it prepared: the season's first match.
    SceneLoader::Activate();
}

void HelmetField::Start() {
    rb = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    pickupable = engine::Ref<Pickupable>(GetComponent<Pickupable>());
    if (GameManager().state == PlayState::Award) StartRoutine(LeaveAward());
}

void HelmetField::LateUpdate() {
    if (!head) return;
    float d2 = engine::math::SqrMagnitude(transform().position() - head->position());
    const bool held = pickupable && pickupable->activated();
    if (!held && transform().parent() != head.get() && d2 < HELMET_HEAD_SNAP_SQ_DIST) {
        PutOn();
        // On the head now: the view it just cleared stays clear.
        d2 = 0;
    }
    if (held && helmetOverlay && helmetOverlay->activeSelf()) {
        SetShown(helmetOverlay, false);
        SetShown(helmetObject, true);
    }
    if (!SceneFadeDone()) return;
    engine::xr::ScreenFade& fade = engine::xr::XrDevice::Get().fade();
    if (d2 >= HELMET_START_FADE_SQ_DIST) fade.SetLevel(std::clamp(d2 / FULL_FADE_SQ_DIST, 0.0f, 1.0f));
    if (d2 > HELMET_REMOVE_SQ_DIST) {
        if (!leaving_) Tutorial().AdvanceFrom(TAKE_OFF_HELMET_STAGE);
        Leave();
    }
}

void HelmetField::PutOn() {
    // Let go onto the head, not thrown: the release would take it off again.
    if (pickupable) pickupable->dropped = false;
    WearOn(transform(), *head, rb.get());
    if (rb) rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    SetShown(helmetObject, false);
    SetShown(helmetOverlay, true);
    engine::xr::XrDevice::Get().fade().SetLevel(0);
}

void HelmetField::Leave() {
    // The helmet stays off for the frames of the fade-out: the best score is written once.
    if (leaving_) return;
    leaving_ = true;
    LeaveFieldForLockerRoom();
}

engine::Routine HelmetField::LeaveAward() {
    co_await engine::WaitForSeconds{AWARD_TIME};
    Leave();
}
