#pragma once
// The ball's spot for the next snap and the downs. The spotting logic, mode starters and the
// opponent drive write them; the AI, plays and presentation read them.
#include "game/core/notification.h"

struct FieldPositionRecord {
    using ResetEvent = Notification;
    // How far from the middle of the field the ball may be spotted.
    static constexpr float MAX_X = 5.25f;

    float z = 20;
    // Raised once when the next play is set up: markers move to the spot, props go back to their pose.
    ResetEvent OnReset;

    float x() const { return _x; }
    void SetX(float value);

    // Centres the ball on yard line zPos and cancels a field-goal try; the downs stay as they are.
    void ResetPosition(float zPos);
    void Reset() { OnReset.Raise(); }

private:
    float _x = 0;
};

struct YardSticksRecord {
    float lineToGain = 30;
    // 1 to 4 outside spotting; spotting may briefly count past 4 before it calls FirstDown.
    int down = 1;

    // First and ten from the current spot.
    void FirstDown();
    // Goal to go: the line to gain is at or past the goal line, so the chain is not shown.
    bool goalToGo() const { return lineToGain >= 100; }
};

FieldPositionRecord& FieldPosition();
YardSticksRecord& YardSticks();
