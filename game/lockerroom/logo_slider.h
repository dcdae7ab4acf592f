#pragma once
// The locker room's team knob offers the teams in this fixed track order; the first
// 4 + SaveGame.teams entries are unlocked. The knob itself joins this class with the hands.
#include <array>

struct LogoSlider {
    static constexpr int TRACK_SLOTS = 8;
    static constexpr int FIRST_UNLOCKED = 4;
    static constexpr std::array<int, TRACK_SLOTS> teams{2, 3, 6, 1, 5, 4, 7, 0};
};
