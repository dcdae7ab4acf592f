/*
 * Keeps a table with one row per drill and copies the chosen row into the match record and the
 * ball's position. The table, the list of names and the Drill enumeration share one order, and the
 * enumeration's value is the index into both lists. A caller prepares the drill first and then
 * loads the scene its row names.
 */
#include "game/modes/drills.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <limits>
#include <string_view>

#include "game/core/field_position.h"
#include "game/core/records.h"

namespace {

constexpr float BONUS_DRILL_TIME = 30;
// The play test's opponent is out of reach and its clock never runs out.
constexpr int PLAY_TEST_OPPONENT_SCORE = 1000000001;

// One row per drill, in the order of the enumeration.
const std::array<DrillSetup, DRILL_COUNT> kDrills{{
    {.state = PlayState::BonusTime,
     .timeLeft = BONUS_DRILL_TIME,
     .spotsBall = true,
     .ballZ = 80,
     .scene = "FieldPractice"},
    {.state = PlayState::BonusTime,
     .timeLeft = BONUS_DRILL_TIME,
     .spotsBall = true,
     .ballZ = 20,
     .scene = "FieldPracticeQBChallenge"},
    {.exhibitionMode = true,
     .fieldGoalTry = true,
     .state = PlayState::BonusTime,
     .timeLeft = BONUS_DRILL_TIME,
     .spotsBall = true,
     .ballZ = 70,
     .scene = "FieldPracticeFieldGoalChallenge"},
    {.state = PlayState::Snapped,
     .timeLeft = BONUS_DRILL_TIME,
     .spotsBall = true,
     .ballZ = 20,
     .scene = "FieldPracticeReceiverChallenge"},
    {.clockStopped = true,
     .state = PlayState::Start,
     .timeLeft = std::numeric_limits<float>::max(),
     .writesOpponentScore = true,
     .opponentScore = PLAY_TEST_OPPONENT_SCORE,
     .freshSeries = true,
     .scene = "FieldPlayTest"},
}};

// In the order of the enumeration: DrillNamed turns a position found here straight into a Drill.
constexpr std::array<const char*, DRILL_COUNT> kNames{"practice", "qb", "fieldgoal", "receiver", "playtest"};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // std::tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// A value outside the enumeration throws std::out_of_range.
const DrillSetup& DrillSetupOf(Drill drill) { return kDrills.at(static_cast<std::size_t>(drill)); }

const char* DrillName(Drill drill) { return kNames.at(static_cast<std::size_t>(drill)); }

// The name must not be null, as a string_view is made from it. "QB" matches "qb" at position 1 and
// gives QBChallenge; an unknown name leaves `drill` untouched.
bool DrillNamed(const char* name, Drill& drill) {
    for (int i = 0; i < DRILL_COUNT; ++i) {
        if (SameLetters(name, kNames[static_cast<std::size_t>(i)])) {
            drill = static_cast<Drill>(i);
            return true;
        }
    }
    return false;
}

void PrepareDrill(Drill drill) {
    const DrillSetup& setup = DrillSetupOf(drill);
    GameManagerRecord& gm = GameManager();
    gm.practiceMode = true;
    gm.exhibitionMode = setup.exhibitionMode;
    gm.fieldGoalTry = setup.fieldGoalTry;
    gm.clockStopped = setup.clockStopped;
    gm.state = setup.state;
    gm.timeLeft = setup.timeLeft;
    gm.SetScore(0);
    // Of the five drills only the play test writes this score; the others leave the record's value
    // alone.
    if (setup.writesOpponentScore) gm.opponentScore = setup.opponentScore;
    gm.CompletionStreak = 0;
    FieldPositionRecord& field = FieldPosition();
    // The play test's row leaves this off, so its ball stays at the spot already recorded.
    if (setup.spotsBall) {
        field.z = setup.ballZ;
        field.SetX(0);
    }
    if (setup.freshSeries) {
        YardSticks().FirstDown();
        gm.seriesStats.ClearStats();
    }
    // Its subscribers belong to the scene being left and never remove themselves.
    field.OnReset.Clear();
}

ArcadeToggleRecord& ArcadeToggleGlobals() { return Record<ArcadeToggleRecord>(); }

void ArcadeToggle::Start() {
    if (!ArcadeToggleGlobals().isArcade) gameObject().SetActive(false);
}
