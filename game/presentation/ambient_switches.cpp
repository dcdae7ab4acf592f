/*
 * Drives small scene decorations, split between one-time choices made in Start and state polled in
 * Update. Two of the components also subscribe to the field reset: the reset puts them in their
 * waiting state and their own Update moves them on once the play state changes. The reset handlers
 * capture `this`, so OnDestroy removes them under the same owner and name. The slow camera
 * alternates between a routine that enables it and a render listener that disables it, and the
 * countdown runs on the fixed step.
 */
#include "game/presentation/ambient_switches.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text_case.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/presentation/jumbotron.h"

void RandomChild::Start() {
    const int count = transform().childCount();
    if (count == 0) return;
    // The upper bound is exclusive, so three children give 0, 1 or 2. The decorations' own random
    // stream is used, which leaves the draws of a seeded match alone.
    const int chosen = engine::Random::Decor().Range(0, count);
    for (int i = 0; i < count; ++i) transform().GetChild(i)->gameObject().SetActive(i == chosen);
}

void RandomMesh::Start() {
    if (meshes.empty()) return;
    if (auto* filter = GetComponent<engine::MeshFilter>()) {
        filter->sharedMesh = meshes[std::size_t(engine::Random::Decor().Range(0, int(meshes.size())))];
    }
}

void LockIcon::Start() {
    // With `unlockAt` at 1, a save with 0 teams keeps the lock and a save with 1 swaps it for
    // `div`.
    if (GameManager().saveGame.teams < unlockAt) return;
    if (div) div->SetActive(true);
    gameObject().SetActive(false);
}

void PlusIcon::Start() {
    started_ = engine::Time::time;
    engine::Destroy(&gameObject(), duration);
}

void PlusIcon::Update() {
    if (!number) return;
    const float elapsed = engine::Time::time - started_;
    // Growth is linear: with a `maxSize` of 2 and a `duration` of 0.5, the number has scale 1
    // after 0.25 seconds. The floor of 0.1 keeps the first frames from a zero scale, and
    // std::clamp needs `maxSize` to be no smaller than that floor.
    const float size = std::clamp(maxSize * elapsed / duration, 0.1f, maxSize);
    number->SetLocalScale({size, size, size});
}

void CameraIcon::Update() {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(!FollowCameras().tvCameraEnabled);
}

void SmartDisplay::Update() { ShowLiveCamera(jumboCamScreen); }

void SetText::Start() {
    const Team& team = offense ? Conference().userTeam() : Conference().opponent();
    if (auto* label = GetComponent<engine::TextLabel>()) label->text = engine::Uppercase(team.name);
}

void ToggleBody::Update() {
    if (!body || !eyes || !disablePoint) return;
    const bool show = eyes->position().y > disablePoint->position().y;
    // Comparing first means SetActive is called on a change of side, not on every frame.
    if (body->activeSelf() != show) body->SetActive(show);
}

// ---- Field-reset switches ----

void ToggleCollisions::Start() {
    FieldPosition().OnReset.Add(this, "OnReset", [this] { gameObject().layer = RESET_LAYER; });
}
void ToggleCollisions::OnDestroy() { FieldPosition().OnReset.Remove(this, "OnReset"); }
// Polling ends the reset layer: the first Update that sees a state other than Start puts the
// object back on layer 0, where it stays until the next reset.
void ToggleCollisions::Update() {
    if (GameManager().state != PlayState::Start) gameObject().layer = 0;
}

void SnapSwitch::Start() {
    // The reset sets the opposite of the snapped state. With `shownWhileSnapped_` true, a reset
    // hides the object and the snap shows it; states after Snapped change nothing, so it stays
    // shown until the next reset.
    FieldPosition().OnReset.Add(this, "OnReset", [this] {
        if (PlayAction) PlayAction->SetActive(!shownWhileSnapped_);
    });
}
void SnapSwitch::OnDestroy() { FieldPosition().OnReset.Remove(this, "OnReset"); }
void SnapSwitch::Update() {
    if (PlayAction && GameManager().state == PlayState::Snapped) PlayAction->SetActive(shownWhileSnapped_);
}

void ActivateOnTouchdown::OnTouchdown() {
    for (int i = 0; i < transform().childCount(); ++i) transform().GetChild(i)->gameObject().SetActive(true);
}

void PlaySoundOnHit::OnCollisionEnter(const engine::Collision&) {
    if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
}

// ---- rendercam ----

void rendercam::Start() {
    // The camera switches itself off after its render, so each enabling by Pace yields one
    // picture. The listener is tied to this component and removed in OnDestroy.
    if (renderCam) renderCam->AddRenderedListener(*this, [](engine::Camera& camera) { camera.SetEnabled(false); });
    StartRoutine(Pace());
}

void rendercam::OnDestroy() {
    if (renderCam) renderCam->RemoveRenderedListeners(*this);
}

engine::Routine rendercam::Pace() {
    while (true) {
        if (renderCam) renderCam->SetEnabled(true);
        // An `FPS` of 5 waits 0.2 seconds between pictures. The floor prevents a division by zero;
        // an `FPS` of 0 waits 1000 seconds instead.
        co_await engine::WaitForSeconds{1.0f / std::max(FPS, 0.001f)};
    }
}

void CameraFacingBillboard::Update() {
    if (!m_Camera) return;
    const engine::Transform& camera = m_Camera->transform();
    // Copies the camera's orientation instead of aiming at its position, so billboards sharing a
    // camera stay parallel to each other wherever they stand.
    transform().SetRotation(engine::math::LookRotation(camera.forward(), camera.up()));
}

// ---- SC_CountdownTimer ----

void SC_CountdownTimer::Start() { remaining_ = countdownTime; }

std::string SC_CountdownTimer::Format(double seconds, CountdownFormatting formatting, bool milliseconds) {
    seconds = std::max(seconds, 0.0);
    const auto whole = static_cast<long long>(seconds);
    const long long days = whole / 86400, hours = whole / 3600 % 24, minutes = whole / 60 % 60, secs = whole % 60;
    std::vector<long long> groups;
    switch (formatting) {
        case CountdownFormatting::DaysHoursMinutesSeconds: groups = {days, hours, minutes, secs}; break;
        // The leading group is not wrapped, so nothing is lost when the format has no larger unit:
        // 90000 seconds gives 25 hours here, but 1 day and 1 hour in the format with days.
        case CountdownFormatting::HoursMinutesSeconds: groups = {whole / 3600, minutes, secs}; break;
        case CountdownFormatting::MinutesSeconds: groups = {whole / 60, secs}; break;
        case CountdownFormatting::Seconds: groups = {whole}; break;
    }
    // The fraction is cut, not rounded, to hundredths: 61.5 seconds as minutes and seconds becomes
    // "01:01:50".
    if (milliseconds) groups.push_back(static_cast<long long>((seconds - double(whole)) * 100) % 100);
    std::string text;
    for (const long long group : groups) {
        if (!text.empty()) text += ":";
        if (group < 10) text += "0";
        text += std::to_string(group);
    }
    return text;
}

void SC_CountdownTimer::FixedUpdate() {
    if (finished_) return;
    // Stopping at exactly zero lets the label show a full row of zeros before `finished_` ends the
    // updates and the message is logged once.
    remaining_ = std::max(0.0, remaining_ - engine::Time::fixedDeltaTime);
    if (auto* label = GetComponent<engine::TextLabel>()) label->text = Format(remaining_, countdownFormatting, showMilliseconds);
    if (remaining_ <= 0) {
        finished_ = true;
        engine::Log::Info("Countdown has finished running...");
    }
}
