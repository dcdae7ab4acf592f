#pragma once
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

// A picture cut from a texture (the whole texture when `rect` is empty). Shared asset.
struct Sprite {
    std::string name;
    TexturePtr texture;
    Rect rect;                  // pixels
    Vector2 pivot{0.5f, 0.5f};  // 0..1 within rect
    float pixelsPerUnit = 100.0f;
};

using SpritePtr = std::shared_ptr<const Sprite>;

// A sprite drawn in the world as a flat card, tinted by `color`.
class SpriteRenderer : public Renderer {
public:
    SpritePtr sprite;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
};

// A sprite on a screen-space or world-space panel. `fillAmount` (0..1) cuts it for bars and dials.
class Image : public Component {
public:
    SpritePtr sprite;
    Color color{1, 1, 1, 1};
    float fillAmount = 1.0f;
};

}  // namespace engine
