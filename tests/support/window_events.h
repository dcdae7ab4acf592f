#pragma once
// Input posted into SDL's queue as the windowing system would post it, for the window's next frame
// to read.
#include <SDL.h>

#include <cstdint>

namespace testing_support {

void PostKey(std::uint32_t window, SDL_Keycode key, bool down);
void PostMouseButton(std::uint32_t window, bool down, std::uint8_t button = SDL_BUTTON_LEFT);
void PostMouseMotion(std::uint32_t window, int dx, int dy);

}  // namespace testing_support
