#pragma once
// What the locker room's appearance knobs announce: a team colour or the team itself has changed.
// Kept below every subsystem so whatever shows the team's look can listen without including the knobs.
#include "game/core/notification.h"

struct TeamLookEventsRecord {
    Notification OnColorChange;
    Notification OnLogoChange;
};
TeamLookEventsRecord& TeamLookEvents();
