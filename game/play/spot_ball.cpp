// The spot that ends every play of the player's team.
#include <algorithm>

#include "engine/core/time.h"
#include "engine/math/math.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"
#include "game/play/football.h"

namespace {

// The opponent's possession is simulated only in exhibition games, and only while time is left.
bool OpponentTakesOver(float startingFieldPosition) {
    GameManagerRecord& gm = GameManager();
    // False leaves the caller to place the ball for the player's next series and charge any clock
    // itself.
    if (!gm.exhibitionMode || gm.timeLeft <= 0) return false;
    // Replaces the End state that SpotBall set earlier.
    gm.state = PlayState::OpponentDrive;
    if (const FootballLinks& links = FootballLinkage(); links.opponentOffenseStarts) {
        links.opponentOffenseStarts(startingFieldPosition);
    }
    return true;
}

void RunOffClock(float seconds) {
    GameManagerRecord& gm = GameManager();
    gm.timeLeft = std::max(0.0f, gm.timeLeft - seconds);
}

void ClockEndsUnderOneSecond() {
    GameManagerRecord& gm = GameManager();
    // Runs before OpponentTakesOver, so with 0.6 seconds left the clock reads zero and the
    // opponent gets no possession.
    if (gm.timeLeft < 1) gm.timeLeft = 0;
}

}  // namespace

// Records the play as it stood, settles streak and points, moves the ball and counts the down,
// then applies at most one outcome: touchdown, safety, first down or turnover. A play that meets
// none of them simply leaves the next down. Listeners are told last.
void Football::SpotBall(float yardsGained, float xYardsGained, int downsGained) {
    GameManagerRecord& gm = GameManager();
    FieldPositionRecord& field = FieldPosition();
    YardSticksRecord& sticks = YardSticks();
    EventsRecord& events = Events();
    FootballGlobals& globals = FootballStatics();
    SaveGame& save = gm.saveGame;
    const bool records = !gm.recordsNothing();
    const int round = Conference().round;
    bool statsChanged = false;

    // Taken before the state, clock and tipped flag change below.
    globals.lastSpot = {yardsGained, xYardsGained, downsGained, gm.state, gm.timeLeft, globals.tipped, gm.clockStopped};
    globals.waitTime = 2;
    events.prevFieldPos = field.z;
    gm.state = PlayState::End;

    // The line of scrimmage is always short of the line to gain, so a spotted try gives up the ball.
    if (gm.fieldGoalTry && field.z < sticks.lineToGain) downsGained = 4;

    // A gain of 35 yards pays 25 points, or 50 on a streak of four; exactly 30 yards still pays 5.
    if (yardsGained > 0 && downsGained < 2) {
        const int points = yardsGained > 30 ? 25 : 5;
        gm.totalScore += gm.CompletionStreak >= 4 ? points * 2 : points;
    } else {
        // No gain, a loss or a change of possession ends the streak.
        gm.CompletionStreak = 0;
    }

    // A play without a gain has already reset the streak, so this rewards only a gaining play.
    if (gm.CompletionStreak == 3) {
        if (records) {
            CountOne(save.hotstreaks);
            statsChanged = true;
        }
        AchievementManager::IncrementAchievement("HotStreak");
        gm.totalScore += 15;
    }
    if (gm.CompletionStreak >= 10) AchievementManager::Unlock("Inferno");

    field.SetX(field.x() + xYardsGained);
    field.z += yardsGained;
    // Failing on fourth down gives 5. A change of possession adds 4, so even on first down it
    // reaches 5 and passes the turnover test below.
    sticks.down += downsGained;

    // A change of possession is excluded, so an interception in the far end zone scores nothing
    // for the player's team.
    if (downsGained <= 1 && field.z >= 100) {
        // A count of 5 here means the play started on fourth down.
        if (sticks.down >= 5 && records) {
            CountOne(save.conversions);
            statsChanged = true;
        }
        gm.SetScore(gm.score() + 7);
        // Round 2 adds 21 points.
        gm.totalScore += 7 * round + 7;
        ClockEndsUnderOneSecond();
        if (!OpponentTakesOver(20)) {
            globals.waitTime = 3.333f;
            field.ResetPosition(20);
        }
        sticks.FirstDown();
        if (const FootballLinks& links = FootballLinkage(); links.launchFireworks) links.launchFireworks();
        events.touchdown = true;
        gm.clockStopped = true;
        if (records) {
            CountOne(save.tds);
            statsChanged = true;
        }
        AchievementManager::IncrementAchievement("Touchdown");
        // Measured from where the play started: a touchdown from the 15 unlocks all three, one
        // from the 70 only the first.
        if (events.prevFieldPos <= 80) AchievementManager::Unlock("Boom");
        if (events.prevFieldPos <= 60) AchievementManager::Unlock("Boom40");
        if (events.prevFieldPos <= 20) AchievementManager::Unlock("Boom80");
    } else if (field.z <= 0) {
        // Tested before the turnover, so a fourth-down loss from the 3 to -1 costs two points and
        // is not also a turnover.
        gm.hasSafety = true;
        gm.opponentScore += 2;
        events.safety = true;
        gm.clockStopped = true;
        ClockEndsUnderOneSecond();
        if (!OpponentTakesOver(35)) {
            // With no simulated drive, the player's team restarts at the 20 and the clock pays for
            // the skipped possession.
            field.ResetPosition(20);
            RunOffClock(10);
        }
        sticks.FirstDown();
    } else if (downsGained <= 1 && field.z >= sticks.lineToGain) {
        if (sticks.down >= 5) {
            if (records) {
                CountOne(save.conversions);
                statsChanged = true;
            }
            AchievementManager::IncrementAchievement("NoPressure");
        }
        sticks.FirstDown();
        gm.totalScore += gm.CompletionStreak >= 4 ? 20 : 10;
    } else if (sticks.down >= 5) {
        events.turnover = true;
        gm.clockStopped = true;
        ClockEndsUnderOneSecond();
        // A ball given up in the opponent's end zone (an interception there) starts their drive at
        // their goal line, never behind it.
        if (!OpponentTakesOver(std::max(0.0f, 100 - field.z))) {
            field.ResetPosition(20);
            // Round 1 costs 15 seconds and round 4 costs 30, where the clamp holds later rounds.
            RunOffClock(static_cast<float>(engine::math::Clamp(5 * round + 10, 10, 30)));
        }
        sticks.FirstDown();
    }

    // Every change of a career statistic is written at once.
    if (statsChanged) save.Save();

    // Ends any slow motion still running from the play.
    engine::Time::timeScale = 1;
    if (const FootballLinks& links = FootballLinkage(); links.newPlayCall) links.newPlayCall();
    // Cleared only now, after lastSpot has kept its value.
    globals.tipped = false;
    // Comes last so that listeners see the final score, position, down and event flags.
    events.PlayStop();
}
