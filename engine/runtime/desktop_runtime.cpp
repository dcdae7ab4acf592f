/*
 * Runs the game in a desktop window by joining SDL, the renderer, the sound device, the desktop
 * headset and the local store to one engine loop. Frame steps the engine, and the step calls back
 * through Events, which drains the SDL queue and then settles the menu pause and the overlays
 * before the update. PollEvents handles window matters and game controllers itself and queues
 * input on xr_. The constructor chooses frameCap_, WatchSwaps may set it later, and Frame sleeps
 * by it once the step is done. While minimised_ is set, Frame polls without stepping the engine.
 */
#include "engine/runtime/desktop_runtime.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/audio/sdl_audio_device.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/heads_up.h"
#include "engine/store/store.h"

namespace engine {
namespace {

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Polls the window's events at the start of every frame, before the devices read their input,
// and, once the named buttons are up to date, pauses for the menu and shows the controls help.
struct DesktopRuntime::Events final : System {
    explicit Events(DesktopRuntime& runtime) : runtime_(runtime) {}
    void PollInput() override { runtime_.PollEvents(); }
    void BeforeUpdate() override {
        runtime_.PauseWithTheMenu();
        runtime_.ShowHelp();
    }
    DesktopRuntime& runtime_;
};

std::unique_ptr<DesktopRuntime> DesktopRuntime::Open(const store::Catalog& catalog, const DesktopSettings& settings,
                                                     std::unique_ptr<Clock> clock, std::string& error) {
    std::unique_ptr<gl::Window> window = gl::Window::Open(settings.window, error);
    if (!window) return nullptr;
    // The constructor can only report failure by throwing, so it is turned here into the null
    // result and text that callers of Open expect. The window has moved into the constructor by
    // then and is destroyed as it unwinds.
    try {
        return std::unique_ptr<DesktopRuntime>(
            new DesktopRuntime(catalog, settings, std::move(clock), std::move(window)));
    } catch (const std::exception& e) {
        error = std::string("the renderer could not start: ") + e.what();
        return nullptr;
    }
}

// Members are initialised in the order the header declares them: clock_ copies the raw pointer
// before engine_ takes the clock away, and window_ exists before render_ is built on it.
// Reordering those fields would leave clock_ null or render_ without a window.
DesktopRuntime::DesktopRuntime(const store::Catalog& catalog, const DesktopSettings& settings,
                               std::unique_ptr<Clock> clock, std::unique_ptr<gl::Window> window)
    : clock_(clock.get()),
      engine_(std::move(clock)),
      physics_(engine_),
      window_(std::move(window)),
      render_(std::make_unique<gl::GlRenderDevice>(*window_)),
      events_(std::make_unique<Events>(*this)),
      store_(store::DefaultLocalStoreSettings(catalog)),
      storePump_(store_),
      helpShown_(settings.showHelp) {
    if (settings.sound) {
        std::string why;
        audio_ = SdlAudioDevice::Open(why);
        if (audio_) {
            soundOn_ = true;
        } else {
            Log::Warning("Sound is off: " + why);
        }
    }
    if (!audio_) audio_ = std::make_unique<NullAudioDevice>();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());
    // With vsync the swap itself paces the loop, so frameCap_ stays 0 and a setting of 0 or above
    // is not used. Below 0 asks for the refresh rate: a 60 Hz window without vsync gets a cap of
    // 60, one with vsync is watched instead.
    if (settings.frameCap < 0) {
        frameCap_ = window_->vsync() ? 0.0 : double(window_->refreshRate());
        watchingSwaps_ = window_->vsync();
    } else if (!window_->vsync()) {
        frameCap_ = double(settings.frameCap);
    }
    xr_.rumble = [this](float low, float high, float seconds) {
        const Uint32 ms = Uint32(std::clamp(seconds, 0.0f, 3600.0f) * 1000.0f);
        for (void* pad : pads_)
            SDL_GameControllerRumble(static_cast<SDL_GameController*>(pad), Uint16(low * 0xFFFF), Uint16(high * 0xFFFF),
                                     ms);
    };
    engine_.AddSystem(*events_);
    xr_.Install(engine_);
    engine_.AddSystem(*audio_);
    engine_.AddSystem(*render_);
    store::SetService(&store_);
    engine_.AddSystem(storePump_);
}

DesktopRuntime::~DesktopRuntime() {
    // Nobody may reach store_ through the service once the runtime starts to go, so the pointer is
    // cleared first.
    store::SetService(nullptr);
    engine_.RemoveSystem(storePump_);
    engine_.RemoveSystem(*events_);
    // The callback captures this and walks pads_, so it goes before the pads are closed.
    xr_.rumble = nullptr;
    for (void* pad : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Acts only when the menu changes state. If it ran on each frame with the menu open, it would save
// the 0 it had just set, and closing the menu would leave the game stopped. A scale of 0.5 is
// saved, replaced by 0 and put back.
void DesktopRuntime::PauseWithTheMenu() {
    // The window's menu stops the game's clock; closing it gives back the scale the game had.
    if (xr_.menuOpen() == pausedByMenu_) return;
    pausedByMenu_ = xr_.menuOpen();
    if (pausedByMenu_) {
        scaleBeforePause_ = Time::timeScale;
        Time::timeScale = 0;
    } else {
        Time::timeScale = scaleBeforePause_;
    }
}

void DesktopRuntime::ShowHelp() {
    render_->SetOverlay(helpShown_ ? xr::DesktopXr::ControlsHelp() : std::vector<std::string>{});
    render_->SetStrip(HeadsUpLines(), HeadsUpDrawing());
}

void DesktopRuntime::PollEvents() {
    using Kind = xr::DesktopEvent::Kind;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: engine_.quitRequested = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Keys released while another window has the focus are not reported here, so
                    // held input has to be let go now.
                    xr_.Queue({.kind = Kind::FocusLost});
                    SDL_SetRelativeMouseMode(SDL_FALSE);
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    minimised_ = true;
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                    minimised_ = false;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.repeat) break;
                const SDL_Keycode key = e.key.keysym.sym;
                // F11 and F1 act on the press, but the release is swallowed too, so the headset
                // never sees half a keystroke.
                if (key == SDLK_F11) {
                    if (down) window_->ToggleFullscreen();
                    break;
                }
                if (key == SDLK_F1) {
                    if (down) helpShown_ = !helpShown_;
                    break;
                }
                // Escape frees the mouse as well as pausing.
                if (key == SDLK_ESCAPE && down) SDL_SetRelativeMouseMode(SDL_FALSE);
                xr_.Queue({.kind = down ? Kind::KeyDown : Kind::KeyUp, .key = SDL_GetKeyName(key)});
                break;
            }
            case SDL_MOUSEMOTION:
                xr_.Queue({.kind = Kind::MouseMotion, .dx = float(e.motion.xrel), .dy = float(e.motion.yrel)});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // The first click into the window takes the mouse, so the hand can move freely.
                if (e.type == SDL_MOUSEBUTTONDOWN) SDL_SetRelativeMouseMode(SDL_TRUE);
                xr_.Queue({.kind = e.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseButtonDown : Kind::MouseButtonUp,
                           .button = e.button.button});
                break;
            }
            case SDL_MOUSEWHEEL:
                xr_.Queue({.kind = Kind::MouseWheel,
                           .dy = float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y)});
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // For an added pad, which is a device index; for a removed one it is an instance
                // id, hence the two different lookups.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    pads_.push_back(pad);
                    const char* name = SDL_GameControllerName(pad);
                    Log::Info(std::string("Game controller: ") + (name ? name : "unnamed"));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(e.cdevice.which)) {
                    std::erase(pads_, static_cast<void*>(pad));
                    SDL_GameControllerClose(pad);
                    // Whatever the pad held is let go with it.
                    xr_.Queue({.kind = Kind::FocusLost});
                }
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis > SDL_CONTROLLER_AXIS_TRIGGERRIGHT) break;
                xr_.Queue({.kind = Kind::PadAxis,
                           .axis = xr::PadAxis(e.caxis.axis),
                           .value = float(e.caxis.value) / 32767.0f});
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (e.cbutton.button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) break;
                xr_.Queue({.kind = e.type == SDL_CONTROLLERBUTTONDOWN ? Kind::PadButtonDown : Kind::PadButtonUp,
                           .padButton = xr::PadButton(e.cbutton.button)});
                break;
            default: break;
        }
    }
}

// PollEvents casts SDL's numbers straight to PadAxis and PadButton, so the build stops if these
// enumerators no longer match.
static_assert(int(xr::PadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
static_assert(int(xr::PadButton::DPadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(int(xr::PadButton::RightShoulder) == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);

void DesktopRuntime::Frame() {
    if (minimised_) {
        PollEvents();
        SDL_Delay(50);
        // The time spent minimised is not the game's: the clock restarts from now.
        if (!minimised_) clock_->Advance();
        return;
    }
    engine_.Step();
    if (watchingSwaps_) WatchSwaps();
    if (frameCap_ <= 0) return;
    const double now = Seconds();
    // The deadline moves on from the last one, not from now, so oversleeping does not add up. At a
    // cap of 50, with a deadline of 1.000 s and now at 1.012, the next is 1.020 and the wait 8 ms.
    // After a stall to 1.500 the floor gives 1.480, no wait, and the lost frames are not run in a
    // burst.
    nextFrame_ = std::max(nextFrame_ + 1.0 / frameCap_, now - 1.0 / frameCap_);
    if (nextFrame_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextFrame_ - now));
}

void DesktopRuntime::WatchSwaps() {
    constexpr int kFrames = 60;
    // The first call only starts the clock; the 61st closes 60 full intervals.
    if (watchedFrames_++ == 0) watchStart_ = Seconds();
    if (watchedFrames_ <= kFrames) return;
    watchingSwaps_ = false;
    const double rate = double(window_->refreshRate());
    const double perFrame = (Seconds() - watchStart_) / kFrames;
    // At 60 Hz the limit is 8.3 ms: an average of 2 ms means the swaps are not waiting, while 16.7
    // ms leaves the loop uncapped.
    if (perFrame < 0.5 / rate) {
        frameCap_ = rate;
        Log::Info("The display does not hold the frames to its refresh; keeping to " + std::to_string(int(rate)) +
                  " frames a second");
    }
}

void DesktopRuntime::RunUntilClosed() {
    while (!closed()) Frame();
}

}  // namespace engine
