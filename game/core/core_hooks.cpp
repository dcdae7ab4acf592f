/*
 * Asks the wired hook for the round, with 0 as fallback.
 */
#include "game/core/core_hooks.h"

int SeasonRound() {
    const CoreHooksRecord& hooks = CoreHooks();
    return hooks.seasonRound ? hooks.seasonRound() : 0;
}
