/*
 * Settles an opponent possession with a single random roll instead of simulating plays. Start
 * scales the configured chances by the conference round and stores them in a shared record, so it
 * has to run before a drive is decided. The drive's starting yard line arrives through a static
 * hook and waits in that record until OpponentPossession asks Chances for the odds, rolls, charges
 * the game clock and places the ball for the player's team. Chances also writes to the record, so
 * asking for the odds is not a pure query. AIPasser is independent of all this and launches a ball
 * on a computed arc when the fire button is pressed.
 */
#include "game/ai/opponent_offense.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/ai/punt_distance.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/modes/conference.h"
#include "game/play/football.h"

using engine::Vector3;

OpponentOffenseGlobals& OpponentOffenseStatics() { return Record<OpponentOffenseGlobals>(); }

float OpponentOffense::Lerp(float a, float b, float f) { return a + (b - a) * std::clamp(f, 0.0f, 1.0f); }

void OpponentOffense::Start() {
    OpponentOffenseGlobals& globals = OpponentOffenseStatics();
    if (!globals._instance) globals._instance = this;
    anim = GetComponent<engine::Animator>();
    const auto round = static_cast<float>(Conference().round);
    // These are assigned from the configured values, not accumulated, so a further Start does not
    // compound the round bonus. With the defaults, round 2 gives a minimum scoring chance of 0.125
    // + 0.05 = 0.175 and a maximum turnover chance of 0.15 - 0.015 = 0.135.
    globals.adjustedMinScoreChance = minScoringChance + perRoundMinScoreChance * round;
    globals.adjustedMaxTurnoverChance = maxTurnoverChance - perRoundMaxTurnoverChance * round;
    globals.adjustedMinTurnoverYards = minTurnoverYards + turnoverYardsPerRound * round;
    globals.adjustedMaxTurnoverYards = maxTurnoverYards + turnoverYardsPerRound * round;
    FootballLinkage().opponentOffenseStarts = &OpponentOffense::OpponentOffenseStarts;
}

void OpponentOffense::OpponentOffenseStarts(float fieldPosition) {
    OpponentOffenseGlobals& globals = OpponentOffenseStatics();
    globals.startingFieldPosition = fieldPosition;
    if (!globals._instance) {
        engine::Log::Error("The opponent's drive has no OpponentOffense on this field");
        return;
    }
    if (globals._instance->anim) globals._instance->anim->SetTrigger("IsDefense");
}

DriveChances OpponentOffense::Chances(float s) {
    OpponentOffenseGlobals& globals = OpponentOffenseStatics();
    const GameManagerRecord& gm = GameManager();
    const float me = static_cast<float>(gm.score());
    const float opp = static_cast<float>(gm.opponentScore);
    const float k = clocktoYardsRatio;
    DriveChances c;
    c.clock = gm.timeLeft;
    globals.fgOnly = false;
    globals.tdOnly = false;

    // The flag is tested first because the adjustments are added to shared values that outlive the
    // drive; without it each later drive would raise them again.
    if (!globals.desperationMode && c.clock < 300 && opp + 3 < me) {
        globals.desperationMode = true;
        globals.adjustedMinScoreChance += desperationScoringAdjust;
        globals.adjustedMaxTurnoverChance += desperationTurnoverAdjust;
    }
    // Field position slides both chances. From the 20 with round 0 defaults, scoring is 0.125 +
    // 0.825 * 0.2 = 0.29 and turnover is 0.05 + 0.1 * 0.8 = 0.13.
    c.scoring = Lerp(globals.adjustedMinScoreChance, maxScoringChance, s / 100);
    c.turnover = Lerp(minTurnoverChance, globals.adjustedMaxTurnoverChance, 1 - s / 100);
    c.fieldGoalShare = s >= 70 ? Lerp(fgRatioOpp30, fgRatioOpp1, (100 - s) / 30) : fgRatioOutside30;
    if (globals.desperationMode) c.fieldGoalShare = std::min(c.fieldGoalShare, fgMaxDesperation);

    // The seconds a touchdown drive takes from here.
    const float touchdownDrive = (100 - s) * k;
    // At the default 3 seconds per yard, a drive from the 20 needs 240 seconds; the adjustments
    // below apply when less than that remains.
    if (touchdownDrive > c.clock) {
        if (me < opp) {
            // Ahead without time for a full drive, the opponent runs the clock down.
            c.clock -= 105;
            // With scoring and turnover both at one percent, nearly each roll falls through to the
            // punt branch. The reduced clock may be negative here; OpponentPossession clamps it
            // after the outcome is known.
            c.scoring = 0.01f;
            c.turnover = 0.01f;
        } else if (opp + 3 >= me && c.clock > 7) {
            // Tied or at most three behind, a field goal is enough. From the 20, range is 135
            // seconds away; with 60 left the chance is 0.95 * 60 / 135 = 0.42, then blended by
            // field position to 0.125 + 0.297 * 0.2 = 0.18. If there is time to reach range, the
            // ordinary scoring chance stands.
            globals.fgOnly = true;
            const float toRange = (65 - s) * k;
            if (toRange > c.clock) {
                c.scoring = maxScoringChance * c.clock / toRange;
                if (c.scoring >= globals.adjustedMinScoreChance)
                    c.scoring = Lerp(globals.adjustedMinScoreChance, c.scoring, s / 100);
            }
        } else {
            // Reached when the deficit is more than three points or at most 7 seconds remain. The
            // chance shrinks with the share of the drive the clock still allows, and the 0.01
            // floor keeps an expired clock from producing zero or less.
            globals.tdOnly = true;
            c.scoring = (1 - c.fieldGoalShare) * maxScoringChance * c.clock / touchdownDrive;
            if (c.scoring <= 0) {
                c.scoring = 0.01f;
            } else if (s < 40 && c.clock <= 3) {
                c.scoring = 0.01f;
            } else if (c.scoring >= globals.adjustedMinScoreChance) {
                c.scoring = Lerp(globals.adjustedMinScoreChance, c.scoring, s / 100);
            }
        }
    }
    return c;
}

void OpponentOffense::OpponentPossession() {
    OpponentOffenseGlobals& globals = OpponentOffenseStatics();
    GameManagerRecord& gm = GameManager();
    // A reference into the shared record, so the default of 20 for a missing or zero position is
    // written back as well.
    float& s = globals.startingFieldPosition;
    if (s <= 0) s = 20;
    const float k = clocktoYardsRatio;
    const int me = gm.score();
    const int opp = gm.opponentScore;

    lastDrive = {};
    lastDrive.start = s;
    lastDrive.clockBefore = gm.timeLeft;
    const DriveChances c = Chances(s);
    float T = c.clock;
    const float r = engine::Random::Range(0.0f, 1.0f);
    lastDrive.scoringChance = c.scoring;
    lastDrive.turnoverChance = c.turnover;
    lastDrive.roll = r;

    std::string trigger;
    float z = 20;
    // The roll is split from both ends: low values score, high values turn the ball over, the
    // middle punts. With chances 0.29 and 0.13, a roll of 0.2 scores, 0.5 punts and 0.9 is a
    // turnover. Scoring is tested first, so it wins if the two ranges overlap.
    if (r <= c.scoring) {
        if (!globals.tdOnly && (engine::Random::Range(0.0f, 1.0f) <= c.fieldGoalShare || globals.fgOnly)) {
            T -= s < 65 ? (65 - s) * k + engine::Random::Range(0.0f, 15.0f) : engine::Random::Range(15.0f, 30.0f);
            trigger = "FieldGoal";
        } else {
            T -= (100 - s) * k;
            // Both conditions look at the match before this score is added: the opponent one point
            // behind, and at most two minutes left once the drive's time is charged.
            trigger = opp + 1 == me && T > 0 && T <= 120 ? "Conversion" : "Touchdown";
        }
    } else if (r >= 1 - c.turnover) {
        // Yards may be negative, which leaves the ball behind the starting spot and costs a flat
        // 10 seconds. From the 20, a gain of 30 costs 45 seconds and gives the player's team the
        // ball at 100 - 20 - 30 = 50.
        const float yards = engine::Random::Range(globals.adjustedMinTurnoverYards, globals.adjustedMaxTurnoverYards);
        T -= yards > 0 ? 0.5f * k * yards : 10;
        z = 100 - s - yards;
        trigger = "Turnover";
    } else {
        const float punt = Punts::OpponentPunt(s, Conference().round);
        T -= punt > 0 ? punt * k : 10;
        z = 100 - s - punt;
        // Tested on the unclamped time, before the line below raises a negative clock to zero.
        trigger = T <= 0 ? "GameOver" : "Punt";
    }
    if (anim) anim->SetTrigger(trigger);
    gm.timeLeft = std::max(T, 0.0f);

    // A ball carried past the player's goal line comes out to the 20. The other end is reached by
    // a turnover with lost yards near the opponent's own goal: from the 5 with -25 yards, 120
    // becomes 99.
    if (z < 0) z = 20;
    if (z > 100) z = 99;
    FieldPosition().ResetPosition(z);
    YardSticks().FirstDown();

    lastDrive.result = trigger;
    lastDrive.clockAfter = gm.timeLeft;
    lastDrive.playerYardLine = z;
}

void OpponentOffense::IncrementScore() { GameManager().opponentScore += 1; }

void OpponentOffense::EndOpponentDrive() { GameManager().state = PlayState::End; }

void AIPasser::Update() {
    if (!engine::Input::GetButtonDown("Fire1") || !player) return;
    const Vector3 from = transform().position();
    const Vector3 toward = player->position() - from;
    // The ball is aimed at the point the ray hits, which need not belong to the player.
    if (auto hit = engine::Physics::Raycast(from, engine::math::Normalized(toward))) FireCannonAtPoint(hit->point);
}

void AIPasser::FireCannonAtPoint(const Vector3& point) {
    const Vector3 velocity = BallisticVelocity(point, angle);
    engine::Log::Info(fmt::format("Firing at ({:.2f}, {:.2f}, {:.2f}) velocity ({:.2f}, {:.2f}, {:.2f})", point.x,
                                  point.y, point.z, velocity.x, velocity.y, velocity.z));
    if (!projectile1.empty()) {
        const engine::Transform* from = launcher ? launcher.get() : &transform();
        if (engine::GameObject* ball = engine::Instantiate(projectile1, from->position(), from->rotation())) {
            // BallisticVelocity measures from this object, so the ball is moved here from the
            // launcher and keeps just the launcher's rotation.
            ball->transform().SetPosition(transform().position());
            if (auto* body = ball->GetComponent<engine::Rigidbody>()) {
                body->SetVelocity(velocity);
                body->AddRelativeTorque({0, 0, 150}, engine::ForceMode::VelocityChange);
            }
        }
    }
    if (anim) anim->Play("Pass");
}

// The speed comes from the level-ground range formula v² = d * g / sin(2a), with a height
// difference counted as h / tan(a) of extra distance. For 20 units on level ground at 35 degrees
// and gravity 9.81, that is sqrt(196.2 / 0.94), about 14.4. The angle must lie strictly between 0
// and 90 degrees, since both divisors vanish at an end of that range.
Vector3 AIPasser::BallisticVelocity(const Vector3& destination, float launchAngle) const {
    const Vector3 H = destination - transform().position();
    const float h = H.y;
    const float d = std::sqrt(H.x * H.x + H.z * H.z);
    const float a = launchAngle * 0.017453292f;
    const Vector3 direction = engine::math::Normalized(Vector3{H.x, d * std::tan(a), H.z});
    const float speed = std::sqrt((d + h / std::tan(a)) * std::abs(engine::Physics::gravity.y) / std::sin(2 * a));
    return direction * speed;
}
