#pragma once
// The opponent's possessions between the player's drives in exhibition games. A drive is not
// played out: OpponentPossession decides in one step whether the opponent scores, turns the ball
// over or punts, how much clock that takes and where the player's team gets the ball back. The
// drive's presentation, an animator on the same object, shows the outcome and calls back
// IncrementScore once per point it shows and EndOpponentDrive at its end.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/rigidbody.h"

class OpponentOffense;

// What every drive shares.
struct OpponentOffenseGlobals {
    engine::Ref<OpponentOffense> _instance;
    // The opponent's distance from its own goal line where the drive starts (0 to 100).
    float startingFieldPosition = 20;
    float adjustedMinScoreChance = 0;
    float adjustedMaxTurnoverChance = 0;
    float adjustedMinTurnoverYards = 0;
    float adjustedMaxTurnoverYards = 0;
    // Set when the opponent trails late; it stays set for the rest of the run.
    bool desperationMode = false;
    bool fgOnly = false;
    bool tdOnly = false;
};

OpponentOffenseGlobals& OpponentOffenseStatics();

// One drive as it was decided, for the record of a match.
struct OpponentDriveRecord {
    float start = 0;      // startingFieldPosition, the opponent's own yard line
    float clockBefore = 0;
    float clockAfter = 0;
    std::string result;   // the trigger fired: "FieldGoal", "Touchdown", "Conversion", "Turnover", "Punt", "GameOver"
    float playerYardLine = 0;  // where the player's team gets the ball
    float scoringChance = 0;
    float turnoverChance = 0;
    float roll = 0;
};

// The chances one drive is decided by, before the roll.
struct DriveChances {
    float scoring = 0;     // A
    float turnover = 0;    // B
    float fieldGoalShare = 0;  // F
    float clock = 0;       // the game clock after the clock situation took its share
};

class OpponentOffense : public engine::Component {
public:
    float minScoringChance = 0.125f;
    float maxScoringChance = 0.95f;
    float perRoundMinScoreChance = 0.025f;
    float minTurnoverChance = 0.05f;
    float maxTurnoverChance = 0.15f;
    float perRoundMaxTurnoverChance = 0.0075f;
    float fgRatioOutside30 = 0.33f;
    float fgRatioOpp30 = 0.4f;
    float fgRatioOpp1 = 0.05f;
    float clocktoYardsRatio = 3;
    float minTurnoverYards = -25;
    float maxTurnoverYards = 40;
    float turnoverYardsPerRound = 3;
    float fgMaxDesperation = 0.15f;
    float desperationTurnoverAdjust = 0.125f;
    float desperationScoringAdjust = 0.075f;
    engine::Ref<engine::Animator> anim;

    // The last drive decided, for a match's record.
    OpponentDriveRecord lastDrive;

    void Start() override;

    // The ball goes to the opponent at its own yard line `fieldPosition`: the presentation begins.
    static void OpponentOffenseStarts(float fieldPosition);
    // Decides and applies the drive; fires the outcome's trigger on the presentation.
    void OpponentPossession();
    // One point of the drive's score, as the presentation shows it.
    void IncrementScore();
    // The presentation has ended: the player's team has the ball.
    void EndOpponentDrive();

    // The chances of a drive from `s` with the match as it stands; sets desperation, fgOnly and
    // tdOnly as the drive does. `clock` is the game clock after the clock situation.
    DriveChances Chances(float s);

private:
    static float Lerp(float a, float b, float f);
};

// Throws a ball along a ballistic arc at a point aimed at by a ray.
class AIPasser : public engine::Component {
public:
    // Prefab name of the projectile.
    std::string projectile1;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> launcher;
    engine::Ref<engine::Animator> anim;
    float angle = 35;

    void Update() override;
    void FireCannonAtPoint(const engine::Vector3& point);
    // The launch velocity that carries a ball from here to `destination` at `angle` degrees.
    engine::Vector3 BallisticVelocity(const engine::Vector3& destination, float angle) const;
};
