#include "engine/render/render_device.h"

#include <algorithm>
#include <cmath>

#include "engine/core/insertion_sort.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/png.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr int64_t kMaxCaptureSide = 16384;

// Live devices, oldest first; the newest is current, and an older one takes over when it goes.
std::vector<RenderDevice*>& LiveDevices() {
    // Built no later than the first device's constructor, so it outlives even a device with static
    // lifetime.
    static std::vector<RenderDevice*> devices;
    return devices;
}

}  // namespace

RenderDevice::RenderDevice() { LiveDevices().push_back(this); }

RenderDevice::~RenderDevice() {
    if (Engine::Exists()) Engine::Get().RemoveSystem(*this);
    std::erase(LiveDevices(), this);
}

RenderDevice* RenderDevice::Current() { return LiveDevices().empty() ? nullptr : LiveDevices().back(); }

void RenderDevice::Render() {
    // Taken out while it is in use: a camera's listener that renders again gets a list of its own.
    std::vector<Camera*> cameras = std::move(cameras_);
    cameras.clear();
    for (Camera* c : Camera::All())
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    // Textures first, then by depth, in list order among equals.
    const auto before = [](const Camera* a, const Camera* b) {
        const bool aScreen = a->targetTexture == nullptr, bScreen = b->targetTexture == nullptr;
        if (aScreen != bScreen) return bScreen;
        return a->depth < b->depth;
    };
    InsertionSort(cameras.begin(), cameras.end(), before);
    for (Camera* c : cameras) {
        // An earlier camera's listener may have switched this one off or destroyed it.
        if (!c->isActiveAndEnabled()) continue;
        DrawCamera(*c);
        c->NotifyRendered();
    }
    std::vector<Capture> captures;
    captures.swap(captures_);
    for (const Capture& capture : captures) CaptureNow(capture.path, capture.superSize);
    Present();
    cameras_ = std::move(cameras);
}

void RenderDevice::RequestCapture(std::string path, int superSize) {
    captures_.push_back({std::move(path), superSize});
}

bool RenderDevice::CaptureNow(const std::string& path, int superSize) {
    const Resolution screen = screenResolution();
    // A super size of 0 or below counts as 1, and 64-bit products keep a huge one from overflowing
    // before the check. A 1920 x 1080 screen at 8 gives 15360 x 8640 and passes; at 9 the width is
    // 17280 and is refused.
    const int64_t scale = std::max(superSize, 1);
    const int64_t wide = int64_t(screen.width) * scale, high = int64_t(screen.height) * scale;
    // Beyond what a graphics device can hold, and a super size typed by mistake would otherwise
    // ask for gigabytes before anything is written.
    if (wide > kMaxCaptureSide || high > kMaxCaptureSide) {
        Log::Error("Screen capture to '" + path + "' failed: " + std::to_string(wide) + "x" + std::to_string(high) +
                   " is larger than " + std::to_string(kMaxCaptureSide) + " pixels a side");
        return false;
    }
    const int width = int(wide), height = int(high);
    std::string error;
    if (!WritePng(path, width, height, ReadScreen(width, height), error)) {
        Log::Error("Screen capture failed: " + error);
        return false;
    }
    return true;
}

std::vector<uint8_t> NullRenderDevice::ReadScreen(int width, int height) {
    const Camera* main = Camera::main();
    const Color c = main ? main->backgroundColor : Color{0, 0, 0, 1};
    Texture screen("Screen", width, height);
    screen.Fill(Color{c.r, c.g, c.b, 1});
    // `pixels()` returns a reference, so without the move the whole buffer would be copied.
    return std::move(screen.pixels());
}

std::string Resolution::ToString() const {
    return std::to_string(width) + " x " + std::to_string(height) + " @ " + std::to_string(refreshRate) + "Hz";
}

Resolution Screen::currentResolution() {
    const RenderDevice* device = RenderDevice::Current();
    return device ? device->screenResolution() : Resolution{};
}

void ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
    RenderDevice* device = RenderDevice::Current();
    if (!device) {
        Log::Error("Screen capture to '" + path + "' failed: no render device");
        return;
    }
    device->RequestCapture(path, superSize);
}

}  // namespace engine
