/*
 * Gives tests one call that resets each record touched so far.
 */
#include "game/core/globals.h"

#include "game/core/records.h"

void ResetGlobalsForTesting() { ResetAllRecords(); }
