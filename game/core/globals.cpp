#include "game/core/globals.h"

#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/platform/leaderboard.h"
#include "game/platform/platform_manager.h"
#include "game/plays/playbook.h"
#include "game/presentation/pop_up_system.h"
#include "game/core/records.h"

void ResetGlobalsForTesting() {
    ResetGameManagerForTesting();
    ResetEventsForTesting();
    ResetFieldPositionForTesting();
    ResetConferenceForTesting();
    ResetLeaderboardForTesting();
    ResetPlatformManagerForTesting();
    ResetPlaybookForTesting();
    PopUpSystem::messageQueue.clear();
    ResetAllRecords();
}
