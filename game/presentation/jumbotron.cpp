/*
 * Runs the big screen, the match clocks behind it and the step from one opponent to the next. When
 * the clocks report their end, a routine waits, then loads the drill's end scene, the next match
 * or the award ceremony. The outcome panels share one timer and show one at a time. The follow
 * cameras share a record of flags, from which the spectator's view and the player's own are
 * switched in opposition.
 */
#include "game/presentation/jumbotron.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"

JumboTronRecord& JumboTronGlobals() { return Record<JumboTronRecord>(); }

FollowCameraRecord& FollowCameras() { return Record<FollowCameraRecord>(); }

namespace {

void SetActiveIfAny(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

void JumboTron::Update() {
    auto& gm = GameManager();
    SetActiveIfAny(breakEffect, gm.score() >= 100);

    // A true result starts a routine that moves the career on, so it must come once per finished
    // clock.
    if (gm.TickClocks(engine::Time::deltaTime)) {
        if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
        StartRoutine(NextOpponent());
    }

    ShowLiveCamera(jumboCamScreen);
    ShowLiveCamera(jumboCam);
    const bool award = gm.state == PlayState::Award;
    SetActiveIfAny(awardOverlay, award);
    SetActiveIfAny(underAwardOverlay, !award);
}

// Takes the reference itself because bonus time empties it along with destroying the object; later
// calls then stop at the first test.
void ShowLiveCamera(engine::Ref<engine::GameObject>& object) {
    if (!object) return;
    const PlayState state = GameManager().state;
    if (state == PlayState::BonusTime) {
        engine::Destroy(object.get());
        object = {};
        return;
    }
    // Relies on the order of PlayState: the states between Snapped and GameOver are those in which
    // the screen shows.
    object->SetActive(state >= PlayState::Snapped && state <= PlayState::GameOver);
}

engine::Routine JumboTron::NextOpponent() {
    if (!JumboTronGlobals().skip) co_await engine::WaitForSeconds{NEXT_OPPONENT_PAUSE};
    // Cleared so that the next bonus round gets its pause again.
    JumboTronGlobals().skip = false;
    // Leaves before the round is counted up, so a drill does not advance the career.
    if (!drillEndScene.empty()) {
        ActivateScene(drillEndScene.c_str());
        co_return;
    }
    auto& conference = Conference();
    ++conference.round;
    // A team meets all the others once: with 8 teams, say, rounds 0 to 6 are matches and reaching
    // 7 leads to the award.
    if (conference.round < ConferenceRecord::TEAM_COUNT - 1) {
        ActivateScene("LoadScreen");
        co_return;
    }
    auto& gm = GameManager();
    // The high score is brought up to date before the score is reset, and the state is set before
    // the field loads so that it opens on the award.
    gm.UpdateHighScore();
    gm.SetScore(0);
    gm.state = PlayState::Award;
    ActivateScene("Field");
}

// A panel missing from this list would not be switched off when another one shows.
std::array<engine::Ref<engine::GameObject>*, 14> JumboEvents::Panels() {
    return {&defaultAnim,    &touchdownAnim, &safetyAnim,     &interceptionAnim, &turnOverAnim,
            &fourthDownAnim, &sackAnim,      &incompleteAnim, &hotStreakAnim,    &firstDownAnim,
            &completionAnim, &youLoseAnim,   &youWinAnim,     &bonusAnim};
}

void JumboEvents::PlayAnim(const engine::Ref<engine::GameObject>& panel) {
    timer = PANEL_TIME;
    for (auto* other : Panels()) SetActiveIfAny(*other, false);
    SetActiveIfAny(panel, true);
}

void JumboEvents::OnTouchdown() {
    const auto& gm = GameManager();
    PlayAnim(gm.score() > gm.opponentScore && !gm.exhibitionMode ? youWinAnim : touchdownAnim);
}

void JumboEvents::Update() {
    if (GameManager().state == PlayState::BonusTime) {
        PlayAnim(bonusAnim);
        return;
    }
    if (timer > 0) {
        timer -= engine::Time::deltaTime;
        return;
    }
    PlayAnim(defaultAnim);
}

void JumboCam::Start() {
    startPos = transform().position();
    FollowCameras().jumboCamEnabled = true;
}

void JumboCam::Update() { Follow(); }

void JumboCam::Toggle() { FollowCameras().jumboCamEnabled = !FollowCameras().jumboCamEnabled; }

// Aims for the point zoomDist from the target towards the start point. The step is capped at 1: at
// speed 25 a frame of 0.05 seconds would give 1.25 and overshoot.
void JumboCam::Follow() {
    if (!trackTarget) return;
    const engine::Vector3 target = trackTarget->position();
    const engine::Vector3 away = engine::math::Normalized(startPos - target);
    const float t = std::min(1.0f, speed * engine::Time::deltaTime);
    transform().SetPosition(engine::math::Lerp(transform().position(), target + zoomDist * away, t));
    transform().LookAt(target);
}

void TvCamera::Start() {
    // Records the start point that Follow measures from.
    JumboCam::Start();
    FollowCameras().tvCameraEnabled = startEnabled;
}

void TvCamera::Update() {
    Follow();
    auto& flags = FollowCameras();
    if (engine::Input::GetButtonDown("SpectatorCamera")) flags.tvCameraEnabled = !flags.tvCameraEnabled;
    if (auto* camera = GetComponent<engine::Camera>()) camera->SetEnabled(flags.tvCameraEnabled);
    if (qbCam) {
        // Set from the same flag in each frame, so exactly one of the two views is meant to be on.
        if (auto* own = qbCam->GetComponent<engine::Camera>()) own->SetEnabled(!flags.tvCameraEnabled);
    }
}
