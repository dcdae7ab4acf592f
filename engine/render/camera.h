#pragma once
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

// A view into the world. Cameras without a target texture draw to the screen (the headset's eyes
// for the main camera); with one, into that texture, for screens inside the world. Only enabled
// cameras on active objects render.
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    TexturePtr targetTexture;
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.01f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;  // lower draws first
    Color backgroundColor{0, 0, 0, 1};
    uint32_t cullingMask = 0xFFFFFFFFu;

    // The first rendering camera whose object is tagged "MainCamera", or none.
    static Camera* main();
    // Every live camera, in creation order.
    static const std::vector<Camera*>& All();

    // Calls `listener` after each frame this camera has rendered, for as long as `owner` lives.
    void AddRenderedListener(Component& owner, std::function<void(Camera&)> listener);
    void RemoveRenderedListeners(const Component& owner);
    // Frames this camera has rendered.
    int renderedFrames() const { return renderedFrames_; }

    // Device side: this camera has just rendered a frame.
    void NotifyRendered();

private:
    struct Listener {
        Ref<Component> owner;
        std::function<void(Camera&)> call;
    };
    std::vector<Listener> listeners_;
    int renderedFrames_ = 0;
};

}  // namespace engine
