/*
 * Holds the shared spot and downs; the spot must be set before FirstDown, which measures from it.
 */
#include "game/core/field_position.h"

#include <algorithm>

#include "game/core/game_manager.h"
#include "game/core/records.h"

FieldPositionRecord& FieldPosition() { return Record<FieldPositionRecord>(); }

YardSticksRecord& YardSticks() { return Record<YardSticksRecord>(); }

void FieldPositionRecord::SetX(float value) { _x = std::clamp(value, -MAX_X, MAX_X); }

void FieldPositionRecord::ResetPosition(float zPos) {
    GameManager().fieldGoalTry = false;
    SetX(0);
    z = zPos;
}

void YardSticksRecord::FirstDown() {
    // A spot of 92 gives 102, which counts as goal to go.
    lineToGain = FieldPosition().z + 10;
    down = 1;
}
