#pragma once
// The drills outside the league: free practice, the quarterback, field-goal and receiver
// challenges, and the play test of the whiteboard's play. Each starts from a locker-room button,
// which prepares the match record for it here and then loads its field.
#include <cstdint>

#include "engine/core/component.h"
#include "game/core/game_manager.h"

enum class Drill : std::int32_t {
    Practice = 0,
    QBChallenge = 1,
    FieldGoalChallenge = 2,
    ReceiverChallenge = 3,
    PlayTest = 4,
};

inline constexpr int DRILL_COUNT = 5;

struct DrillSetup {
    bool exhibitionMode = false;
    // Written by every drill: a try left over from the field-goal challenge would turn another
    // drill's first spot into a turnover and lock the thumbsticks' play change.
    bool fieldGoalTry = false;
    bool clockStopped = false;
    PlayState state = PlayState::Start;
    float timeLeft = 0;
    bool writesOpponentScore = false;
    int opponentScore = 0;
    bool spotsBall = false;
    float ballZ = 0;
    // The play test starts every series afresh: first and ten, its statistics cleared.
    bool freshSeries = false;
    const char* scene = "";
};

// What a drill writes before its field loads, and the field it loads.
const DrillSetup& DrillSetupOf(Drill drill);
// The drill's name on the command line and in reports ("practice", "qb", ...).
const char* DrillName(Drill drill);
// The drill of a name given on the command line, any letter case; false for an unknown one.
bool DrillNamed(const char* name, Drill& drill);

// Sets the match record and the ball's spot for the drill: practice mode, its clock, state and
// score, with the field-position reset list emptied for the field that loads next.
void PrepareDrill(Drill drill);

// The objects of an arcade build of the game, which this build is not: every object carrying an
// ArcadeToggle switches itself off when it starts.
struct ArcadeToggleRecord {
    bool isArcade = false;
};
ArcadeToggleRecord& ArcadeToggleGlobals();

class ArcadeToggle : public engine::Component {
public:
    void Start() override;
};
