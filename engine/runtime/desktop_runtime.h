#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/render/gl/render_device.h"
#include "engine/render/gl/window.h"
#include "engine/store/catalog.h"
#include "engine/store/local_store.h"
#include "engine/store/store_system.h"
#include "engine/xr/desktop_xr.h"

namespace engine {

struct DesktopSettings {
    gl::WindowSettings window;
    bool sound = true;
    // Frames a second the loop keeps to when the display does not pace the swaps; 0 runs free,
    // below 0 keeps to the display's refresh rate (also when vsync was promised but frames come
    // far faster than the display shows them).
    int frameCap = -1;
    bool showHelp = true;  // the controls help over the first frames, until F1
};

// One run of the game in a window: the engine, the physics world, the OpenGL renderer, the sound
// card (silent, with a warning, when there is none), the desktop stand-in for the headset fed by
// the window's keyboard, mouse and game controller events, and the local store, all plugged into
// the loop. F11 toggles full screen, F1 the controls help (shown at the start and while "Pause"
// is held); closing the window ends the run; a minimised window pauses the game, and the time it
// spent minimised never reaches the game. The scenes are the caller's to register.
class DesktopRuntime {
public:
    // None, with `error` saying why, when no window can be opened (no display, no OpenGL 3.3).
    static std::unique_ptr<DesktopRuntime> Open(const store::Catalog& catalog, const DesktopSettings& settings,
                                                std::unique_ptr<Clock> clock, std::string& error);
    ~DesktopRuntime();
    DesktopRuntime(const DesktopRuntime&) = delete;
    DesktopRuntime& operator=(const DesktopRuntime&) = delete;

    Engine& engine() { return engine_; }
    PhysicsWorld& physics() { return physics_; }
    gl::Window& window() { return *window_; }
    gl::GlRenderDevice& render() { return *render_; }
    xr::DesktopXr& xr() { return xr_; }
    AudioDevice& audio() { return *audio_; }
    store::LocalStore& store() { return store_; }
    // Whether sound reaches a sound card (false: the silent stand-in plays the clocks only).
    bool soundOn() const { return soundOn_; }

    // One frame: the window's events, the engine's step, then the wait of the frame cap. While
    // the window is minimised it only waits for events.
    void Frame();
    // Frames until the window closes or the game asks to quit.
    void RunUntilClosed();
    bool closed() const { return engine_.quitRequested; }
    bool helpShown() const { return helpShown_; }

private:
    struct Events;
    DesktopRuntime(const store::Catalog& catalog, const DesktopSettings& settings, std::unique_ptr<Clock> clock,
                   std::unique_ptr<gl::Window> window);
    // Reads the window's queue: window changes here, input to the desktop headset.
    void PollEvents();
    void ShowHelp();
    void PauseWithTheMenu();
    void WatchSwaps();

    Clock* clock_;
    Engine engine_;
    PhysicsWorld physics_;
    std::unique_ptr<gl::Window> window_;
    std::unique_ptr<gl::GlRenderDevice> render_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<Events> events_;
    xr::DesktopXr xr_;
    store::LocalStore store_;
    store::StoreSystem storePump_;
    bool soundOn_ = false;
    bool helpShown_ = true;
    bool minimised_ = false;
    bool pausedByMenu_ = false;
    float scaleBeforePause_ = 1;
    double frameCap_ = 0;
    double nextFrame_ = 0;
    std::vector<void*> pads_;  // the open game controllers
    // Vsync that is promised but does not hold the swaps (some drivers): found out by watching the
    // first frames, then the cap takes over.
    bool watchingSwaps_ = false;
    int watchedFrames_ = 0;
    double watchStart_ = 0;
};

}  // namespace engine
