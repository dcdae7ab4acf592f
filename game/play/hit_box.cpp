/*
 * Moves the player's body under his head each frame, turns it, then judges the new position
 * against the field. Crossing the line of scrimmage changes the shared play state from Snapped to
 * Caught. Leaving the field ends a live run through EndRun, which measures the gain at the ball
 * and passes it to Football::SpotBall. SpotBall takes the state out of Snapped and Caught, so
 * later checks no longer see a live run.
 */
#include "game/play/hit_box.h"

#include <cmath>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/play/football.h"
#include "game/play/qb.h"

HitBoxLinks& HitBoxLinkage() { return Record<HitBoxLinks>(); }

namespace {

bool InFieldScene() { return std::string_view(engine::Engine::Get().scenes().activeSceneName()).starts_with("Field"); }

}  // namespace

void HitBox::Awake() {
    if (engine::GameObject* ball = engine::FindWithTag("Football")) football = ball;
}

void HitBox::Update() {
    if (!football) {
        if (engine::GameObject* ball = engine::FindWithTag("Football")) football = ball;
    }
    Follow();
    Turn();
    if (auto* capsule = GetComponent<engine::CapsuleCollider>()) capsule->SetEnabled(InFieldScene());
    ApplyFieldRules();
}

void HitBox::Follow() {
    if (!head) return;
    const engine::Vector3 at = head->position();
    transform().SetPosition({at.x, transform().position().y, at.z});
}

void HitBox::Turn() {
    if (!head) return;
    const engine::Quaternion before = transform().rotation();
    const engine::Vector3 facing = engine::math::Normalized(engine::Vector3{head->forward().x, 0, head->forward().z});
    // Looking straight up or down leaves no flat direction, so the body keeps its rotation.
    engine::Quaternion target = facing == engine::Vector3{0, 0, 0} ? before : engine::math::LookRotation(facing);
    if (qbRB && rotate) {
        const engine::Vector3 velocity = qbRB->velocity();
        const bool moving = !QBStatics().tackled && engine::math::SqrMagnitude(velocity) > 0.001f;
        if (auto* animator = GetComponentInChildren<engine::Animator>()) animator->SetBool("moving", moving);
        const engine::Vector3 direction = engine::math::Normalized(velocity);
        const engine::Vector3 flat = engine::math::Normalized(engine::Vector3{direction.x, 0, direction.z});
        // Running 45° off the gaze gives a dot of about 0.71 and the body follows the run;
        // backpedalling gives a negative one and it keeps facing with the head.
        if (glm::dot(direction, facing) > MOVING_FACING_DOT && flat != engine::Vector3{0, 0, 0}) {
            target = engine::math::LookRotation(flat);
        }
    }
    // At 0.02 s a frame this covers a quarter of the remaining turn.
    transform().SetRotation(engine::math::Lerp(before, target, TURN_RATE * engine::Time::deltaTime));
}

bool HitBox::BallInPlayersHand() const {
    if (!football) return false;
    const engine::Transform* parent = football->transform().parent();
    return parent && parent->gameObject().CompareTag("Hand");
}

void HitBox::ApplyFieldRules() {
    auto& gm = GameManager();
    const engine::Vector3 at = transform().position();
    const float line = FieldPosition().z;
    if (at.z > line && gm.state == PlayState::Snapped) gm.state = PlayState::Caught;

    // Asked afresh at each line: a run that ended at the sideline is not ended again behind the end line.
    const auto runLive = [&] {
        // Before the line a run is live wherever the ball is; past it, only with the ball in a
        // hand.
        return gm.state == PlayState::Snapped || (gm.state == PlayState::Caught && BallInPlayersHand());
    };
    if (std::abs(at.x) >= Football::SIDELINE_X && !FootballStatics().transferringPossession && runLive()) {
        // Set before EndRun because SpotBall copies the flag into its record of the play.
        gm.clockStopped = true;
        QBStatics().tackled = true;
        EndRun();
    }
    if (at.z < Football::FIELD_START_Z) {
        QBStatics().tackled = true;
        if (runLive()) {
            // With the line at 20 and the ball at -11 the gain is -31, which SpotBall scores as a
            // safety.
            gm.clockStopped = true;
            EndRun();
        }
    } else if (at.z > Football::FIELD_END_Z) {
        QBStatics().tackled = true;
    }

    // An exhibition field-goal try from the 80 ends the pocket at 72.
    const float pocketEdge = gm.exhibitionMode && gm.fieldGoalTry ? line - FIELD_GOAL_POCKET_DEPTH : line;
    const bool inPocket = at.z < pocketEdge && std::abs(at.x - FieldPosition().x()) < POCKET_HALF_WIDTH;
    if (const auto set = HitBoxLinkage().setInPocket) set(inPocket);
}

void HitBox::EndRun() {
    const engine::Vector3 at = transform().position();
    EndRunAt(football ? football->transform().position().z : at.z, at.x);
}

void HitBox::EndRunAt(float ballZ, float x) {
    auto& gm = GameManager();
    // Must be taken before SpotBall, which moves the line.
    const float gain = ballZ - FieldPosition().z;
    if (QBMoveTargetStatics().IsReceiver()) {
        gm.PassAttemptMade(gain, PassAttemptResult::Completion);
    } else {
        // Only the career save is skipped here; the series statistics below count regardless.
        if (!gm.recordsNothing()) {
            AddYards(gm.saveGame.qbRushYards, gain);
            gm.saveGame.Save();
        }
        gm.seriesStats.rushYards += gain;
    }
    Football::SpotBall(gain, x - FieldPosition().x(), 1);
}
