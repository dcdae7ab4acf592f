#pragma once
// What keeps the locker room's team display in step with the knobs: the logo sprite, the logo and
// hat materials of the chosen team, the body of the chosen league type, and the team materials'
// repaint after a colour or team change.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

// Sprites the game builds by name ("Logos/5", "Logos/5a") on request; a request is answered on the
// frame after it was made, as a background load would be.
struct SpriteResourceRecord {
    std::map<std::string, std::function<engine::SpritePtr()>, std::less<>> builders;
};
SpriteResourceRecord& SpriteResources();

class SpriteRequest {
public:
    explicit SpriteRequest(std::string name);
    // The load has finished (found or not).
    bool isDone() const;
    // The sprite; none for an unknown name.
    engine::SpritePtr sprite() const;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    int madeInFrame_;
};

// The chosen team's logo on this object's sprite renderer: the main one, or the alternate.
class UpdateLogo : public engine::Component {
public:
    static constexpr const char* LOGOS = "Logos";

    bool main = true;

    void Update() override;
    const std::string& loadedLogo() const { return loadedLogo_; }

private:
    std::string loadedLogo_ = "none";
    std::unique_ptr<SpriteRequest> request_;
};

// The chosen team's material on this object's renderer.
class UpdateLogoMaterial : public engine::Component {
public:
    std::vector<engine::MaterialPtr> materials;
    void Update() override;
};

class UpdateHatLogo : public engine::Component {
public:
    std::vector<engine::MaterialPtr> mats;
    void Update() override;
};

// Shows the body of the chosen league type.
class PlayerTypeFlipper : public engine::Component {
public:
    // Indexed by league type.
    std::vector<engine::Ref<engine::GameObject>> bodies;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Flip();

private:
    bool InLockerRoom() const;
};

// In the locker room, the team materials dress themselves again after a colour or team change;
// `repaint` redoes what the scene dresses by other means (the shown bodies).
class TeamRepaint : public engine::Component {
public:
    std::function<void()> repaint;

    void OnEnable() override;
    void OnDisable() override;
    void Repaint();
};
