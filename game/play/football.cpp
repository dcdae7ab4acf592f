/*
 * Drives one ball through a play. Each frame Update picks a handler by the shared play state,
 * while contacts during a throw decide between catch, interception, deflection and incompletion.
 * Those handlers report the result to the game manager and pass the new spot to SpotBall. In the
 * End state a win leads to bonus time, an expired clock to the game-over sequence, and otherwise
 * RestartPlay returns the state to Start. Delays run in routines, and flags such as spotting and
 * restarting keep a state that lasts many frames from starting its routine twice. Bonus balls
 * share the class but take their own update and contact paths.
 */
#include "game/play/football.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/xr/xr_device.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/player_stats.h"
#include "game/core/records.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"

using engine::GameObject;
using engine::Vector3;

FootballGlobals& FootballStatics() { return Record<FootballGlobals>(); }

FootballLinks& FootballLinkage() { return Record<FootballLinks>(); }

namespace {

void SetShown(const engine::Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void PlaySound(const engine::Ref<engine::AudioSource>& source) {
    if (source) source->Play();
}

// A random clip of the list, or none when it is empty.
engine::AudioClipPtr PickClip(const std::vector<engine::AudioClipPtr>& clips) {
    if (clips.empty()) return nullptr;
    return clips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))];
}

// Faster throws spin faster, within limits: a speed of 10 or less gives 2, 20 gives 12, and 30 or
// more gives 22.
float SpinSpeedFor(const Vector3& velocity) {
    return engine::math::Clamp(engine::math::Magnitude(velocity) - 10 + 2, 2.0f, 22.0f);
}

bool ExhibitionFieldGoalTry() {
    const GameManagerRecord& gm = GameManager();
    return gm.fieldGoalTry && gm.exhibitionMode;
}

}  // namespace

// The hook reads the shared record and captures no ball, so it stays valid after this object is
// destroyed.
void Football::Awake() {
    // The object's Pickupable fills in `pickupable` when it initialises: the hands sit above the
    // ball and know it, not the other way round.
    PlayerStatsHooks().ballOnFire = [] { return FootballStatics().onFire; };
}

void Football::Start() {
    // The time scale is global, so a scene that begins with a ball begins at normal speed whatever
    // the last one left behind.
    engine::Time::timeScale = 1;
    freezePlayers = false;
    rb = GetComponent<engine::Rigidbody>();
    if (engine::Camera* camera = engine::Camera::main()) teleportAnim = camera->GetComponent<engine::Animator>();
}

void Football::Update() {
    GameManagerRecord& gm = GameManager();
    const FootballLinks& links = FootballLinkage();

    // The hand sets the spin direction only while the ball is its child. A side of 0 changes
    // nothing, so after release the ball keeps turning the way the last hand gave it.
    if (engine::Transform* parent = transform().parent(); parent && links.holdingHandSide) {
        if (const int side = links.holdingHandSide(*parent); side != 0) spinDir = side;
    }
    // The fire needs a streak of three. It goes out here in any state, but the play's own ball is
    // lit only in Start, so the catch that makes the streak 3 shows its flames on the next play.
    if (gm.CompletionStreak <= 2) {
        FootballStatics().onFire = false;
        if (isBurning) PutOut();
    }

    switch (gm.state) {
        case PlayState::Start: UpdateStart(); break;
        case PlayState::Snapped: break;
        case PlayState::Thrown: UpdateThrown(); break;
        case PlayState::Caught: UpdateCaught(); break;
        case PlayState::Tackled:
            // Tackled lasts many frames, but the spot is taken once, on the first. UpdateStart
            // clears the flag for the next play.
            if (!spotting) {
                spotting = true;
                spot = transform().position();
                StartRoutine(DelaySpot());
            }
            break;
        case PlayState::End: UpdateEnd(); break;
        case PlayState::GameOver:
        case PlayState::BonusTime:
        case PlayState::Award:
        case PlayState::OpponentDrive:
            if (isBonusBall) UpdateBonusBall();
            break;
    }
}

void Football::UpdateStart() {
    GameManagerRecord& gm = GameManager();
    thrown = false;
    spotting = false;
    if (auto* own = GetComponent<engine::CapsuleCollider>()) own->SetIsTrigger(false);
    if (gm.CompletionStreak > 2) Ignite();
    // No new play starts with less than a second left: 0.6 ends the game, 1.0 still allows a snap.
    // The state changes before the routine is called, so the next frame does not come back here
    // and end the game again.
    if (gm.timeLeft < 1) {
        gm.state = PlayState::GameOver;
        freezePlayers = true;
        GameOverRoutine();
    }
    if (modelsHidden) RevealModels();
}

void Football::UpdateThrown() {
    GameManagerRecord& gm = GameManager();
    // The throw sound and the spin speed are set once, on the first frame of flight, from the
    // velocity the ball has then.
    if (!thrown) {
        thrown = true;
        StartFlight();
    }
    if (!gm.fieldGoalTry) FlyAndSpin(true);

    // Catches a ball that drops below the field without a contact that ended the pass.
    if (transform().position().y < 0) FallIncomplete();
}

// Ends a pass that was not caught, whether it fell below the field or ContactThrown ruled it dead.
// An exhibition field goal is not counted as a pass attempt.
void Football::FallIncomplete() {
    GameManagerRecord& gm = GameManager();
    PlayFirstImpact();
    Events().incomplete = true;
    gm.clockStopped = true;
    if (ExhibitionFieldGoalTry()) {
        // A missed field goal hands the ball over.
        SpotBall(0, 0, 4);
    } else {
        gm.PassAttemptMade(0, PassAttemptResult::Incomplete);
        SpotBall(0, 0, 1);
    }
}

void Football::StartFlight() {
    const bool burning = FootballStatics().onFire;
    if (auto* source = GetComponent<engine::AudioSource>()) {
        if (engine::AudioClipPtr clip = PickClip(burning ? onFireThrowSounds : throwSounds)) {
            source->clip = clip;
            source->volume = burning ? 1.0f : 0.1f;
            source->SetTime(burning ? 0.0f : 0.15f);
            source->Play();
        }
    }
    // Without a rigidbody the spin is 2, the same as the lower limit of SpinSpeedFor.
    spinSpeed = rb ? SpinSpeedFor(rb->velocity()) : 2;
}

void Football::FlyAndSpin(bool followVelocity) {
    if (followVelocity && rb) {
        const Vector3 velocity = rb->velocity();
        // A ball that hardly moves has no useful direction to face, so below a speed of 0.1 (0.01
        // squared) it keeps its last rotation.
        if (engine::math::SqrMagnitude(velocity) > 0.01f) transform().SetRotation(engine::math::LookRotation(velocity));
    }
    // spinSpeed is in turns per second: at 12, a frame of 0.01 s turns the ball 43.2 degrees. The
    // time is scaled, so the spin slows and stops with the game.
    const float degrees = engine::Time::deltaTime * spinSpeed * static_cast<float>(spinDir) * 360;
    // The spin goes on the models because the ball's own rotation is overwritten by its flight
    // direction. Both models turn, so swapping them does not make the ball jump.
    for (const engine::Ref<GameObject>* spun : {&model, &fireModel}) {
        if (*spun) (*spun)->transform().Rotate(engine::math::kForward, degrees, engine::Space::Self);
    }
}

void Football::UpdateCaught() {
    GameManagerRecord& gm = GameManager();
    if (transform().position().z < 100) return;

    // The gain ends at the goal line however deep the carrier is: from 80 it is 20 yards, while
    // the spot below is 21 yards on, just past the line at 101.
    const float yards = 100 - FieldPosition().z;
    engine::Transform* carrier = transform().parent();
    // A carrier tagged Player, or the player himself in receiver mode, means the ball was passed,
    // so this counts as a passing touchdown.
    if ((carrier && carrier->gameObject().CompareTag("Player")) || QBMoveTargetStatics().IsReceiver()) {
        gm.PassAttemptMade(yards, PassAttemptResult::Touchdown);
    } else {
        // The quarterback ran it in himself.
        AchievementManager::Unlock("QBSneak");
        if (!gm.recordsNothing()) {
            CountOne(gm.saveGame.qbRushTds);
            AddYards(gm.saveGame.qbRushYards, yards);
        }
        gm.seriesStats.rushTDs += 1;
        gm.seriesStats.rushYards += yards;
        if (!gm.recordsNothing()) gm.saveGame.Save();
    }
    SpotBall(101 - FieldPosition().z, 0, 1);
}

void Football::UpdateEnd() {
    GameManagerRecord& gm = GameManager();
    // Outside exhibition mode a lead at the end of a play wins at once, even with time on the
    // clock. Setting GameOver first keeps the awards and the bonus routine from running again on
    // the next frame.
    if (gm.score() > gm.opponentScore && !gm.exhibitionMode) {
        gm.state = PlayState::GameOver;
        AchievementManager::Unlock("GotTheW");
        if (gm.hasSafety) AchievementManager::Unlock("Odds");
        if (gm.timeLeft <= 0) {
            AchievementManager::Unlock("BuzzerBeater");
        } else if (gm.timeLeft >= 60) {
            AchievementManager::Unlock("ZAP");
        }
        gm.UnlockTeam();
        // The thresholds add up: round 4 unlocks FullRoster and ThirdPlace but not RunnerUp.
        const int round = Conference().round;
        if (round > 2) AchievementManager::Unlock("FullRoster");
        if (round > 3) AchievementManager::Unlock("ThirdPlace");
        if (round > 4) AchievementManager::Unlock("RunnerUp");
        if (round > 5) {
            AchievementManager::Unlock("Champion");
            if (!gm.recordsNothing()) {
                CountOne(gm.saveGame.championships);
                gm.saveGame.Save();
            }
        }
        gm.UpdateWinStats();
        StartRoutine(BonusTime());
        return;
    }
    // Reached without a win: tied, behind, or in exhibition mode.
    if (gm.timeLeft <= 0) {
        gm.state = PlayState::GameOver;
        GameOverRoutine();
        return;
    }
    // RestartPlay may wait for several frames while the state stays End. The flag holds back a
    // second restart until the routine clears it.
    if (!restarting) {
        gm.state = PlayState::End;
        restarting = true;
        QBMoveTargetStatics().SetIsReceiver(false);
        StartRoutine(RestartPlay());
    }
}

void Football::UpdateBonusBall() {
    GameManagerRecord& gm = GameManager();
    if (gm.CompletionStreak > 2) Ignite();
    if (!landed && !transform().parent()) {
        if (!thrown) {
            thrown = true;
            spinSpeed = rb ? SpinSpeedFor(rb->velocity()) : 2;
        }
        FlyAndSpin(true);
    }
    if (!markedForDestruction && transform().position().y < 0) LandBonusBall();
}

// A miss that was never completed costs the streak. The mark keeps the second before destruction
// from landing the ball again, through either Update or another contact.
void Football::LandBonusBall() {
    landed = true;
    gameObject().tag = "Untagged";
    markedForDestruction = true;
    if (!complete) GameManager().CompletionStreak = 0;
    PlaySound(impactAudioSource);
    engine::Destroy(&gameObject(), 1.0f);
}

// onFire is shared and refreshed on every call, while isBurning belongs to this ball, so a new
// ball starts its own sound and flames even when the shared flag is already set.
void Football::Ignite() {
    FootballStatics().onFire = true;
    if (isBurning) return;
    isBurning = true;
    PlaySound(igniteAugioSource);
    if (fireAudioSource) {
        if (engine::AudioClipPtr clip = PickClip(fireLoopSounds)) fireAudioSource->clip = clip;
        fireAudioSource->Play();
    }
    if (fire) fire->Play();
    SetShown(fireModel, true);
    SetShown(model, false);
}

void Football::PutOut() {
    isBurning = false;
    SetShown(fireModel, false);
    SetShown(model, true);
    if (fire) fire->Stop();
    if (fireAudioSource) fireAudioSource->Stop();
}

// Chooses the model by the streak and restarts the flames itself. HideModels leaves isBurning set,
// so Ignite would return early and never bring a hidden burning ball back.
void Football::RevealModels() {
    const bool burning = GameManager().CompletionStreak > 2;
    SetShown(fireModel, burning);
    SetShown(model, !burning);
    if (fire) {
        if (burning) {
            fire->Play();
        } else {
            fire->Stop();
        }
    }
    modelsHidden = false;
}

void Football::HideModels() {
    SetShown(fireModel, false);
    SetShown(model, false);
    if (fire) fire->Stop();
    modelsHidden = true;
}

void Football::RemoveCatchCapsule() {
    if (!catchCapsule) return;
    engine::Destroy(catchCapsule.get());
    // AddCatchCapsule does nothing while this reference is set, so it must be cleared for a later
    // pass to get a new capsule.
    catchCapsule.reset();
    const FootballLinks& links = FootballLinkage();
    if (links.untouchHoldingHand) links.untouchHoldingHand(gameObject());
}

// Fixes the ball to a body at the contact point. It becomes kinematic and stops colliding, so
// physics neither pulls it off its carrier nor reports further contacts.
void Football::AttachTo(GameObject& body, const Vector3& point) {
    transform().SetPosition(point);
    if (rb) {
        rb->SetIsKinematic(true);
        rb->SetDetectCollisions(false);
    }
    transform().SetParent(&body.transform(), true);
}

void Football::PlayFirstImpact() { PlaySound(firstImpactAudioSource); }

// Exhibition games end through their link alone; the others announce the end and go on to
// FirstOpponent.
void Football::GameOverRoutine() {
    if (GameManager().exhibitionMode) {
        if (const FootballLinks& links = FootballLinkage(); links.exhibitionGameOver) links.exhibitionGameOver();
        return;
    }
    Events().GameOver();
    StartRoutine(FirstOpponent());
}

// Finds where the straight path from down to now meets the sideline on the side of now. If the
// line were at 25, a slide from x 20, z 40 to x 30, z 44 would give along 0.5 and a spot at z 42.
// The two x values must differ; DelaySpot ensures it by calling only when down is inside the line
// and now is beyond it.
Vector3 Football::SidelineSpot(const Vector3& down, const Vector3& now) {
    const float side = now.x < 0 ? -SIDELINE_X : SIDELINE_X;
    const float along = (side - down.x) / (now.x - down.x);
    return down + (now - down) * along;
}

// Settles a tackle after letting the fall play out. Forward movement in bounds counts, a fall
// across the sideline counts up to the crossing, and otherwise the place where he went down
// stands.
engine::Routine Football::DelaySpot() {
    // He left the field as he went down when his ball was beyond the sideline, or when his run ended
    // at it (that rule stops the clock as it ends the run): whatever he slides on after gains nothing.
    const bool wentOut = std::abs(spot.x) >= SIDELINE_X || GameManager().clockStopped;
    co_await engine::WaitForSeconds{0.35f};

    GameManagerRecord& gm = GameManager();
    const Vector3 now = transform().position();
    if (wentOut) {
        gm.clockStopped = true;
    } else if (now.z > spot.z && std::abs(now.x) > SIDELINE_X) {
        // He fell forward out of bounds: the spot is where his path crossed the sideline.
        gm.clockStopped = true;
        spot = SidelineSpot(spot, now);
    } else if (now.z > spot.z) {
        // The slide forward counts: with the drive at 30, going down at 38 and stopping at 41
        // gains 11 yards. Reaching 100 on the slide is a touchdown.
        gm.PassAttemptMade(now.z - FieldPosition().z,
                           now.z < 100 ? PassAttemptResult::Completion : PassAttemptResult::Touchdown);
        SpotBall(now.z - FieldPosition().z, now.x - FieldPosition().x(), 1);
        co_return;
    }
    // Shared by three cases: he was already out, he crossed the sideline and spot was moved to the
    // crossing, or he gained nothing after going down.
    gm.PassAttemptMade(spot.z - FieldPosition().z,
                       spot.z < 100 ? PassAttemptResult::Completion : PassAttemptResult::Touchdown);
    SpotBall(spot.z - FieldPosition().z, spot.x - FieldPosition().x(), 1);
}

engine::Routine Football::RestartPlay() {
    RemoveCatchCapsule();
    if (SceneFadeDone()) co_await engine::WaitForSeconds{FootballStatics().waitTime};

    FieldPosition().Reset();
    // A catch hides both trails and receiver mode swaps them, so either sign means the normal
    // trail has to be brought back.
    if (trailsHiddenByCatch_ || (receiverModeTrail && receiverModeTrail->activeSelf())) {
        trailsHiddenByCatch_ = false;
        SetShown(normalTrail, true);
        SetShown(receiverModeTrail, false);
    }
    // Cleared together with the change to Start, with no wait between them, so Update never sees
    // End with the flag down and starts a second restart.
    restarting = false;
    GameManagerRecord& gm = GameManager();
    gm.state = PlayState::Start;
    gm.playClock = 25;
    if (FootballLinkage().untouchHoldingHand) FootballLinkage().untouchHoldingHand(gameObject());
    Events().PlayStart();
}

engine::Routine Football::BonusTime() {
    GameManagerRecord& gm = GameManager();
    // Integer division truncates towards zero, as the bonus has always been paid.
    const int bonus = (static_cast<int>(std::floor(gm.timeLeft)) / 2 + 60) * (Conference().round + 1);
    gm.totalScore += bonus;
    if (const FootballLinks& links = FootballLinkage(); links.showBonusPoints) links.showBonusPoints(bonus);

    co_await engine::WaitForSeconds{3.333f};

    GameManagerRecord& after = GameManager();
    // A streak of 0 also puts the fire out on the next Update, so bonus time starts with a cold
    // ball.
    after.CompletionStreak = 0;
    after.state = PlayState::BonusTime;
    // Bonus time lasts at least 10 and at most 30 on the clock: 4 left becomes 10, 45 becomes 30.
    after.timeLeft = engine::math::Clamp(after.timeLeft, 10.0f, 30.0f);
    FieldPosition().z = 80;
    FieldPosition().Reset();
    Events().PlayStart();
}

engine::Routine Football::FirstOpponent() {
    co_await engine::WaitForSeconds{2.0f};

    GameManagerRecord& gm = GameManager();
    // The high score is updated before SetScore(0) below clears the score.
    gm.UpdateHighScore();
    // The subscribers are dropped before another scene is activated, so a later Reset does not
    // call them.
    FieldPosition().OnReset.Clear();
    // A drill's own end scene takes precedence over the conference path.
    if (!drillEndScene.empty()) {
        ActivateScene(drillEndScene.c_str());
        co_return;
    }
    if (Conference().round > 0) {
        gm.SetScore(0);
        gm.state = PlayState::Award;
        ActivateScene("Field");
    } else {
        ActivateScene("LockerRoom");
    }
}

// Raises the fade from 0 to 1 over blinkTime. It counts unscaled time because a blink can happen
// with the game frozen, where scaled time would never advance and the loop would not end.
engine::Routine Football::BlinkOut() {
    engine::xr::ScreenFade& fade = engine::xr::XrDevice::Get().fade();
    for (float elapsed = 0; elapsed < blinkTime; elapsed += engine::Time::unscaledDeltaTime) {
        fade.SetLevel(elapsed / blinkTime);
        co_await engine::NextFrame{};
    }
    // The last step in the loop stays below 1, so the full level is set here. A blinkTime of 0
    // skips the loop and its division and comes straight to this line.
    engine::xr::XrDevice::Get().fade().SetLevel(1);
}

// The reverse of BlinkOut, also on unscaled time, with the final 0 set after the loop.
engine::Routine Football::BlinkIn() {
    engine::xr::ScreenFade& fade = engine::xr::XrDevice::Get().fade();
    for (float elapsed = 0; elapsed < blinkTime; elapsed += engine::Time::unscaledDeltaTime) {
        fade.SetLevel((blinkTime - elapsed) / blinkTime);
        co_await engine::NextFrame{};
    }
    engine::xr::XrDevice::Get().fade().SetLevel(0);
}

void Football::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject) return;
    if (isBonusBall) {
        ContactBonusBall(collision);
        return;
    }
    // Contacts before the throw are ignored, so a ball in the hand neither sounds nor sticks to a
    // body.
    switch (GameManager().state) {
        case PlayState::Start:
        case PlayState::Snapped: return;
        case PlayState::Thrown: ContactThrown(collision); return;
        default: break;
    }
    PlaySound(impactAudioSource);
    if (collision.gameObject->CompareTag("Player") && !transform().parent()) {
        // A loose ball is picked up by whoever it reaches.
        AttachTo(*collision.gameObject,
                 collision.contacts.empty() ? transform().position() : collision.contacts.front().point);
    }
}

void Football::ContactThrown(const engine::Collision& collision) {
    GameManagerRecord& gm = GameManager();
    EventsRecord& events = Events();
    FootballGlobals& globals = FootballStatics();
    GameObject& other = *collision.gameObject;
    const Vector3 point = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;

    // During a possession transfer players are ignored, so bodies being swapped cannot catch or
    // tip the ball. The stadium still ends the pass.
    if (!other.CompareTag("Player") || globals.transferringPossession) {
        if (!other.CompareTag("Stadium")) return;
        RemoveCatchCapsule();
        FallIncomplete();
        return;
    }

    // A field-goal try that reaches a player, or a pass that reaches one out of bounds, falls incomplete.
    if (ExhibitionFieldGoalTry() || OutOfBounds(other.transform().position())) {
        gm.CompletionStreak = 0;
        FallIncomplete();
        return;
    }

    const FootballLinks& links = FootballLinkage();
    bool isOffense = false;
    int index = -1;
    // A body the AI does not know can neither catch nor intercept: the ball glances off it.
    const bool known = links.playerSlot && links.playerSlot(other, isOffense, index);

    if (known && isOffense) {
        // The index is checked against the current play before it is used to look up an
        // assignment.
        const bool inPlay = index >= 0 && index < Playbook().currentPlay().Count();
        if (inPlay && Playbook().GetAssignment(index).type == AssignmentType::Route) {
            AttachTo(other, point);
            PlaySound(catchAudioSource);
            gm.CompletionStreak += 1;
            if (!gm.recordsNothing()) CountOne(gm.saveGame.completions);
            AchievementManager::IncrementAchievement("Complete");
            // The state is Caught before CatchMade is raised, so its listeners already see the new
            // state.
            gm.state = PlayState::Caught;
            if (hideWhileCaught && !modelsHidden) HideModels();
            events.CatchMade();
            return;
        }
        // After a tip, a teammate who cannot catch only makes a sound. The first such touch falls
        // through to the deflection below.
        if (globals.tipped) {
            PlaySound(impactAudioSource);
            return;
        }
    } else if (known) {
        // A blitzing defender can intercept only a ball that was already tipped; the others may
        // also take a clean pass.
        const bool blitzes = links.defenderBlitzes && links.defenderBlitzes(index);
        // A burning ball is never intercepted; the roll is made last, only when it can matter.
        if ((!blitzes || globals.tipped) && gm.CompletionStreak <= 2 && links.intercept && links.intercept()) {
            AttachTo(other, point);
            PlaySound(catchAudioSource);
            events.interception = true;
            RemoveCatchCapsule();
            gm.PassAttemptMade(0, PassAttemptResult::Interception);
            // AttachTo has already moved the ball to the contact point, so the distance is
            // measured to where it was intercepted.
            SpotBall(transform().position().z - FieldPosition().z, 0, 4);
            return;
        }
    }

    // Deflected: the pass stays live.
    PlayFirstImpact();
    globals.tipped = true;
}

void Football::ContactBonusBall(const engine::Collision& collision) {
    if (markedForDestruction) return;
    GameObject& other = *collision.gameObject;
    if (other.CompareTag("Stadium")) {
        LandBonusBall();
    } else if (other.CompareTag("Player")) {
        // Marking a caught bonus ball keeps it from being landed later, which would reset the
        // streak.
        markedForDestruction = true;
        landed = true;
        AttachTo(other, collision.contacts.empty() ? transform().position() : collision.contacts.front().point);
        PlaySound(catchAudioSource);
    }
}
