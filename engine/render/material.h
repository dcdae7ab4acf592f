#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/math.h"
#include "engine/render/texture.h"

namespace engine {

// A shared asset: a shader name and named properties. Changing a shared material changes every
// renderer that uses it; a renderer's `material()` gives it an instance of its own instead.
// Properties every material has: "_Color" (white), "_EmissionColor" (black), "_MainTex" (none,
// offset 0, scale 1).
class Material {
public:
    explicit Material(std::string name, std::string shader = "Standard");

    // A copy named "<name> (Instance)" that changes independently of this one.
    std::shared_ptr<Material> Instantiate() const;

    std::string name;
    std::string shader;

    bool HasProperty(std::string_view property) const;

    Color GetColor(std::string_view property) const;  // unknown: transparent black
    void SetColor(std::string_view property, const Color& value);
    float GetFloat(std::string_view property) const;  // unknown: 0
    void SetFloat(std::string_view property, float value);
    TexturePtr GetTexture(std::string_view property) const;
    void SetTexture(std::string_view property, TexturePtr texture);
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, const Vector2& offset);
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, const Vector2& scale);

    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr texture) { SetTexture("_MainTex", std::move(texture)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vector2& offset) { SetTextureOffset("_MainTex", offset); }

    // Bumped by every change, so a device knows when to upload again.
    uint32_t revision() const { return revision_; }

private:
    struct TextureSlot {
        TexturePtr texture;
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };
    TextureSlot& Slot(std::string_view property);
    const TextureSlot* FindSlot(std::string_view property) const;

    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
    uint32_t revision_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace engine
