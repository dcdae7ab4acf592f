/*
 * Exposes the colour and logo change notifications by reference, through Record.
 */
#include "game/core/team_look_events.h"

#include "game/core/records.h"

TeamLookEventsRecord& TeamLookEvents() { return Record<TeamLookEventsRecord>(); }
