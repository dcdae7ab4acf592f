#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/window.h"
#include "engine/render/heads_up.h"
#include "engine/render/render_device.h"

namespace engine::gl {

// What the last finished frame cost the graphics device.
struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
};

// Draws the world with OpenGL 3.3 into a window. Every mesh renderer draws with its materials
// ("_Color" times vertex colour times "_MainTex" at its offset and scale, plus "_EmissionColor"),
// lit by one sun and an ambient term, without shadows. Whatever rides on a moving body is drawn at
// the body's pose between its last two steps, so motion stays smooth whatever the step and frame rate. Meshes and
// textures upload once and again only when their revision changes. Opaque draws go nearest first, those that may show
// see-through texels (in their texture or vertex colours) after them, farthest first, and see-through materials (colour
// alpha below 1) last, farthest first. Small meshes drawn with the same texture and emission are merged into one draw
// (their matrices, bones, colours and texture offsets applied on the CPU, and only the moved ones written again each
// frame), so a field of many parts costs a few draws; meshes wholly outside a camera's view are left out. Text labels,
// sprites, images and particles are flat cards in the world:
// - a text label's line is fontSize / 100 units tall before its object's scale, centred on the
//   object, readable from the side its forward axis points away from;
// - a sprite is its rect (pixels from the texture's bottom left) over pixelsPerUnit, around its
//   pivot; an image is a unit square in its object's plane, cut from the left by fillAmount;
// - a playing particle effect throws sparks of its start colour up from its object.
// Cameras with a target texture draw into that texture, which materials then show; the screen's
// cameras draw the world at the render scale and the frame is stretched to the window, with the
// VR runtime's fade blended over it.
class GlRenderDevice final : public RenderDevice {
public:
    // The window's context must stay current on this thread for the device's life.
    explicit GlRenderDevice(Window& window);
    ~GlRenderDevice() override;

    Resolution screenResolution() const override;
    FrameStats lastFrameStats() const { return last_; }
    // Share of the window's pixels the world is drawn at: the top named quality level draws all
    // of them, lower ones fewer, and foveation trims more.
    float renderScale() const;
    // Whether small meshes are merged into shared draws (on unless turned off, to compare).
    void SetBatching(bool on);
    // Lines drawn over the frame at the top left (the controls help); none when empty.
    void SetOverlay(std::vector<std::string> lines);
    // Lines drawn over the frame at the bottom left (the heads-up strip); none when empty.
    void SetStrip(std::vector<std::string> lines, HeadsUpPicture picture = {});

protected:
    void DrawCamera(const Camera& camera) override;
    void Present() override;
    std::vector<uint8_t> ReadScreen(int width, int height) override;

private:
    struct Impl;
    Window& window_;
    std::unique_ptr<Impl> impl_;
    FrameStats last_;
};

}  // namespace engine::gl
