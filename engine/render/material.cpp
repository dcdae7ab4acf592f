/*
 * Keeps a material's named colours, floats and texture slots in three maps, and counts changes in
 * `revision_` so that a device can tell when its copy is stale. Getters look up without inserting
 * and fall back to a fixed default, while setters create the property if needed. Texture, offset
 * and scale share one slot per name, and their setters all go through `Slot`.
 */
#include "engine/render/material.h"

namespace engine {

Material::Material(std::string name_, std::string shader_) : name(std::move(name_)), shader(std::move(shader_)) {
    colors_.emplace("_Color", Color{1, 1, 1, 1});
    colors_.emplace("_EmissionColor", Color{0, 0, 0, 1});
    textures_.emplace("_MainTex", TextureSlot{});
}

std::shared_ptr<Material> Material::Instantiate() const {
    // The maps are copied but the textures in them stay shared. The revision is copied too, so the
    // instance counts on from the source's number rather than from zero.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

bool Material::HasProperty(std::string_view property) const {
    return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

Color Material::GetColor(std::string_view property) const {
    const auto it = colors_.find(property);
    return it != colors_.end() ? it->second : Color{0, 0, 0, 0};
}

void Material::SetColor(std::string_view property, const Color& value) {
    // Looks up by view without building a string; an owned key is made only when the property is
    // new.
    const auto it = colors_.find(property);
    if (it != colors_.end())
        it->second = value;
    else
        colors_.emplace(std::string(property), value);
    ++revision_;
}

float Material::GetFloat(std::string_view property) const {
    const auto it = floats_.find(property);
    return it != floats_.end() ? it->second : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    const auto it = floats_.find(property);
    if (it != floats_.end())
        it->second = value;
    else
        floats_.emplace(std::string(property), value);
    ++revision_;
}

Material::TextureSlot& Material::Slot(std::string_view property) {
    // Bumped here on behalf of the setters, so reading must go through `FindSlot` instead, or
    // every query would look like a change.
    ++revision_;
    const auto it = textures_.find(property);
    if (it != textures_.end()) return it->second;
    // Setting only an offset or scale also creates the slot, so `HasProperty` then reports true
    // while the texture is still null.
    return textures_.emplace(std::string(property), TextureSlot{}).first->second;
}

const Material::TextureSlot* Material::FindSlot(std::string_view property) const {
    const auto it = textures_.find(property);
    return it != textures_.end() ? &it->second : nullptr;
}

TexturePtr Material::GetTexture(std::string_view property) const {
    const TextureSlot* slot = FindSlot(property);
    return slot ? slot->texture : nullptr;
}

void Material::SetTexture(std::string_view property, TexturePtr texture) {
    Slot(property).texture = std::move(texture);
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    const TextureSlot* slot = FindSlot(property);
    return slot ? slot->offset : Vector2{0, 0};
}

void Material::SetTextureOffset(std::string_view property, const Vector2& offset) { Slot(property).offset = offset; }

Vector2 Material::GetTextureScale(std::string_view property) const {
    const TextureSlot* slot = FindSlot(property);
    return slot ? slot->scale : Vector2{1, 1};
}

void Material::SetTextureScale(std::string_view property, const Vector2& scale) { Slot(property).scale = scale; }

}  // namespace engine
