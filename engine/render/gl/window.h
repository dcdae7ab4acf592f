#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine::gl {

struct WindowSettings {
    std::string title = "Gridiron";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;  // for captures and checks: nothing shows, everything still draws
    bool vsync = true;
};

// A desktop window with an OpenGL 3.3 core context current on it.
class Window {
public:
    // None, with `error` saying why, when there is no display or no 3.3 context to be had.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Pixels of the drawable area (they differ from the window's size on high-density screens).
    int drawableWidth() const;
    int drawableHeight() const;
    int refreshRate() const;  // Hz; 60 when the display does not say
    // Whether the swap waits for the display; without it the runtime caps the frame rate itself.
    bool vsync() const { return vsync_; }
    bool fullscreen() const;
    void ToggleFullscreen();
    uint32_t id() const;
    // The GL renderer's name, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& rendererName() const { return renderer_; }
    // SDL's video driver ("x11", "wayland", "offscreen", ...).
    const std::string& videoDriver() const { return driver_; }

    void Swap();

private:
    Window() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
    std::string renderer_;
    std::string driver_;
};

}  // namespace engine::gl
