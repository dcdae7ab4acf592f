// The player taking over a receiver: the hand-over of a ball an AI receiver caught, the swap into
// the receiver a pass flies to, and the player's own catch. Game time is frozen or slowed while the
// view blinks, so every wait here is on real time, and every transition ends at time scale 1.
#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "game/play/qb.h"

using engine::Vector3;

namespace {

// The game barely moves while the view jumps.
constexpr float SLOWED_TIME_SCALE = 0.01f;

float RealTime() { return engine::Time::realtimeSinceStartup; }

CatchScheme Scheme() { return GameManager().saveGame.catchScheme; }

float TeleportTime() { return GameManager().saveGame.teleportTime; }

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Teleports the body and its physics together, so no step drags it back or across the field.
void Place(engine::Rigidbody& body, const Vector3& at) { body.SetPosition(at); }

}  // namespace

void Football::TransitionToCatcher(engine::Rigidbody& receivingPlayerRb, engine::Transform& qb,
                                   engine::Rigidbody& qbRb) {
    FootballGlobals& globals = FootballStatics();
    if (globals.transferringPossession) return;
    engine::Time::timeScale = 0;
    globals.transferringPossession = true;
    PlayTeleportSound();
    StartRoutine(CatcherTransition(receivingPlayerRb, qb, qbRb));
}

void Football::TransitionToReceiver(engine::Rigidbody& receivingPlayerRb, engine::Transform& qb,
                                    engine::Rigidbody& qbRb) {
    FootballGlobals& globals = FootballStatics();
    if (globals.transferringPossession) return;
    globals.transferringPossession = true;
    StartRoutine(ReceiverTransition(receivingPlayerRb, qb, qbRb));
}

void Football::TransitionToCaught() {
    FootballStatics().transferringPossession = true;
    RemoveCatchCapsule();
    trailsHiddenByCatch_ = true;
    SetShown(normalTrail, false);
    SetShown(receiverModeTrail, false);
    spinSpeed = 0;
    engine::Time::timeScale = 1;
    StartRoutine(CaughtTransition());
}

void Football::OnDestroy() {
    // A transition cut short by the end of its scene must not leave the next scene frozen, nor the
    // AI ignoring its ball.
    if (isBonusBall) return;
    FootballGlobals& globals = FootballStatics();
    if (!globals.transferringPossession) return;
    globals.transferringPossession = false;
    engine::Time::timeScale = 1;
}

engine::Routine Football::CatcherTransition(engine::Ref<engine::Rigidbody> receiver, engine::Ref<engine::Transform> qb,
                                            engine::Ref<engine::Rigidbody> qbRb) {
    const Vector3 receiverAt = receiver ? receiver->position() : Vector3(0.0f);
    const Vector3 receiverVelocity = receiver ? receiver->velocity() : Vector3(0.0f);
    SetTeleport(true);
    co_await engine::WaitForSecondsRealtime{blinkTime};

    SwapBodies(receiver.get(), qb.get(), qbRb.get(), receiverAt);
    co_await engine::NextFrame{};

    if (qbRb) qbRb->SetVelocity(receiverVelocity);
    if (const FootballLinks& links = FootballLinkage(); links.ballToRightHand) links.ballToRightHand(gameObject());
    RevealModels();
    QBMoveTargetStatics().SetIsReceiver(true);
    QBStatics().lookAngle = 0;
    SetTeleport(false);
    co_await engine::WaitForSecondsRealtime{blinkTime};

    co_await engine::WaitForSecondsRealtime{TeleportTime()};

    engine::Time::timeScale = 1;
    co_await engine::NextFrame{};
    FootballStatics().transferringPossession = false;
}

engine::Routine Football::ReceiverTransition(engine::Ref<engine::Rigidbody> receiver, engine::Ref<engine::Transform> qb,
                                             engine::Ref<engine::Rigidbody> qbRb) {
    const Vector3 receiverAt = receiver ? receiver->position() : Vector3(0.0f);
    const Vector3 receiverVelocity = receiver ? receiver->velocity() : Vector3(0.0f);
    qbTransform = qb;

    co_await SlowToStop();
    PlayTeleportSound();
    SetTeleport(true);
    co_await engine::WaitForSecondsRealtime{blinkTime};

    SwapBodies(receiver.get(), qb.get(), qbRb.get(), receiverAt);
    if (qbRb && Scheme() == CatchScheme::Facing) FaceTheBall(*qbRb, receiverAt);
    co_await engine::NextFrame{};

    if (qbRb) qbRb->SetVelocity(receiverVelocity);
    // A pass that came down during the slow-down or the blink was spotted already, and its restart
    // turned receiver mode off and took the zone away: neither comes back for the next play.
    if (GameManager().state == PlayState::Thrown) {
        QBMoveTargetStatics().SetIsReceiver(true);
        AddCatchCapsule();
        SetShown(normalTrail, false);
        SetShown(receiverModeTrail, true);
    }
    SetTeleport(false);
    co_await engine::WaitForSecondsRealtime{blinkTime};

    // Time comes back over teleportTime, unless the pass ends first.
    const float speedUpStart = RealTime();
    for (;;) {
        if (GameManager().state != PlayState::Thrown) break;
        const float elapsed = RealTime() - speedUpStart;
        if (!(elapsed < TeleportTime())) break;
        engine::Time::timeScale = std::min(1.0f, elapsed / TeleportTime());
        co_await engine::NextFrame{};
    }
    // The player's catch runs its own transition, which owns the time scale from then on.
    if (GameManager().state == PlayState::Caught) co_return;
    engine::Time::timeScale = 1;
    FootballStatics().transferringPossession = false;
}

engine::Routine Football::CaughtTransition() {
    GameManagerRecord& gm = GameManager();
    const bool facing = Scheme() == CatchScheme::Facing;
    if (CaughtOutOfBounds()) {
        gm.CompletionStreak = 0;
        Events().incomplete = true;
        gm.clockStopped = true;
        gm.PassAttemptMade(0, PassAttemptResult::Incomplete);
        SpotBall(0, 0, 1);
    } else {
        gm.state = PlayState::Caught;
        if (catchAudioSource) catchAudioSource->Play();
        gm.CompletionStreak += 1;
        if (!gm.recordsNothing()) CountOne(gm.saveGame.completions);
        Events().CatchMade();
        co_await engine::WaitForSecondsRealtime{CATCH_TO_HAND_TIME};

        if (!facing) {
            engine::Time::timeScale = 1;
            co_await engine::NextFrame{};
            FootballStatics().transferringPossession = false;
            co_return;
        }
        // The view turned towards the ball for the catch turns back, in a second blink.
        co_await SlowToStop();
        if (QBStatics().lookAngle != 0) {
            PlayTeleportSound();
            SetTeleport(true);
            co_await engine::WaitForSecondsRealtime{blinkTime};
            QBStatics().lookAngle = 0;
            co_await engine::NextFrame{};
            QBMoveTargetStatics().SetIsReceiver(true);
            SetTeleport(false);
            co_await engine::WaitForSecondsRealtime{blinkTime};
        }
    }
    if (facing) co_await engine::WaitForSecondsRealtime{TeleportTime()};

    engine::Time::timeScale = 1;
    co_await engine::NextFrame{};
    FootballStatics().transferringPossession = false;
}

engine::Routine Football::SlowToStop() {
    const float start = RealTime();
    for (float elapsed = 0; elapsed < RECEIVER_TIME_TO_STOP; elapsed = RealTime() - start) {
        engine::Time::timeScale = 1 - elapsed / RECEIVER_TIME_TO_STOP;
        co_await engine::NextFrame{};
    }
    engine::Time::timeScale = SLOWED_TIME_SCALE;
}

void Football::SwapBodies(engine::Rigidbody* receiver, const engine::Transform* qb, engine::Rigidbody* qbRb,
                          const Vector3& receiverAt) {
    if (receiver && qb) {
        const Vector3 head = qb->position();
        Place(*receiver, Vector3(head.x, 0, head.z));
    }
    if (qbRb) Place(*qbRb, receiverAt);
}

void Football::FaceTheBall(const engine::Rigidbody& qbRb, const Vector3& receiverAt) {
    const Vector3 ball = transform().position();
    const Vector3 toBall(ball.x - receiverAt.x, 0, ball.z - receiverAt.z);
    const engine::Transform& body = qbRb.transform();
    const float angle = engine::math::Angle(body.forward(), toBall);
    if (!(std::abs(angle) > LOOK_ANGLE_CATCH_RESET_THRESHOLD)) return;
    QBStatics().lookAngle = glm::dot(toBall, body.right()) >= 0 ? angle : -angle;
}

void Football::AddCatchCapsule() {
    if (catchCapsule) return;
    auto& capsule = gameObject().AddComponent<engine::CapsuleCollider>();
    capsule.SetIsTrigger(true);
    capsule.SetAxis(engine::CapsuleAxis::Z);
    capsule.SetRadius(CATCH_CAPSULE_RADIUS);
    capsule.SetHeight(CATCH_CAPSULE_HEIGHT);
    catchCapsule = capsule;
}

void Football::SetTeleport(bool teleport) {
    if (teleportAnim) teleportAnim->SetBool("Teleport", teleport);
}

void Football::PlayTeleportSound() {
    if (!receiverTeleportClip) return;
    if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(receiverTeleportClip);
}

bool Football::CaughtOutOfBounds() const {
    // The player's head decides; without one, the ball in his hand stands for it.
    return OutOfBounds(qbTransform ? qbTransform->position() : transform().position());
}
