#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Camera;

struct Resolution {
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    // "2880 x 1600 @ 72Hz"
    std::string ToString() const;
};

// The drawing backend, chosen by the app at start-up and added to the loop as a system. Each
// frame, after LateUpdate, it renders every active camera (render-texture cameras first, then by
// depth), tells each camera it has rendered, and then writes the screenshots asked for during the
// frame. One device is current at a time: the newest still alive.
class RenderDevice : public System {
public:
    RenderDevice();
    ~RenderDevice() override;
    static RenderDevice* Current();

    virtual Resolution screenResolution() const = 0;
    // Whether what is drawn is seen (a headless device keeps the scene as data only), so purely
    // visual work can be left out when nobody looks.
    virtual bool drawsPixels() const { return true; }

    void Render() override;

    // Queues a capture of the screen at `superSize` times its resolution, written at the end of
    // this frame's rendering.
    void RequestCapture(std::string path, int superSize);
    // Captures at once; false (with an error logged) when the file cannot be written.
    bool CaptureNow(const std::string& path, int superSize);

protected:
    virtual void DrawCamera(const Camera& camera) = 0;
    // After every camera has drawn and the frame's captures are written: show the frame.
    virtual void Present() {}
    // The screen's pixels scaled to width × height, RGBA8, rows top first.
    virtual std::vector<uint8_t> ReadScreen(int width, int height) = 0;

private:
    struct Capture {
        std::string path;
        int superSize;
    };
    std::vector<Capture> captures_;
    // The frame's camera list, kept between frames so that a frame allocates none.
    std::vector<Camera*> cameras_;
};

// Headless device: keeps everything as data and draws nothing. A capture is a picture of the
// main camera's background colour at the asked size.
class NullRenderDevice final : public RenderDevice {
public:
    explicit NullRenderDevice(Resolution screen = {1920, 1080, 72}) : screen_(screen) {}
    void SetScreenResolution(Resolution screen) { screen_ = screen; }
    Resolution screenResolution() const override { return screen_; }
    bool drawsPixels() const override { return false; }

protected:
    void DrawCamera(const Camera&) override {}
    std::vector<uint8_t> ReadScreen(int width, int height) override;

private:
    Resolution screen_;
};

// The current device's screen; all zero without one.
class Screen {
public:
    static Resolution currentResolution();
    static int width() { return currentResolution().width; }
    static int height() { return currentResolution().height; }
};

class ScreenCapture {
public:
    // Writes a PNG of the screen at `superSize` times its resolution to `path` at the end of this
    // frame. Without a render device it logs an error and writes nothing.
    static void CaptureScreenshot(const std::string& path, int superSize = 1);
};

}  // namespace engine
