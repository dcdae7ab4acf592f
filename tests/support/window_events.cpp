/*
 * Builds SDL keyboard and mouse events and pushes them onto SDL's queue, each tagged with the
 * window it is meant for.
 */
#include "tests/support/window_events.h"

namespace testing_support {

void PostKey(std::uint32_t window, SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    // The scancode is looked up from the keycode, so a reader of either field sees the same key.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

void PostMouseButton(std::uint32_t window, bool down, std::uint8_t button) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.windowID = window;
    SDL_PushEvent(&e);
}

void PostMouseMotion(std::uint32_t window, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Just the relative motion is filled in; the absolute position stays zero.
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.windowID = window;
    SDL_PushEvent(&e);
}

}  // namespace testing_support
