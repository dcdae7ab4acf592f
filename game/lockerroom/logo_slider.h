#pragma once
// The locker room's team knob offers the teams in this fixed track order; the first
// 4 + SaveGame.teams entries are unlocked.
#include <array>

#include "game/lockerroom/knob.h"

class LogoSlider : public Knob {
public:
    static constexpr int TRACK_SLOTS = 8;
    static constexpr int FIRST_UNLOCKED = 4;
    static constexpr std::array<int, TRACK_SLOTS> teams{2, 3, 6, 1, 5, 4, 7, 0};

    void Start() override;
    void Update() override;
    void OnDeactivate() override;

private:
    float SlotWidth() const { return startPos.x * 2 / TRACK_SLOTS; }
};
