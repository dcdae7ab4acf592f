/*
 * Runs the kicking plays by changing the shared game manager record. Setting up a try flips
 * fieldGoalTry inside a routine; when the ball later enters the posts' trigger, that flag and the
 * play state decide whether the points count, and a score raises the event that puts the banner
 * up. Outside the bonus-time drill, a good kick stops the clock and either ends the game or starts
 * the opponent's drive, as a punt does, through the football linkage.
 */
#include "game/specialteams/special_teams.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "game/ai/opponent_offense.h"
#include "game/ai/punt_distance.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"

// The header repeats four constants of Punts; the build stops if either side of a pair changes
// alone.
static_assert(SpecialTeams::PUNT_MEAN == Punts::PUNT_MEAN && SpecialTeams::PUNT_SIGMA == Punts::PUNT_SIGMA &&
              SpecialTeams::OPP_PUNT_MEAN_MIN == Punts::OPP_PUNT_MEAN_MIN &&
              SpecialTeams::PUNT_MEAN_PER_DIFF == Punts::PUNT_MEAN_PER_DIFF);

namespace {

bool IsFootball(const engine::Collider& other) { return other.gameObject().CompareTag("Football"); }

void StartOpponentDrive(float ownLine) {
    if (const FootballLinks& links = FootballLinkage(); links.opponentOffenseStarts) links.opponentOffenseStarts(ownLine);
}

}  // namespace

void SpecialTeams::Awake() {
    if (engine::GameObject* found = engine::FindWithTag("Football")) ball = found->GetComponent<Football>();
}

void SpecialTeams::FieldGoalSetup() {
    if (toggling_) return;
    StartRoutine(ToggleFieldGoal());
}

engine::Routine SpecialTeams::ToggleFieldGoal() {
    // Held through all three waits, 1.3 seconds together, so a second press in that time is
    // dropped by FieldGoalSetup.
    toggling_ = true;
    HandStatics().lastPlayChange = engine::Time::time;
    GameManagerRecord& gm = GameManager();
    gm.fieldGoalTry = !gm.fieldGoalTry;
    if (ball) ball->StartRoutine(ball->BlinkOut());
    co_await engine::WaitForSeconds{FG_BLINK_TIME};
    // A change of selection makes the players and the route displays read their assignments
    // again, now from the field-goal formation (or from the play once more).
    PlaybookRecord& playbook = Playbook();
    // The argument differs from the current index in every case: 0 gives 1, and 5 gives 0.
    playbook.ChangePlay(playbook.index == 0 ? 1 : 0);
    co_await engine::WaitForSeconds{BLINK_IN_WAIT};
    if (ball) ball->StartRoutine(ball->BlinkIn());
    co_await engine::WaitForSeconds{BLINK_IN_WAIT};
    toggling_ = false;
}

float SpecialTeams::PuntLanding(float z, float distance) {
    // A 45-yard punt from 30 gives 100 - 75 = 25. From 60 it would give -5, past the goal line,
    // and becomes a touchback at 20.
    float s = 100 - (distance + z);
    if (s <= 0) s = 20;
    if (s >= 100) s = 99;
    return s;
}

void SpecialTeams::PerformPunt() {
    GameManagerRecord& gm = GameManager();
    gm.state = PlayState::OpponentDrive;
    const float z = FieldPosition().z;
    const float s = PuntLanding(z, Punts::UserPunt(z));
    gm.clockStopped = true;
    StartOpponentDrive(s);
    YardSticks().FirstDown();
}

float SpecialTeams::PerformOpponentPunt() {
    return Punts::OpponentPunt(OpponentOffenseStatics().startingFieldPosition, Conference().round);
}

void FieldGoalZone::OnTriggerEnter(engine::Collider& other) {
    GameManagerRecord& gm = GameManager();
    // The field-goal challenge is a bonus-time drill: its kicks go on until its clock runs out.
    const bool drill = gm.state == PlayState::BonusTime;
    // A kick blocked or spotted already counts for nothing, wherever the ball flies on.
    if (!gm.fieldGoalTry || !IsFootball(other) || (gm.state != PlayState::Thrown && !drill)) return;
    gm.SetScore(gm.score() + 3);
    gm.CompletionStreak = 0;
    if (!drill) {
        // The drill's clock runs on: stopped, it would hand out no more balls and never end.
        gm.clockStopped = true;
        // With 0.9 seconds left the game ends here and no drive starts; with exactly 1 the
        // opponent still gets the ball at its 20.
        if (gm.timeLeft < 1) {
            gm.state = PlayState::End;
            gm.timeLeft = 0;
        } else {
            gm.state = PlayState::OpponentDrive;
            StartOpponentDrive(20);
        }
        YardSticks().FirstDown();
        // The drill skips this, so its next kick still counts as a try.
        gm.fieldGoalTry = false;
    }
    Events().CatchMade();
    Events().FieldGoal();
    if (!numberDisplay.empty()) engine::Instantiate(numberDisplay, other.transform().position(), engine::math::kIdentity);
}

void Kicker::OnTriggerEnter(engine::Collider& other) {
    if (IsFootball(other) && FieldPosition().z <= OWN_HALF) AchievementManager::Unlock("Kicker");
}

void KickGoodDisplay::OnEnable() { Events().OnFieldGoal.Add(this, "Show", [this] { Show(); }); }

void KickGoodDisplay::OnDisable() { Events().OnFieldGoal.Remove(this, "Show"); }

void KickGoodDisplay::Show() {
    if (displayObject) displayObject->SetActive(true);
    // A second kick while the banner is up restarts the time: kicks at 10 and 11 seconds hide it
    // at 13.
    hideAt = engine::Time::time + timeToDisplay;
    shown_ = true;
}

void KickGoodDisplay::Update() {
    if (!shown_ || engine::Time::time < hideAt) return;
    shown_ = false;
    if (displayObject) displayObject->SetActive(false);
}
