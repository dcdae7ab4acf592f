#pragma once
// A render device that counts as drawing pixels, as a window's does, while drawing nothing: what
// a scene leaves out when nobody looks runs while one is alive (the newest device is current).
#include <cstdint>
#include <vector>

#include "engine/render/render_device.h"

namespace testing_support {

class SeenDevice final : public engine::RenderDevice {
public:
    engine::Resolution screenResolution() const override { return {64, 32, 72}; }

protected:
    void DrawCamera(const engine::Camera&) override {}
    std::vector<uint8_t> ReadScreen(int width, int height) override {
        return std::vector<uint8_t>(std::size_t(width) * std::size_t(height) * 4);
    }
};

}  // namespace testing_support
