/*
 * Opens an SDL window with an OpenGL 3.3 core context and answers questions about its size,
 * refresh rate and mode. Open starts SDL's video subsystem, then the window, then the context, and
 * on failure returns null with the reason in error. The destructor undoes those steps in reverse.
 * The handles are held as untyped pointers and cast back at each SDL call.
 */
#include "engine/render/gl/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace engine::gl {
namespace {

SDL_Window* Sdl(void* w) { return static_cast<SDL_Window*>(w); }

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    // A window for people needs a display server; SDL would otherwise fall back to its off-screen
    // driver and play on, unseen. A chosen driver ($SDL_VIDEODRIVER) is left alone.
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    const bool onScreen = !settings.hidden && !(chosen && *chosen);
    if (onScreen) {
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        // SDL tries the listed drivers in order, so a Wayland session falls back to X11 when
        // Wayland fails.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
    }
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // The hint is needed only during the init above; resetting it keeps the choice from leaking
    // into a later one.
    if (onScreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) {
        const char* display = SDL_getenv("DISPLAY");
        error = onScreen && display && *display
                    ? std::string("cannot reach the display \"") + display + "\": " + SDL_GetError()
                    : std::string("no display for the window: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::unique_ptr<Window> window(new Window);
    window->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       settings.width, settings.height, flags);
    if (!window->window_) {
        error = std::string("the window could not be opened: ") + SDL_GetError();
        // The destructor gives the video subsystem back only when window_ is set, so this path
        // must do it itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    window->context_ = SDL_GL_CreateContext(Sdl(window->window_));
    if (!window->context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;  // the destructor closes the window
    }
    // vsync_ ends up true only if it was asked for and the driver accepted the interval; otherwise
    // swaps are set not to wait.
    window->vsync_ = settings.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!window->vsync_) SDL_GL_SetSwapInterval(0);
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    window->renderer_ = name ? name : "unknown";
    const char* driver = SDL_GetCurrentVideoDriver();
    window->driver_ = driver ? driver : "unknown";
    return window;
}

Window::~Window() {
    // The context goes before the window it was made for.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) {
        SDL_DestroyWindow(Sdl(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// Counts pixels, which on a high-DPI display can exceed the window size given to Open.
int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Sdl(window_), &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(Sdl(window_), &w, &h);
    return h;
}

int Window::refreshRate() const {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(Sdl(window_));
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    // Used when the display is unknown or reports a rate of 0.
    return 60;
}

// SDL's desktop fullscreen flag contains this bit, so the test catches both fullscreen kinds.
bool Window::fullscreen() const { return (SDL_GetWindowFlags(Sdl(window_)) & SDL_WINDOW_FULLSCREEN) != 0; }

void Window::ToggleFullscreen() {
    SDL_SetWindowFullscreen(Sdl(window_), fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

uint32_t Window::id() const { return SDL_GetWindowID(Sdl(window_)); }

void Window::Swap() { SDL_GL_SwapWindow(Sdl(window_)); }

}  // namespace engine::gl
