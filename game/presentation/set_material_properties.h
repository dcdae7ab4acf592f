#pragma once
// Dresses a shared stadium or uniform material in the colours (and logo texture) of one of the two
// teams. The dressing runs as a short routine; at most MAX_CONCURRENT run at once, so a scene with
// many materials spreads the work over frames.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

enum class ColorCategory : std::int32_t { Primary = 0, Secondary = 1 };

struct MaterialDressingGlobals {
    int currentSetCount = 0;  // dressing routines in flight
};
MaterialDressingGlobals& MaterialDressingStatics();

class SetMaterialProperties : public engine::Component {
public:
    static constexpr int MAX_CONCURRENT = 30;

    engine::MaterialPtr material;
    ColorCategory color = ColorCategory::Primary;
    bool offense = false;
    bool ignoreColorDiff = true;
    bool swapForHomeGame = true;
    bool isLogo = false;
    // Indexed by team; may be empty.
    std::vector<engine::TexturePtr> textures;
    bool hasBeenSet = false;

    // Whether two team colours are different enough to tell apart.
    static bool ColorDiff(const engine::Color& a, const engine::Color& b);

    // Dresses the material again on a coming frame. In the locker room it follows the colour and
    // team knobs' announcements while enabled.
    void ScheduleColorUpdate() { hasBeenSet = false; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The colour the material takes now, from the match record, the save game and the conference.
    engine::Color ChosenColor() const;
    // The texture it takes now (none when `textures` is empty or too short).
    engine::TexturePtr ChosenTexture() const;

private:
    engine::Routine Dress();
    // Counted in currentSetCount: a routine cut off by the object going gives its place back.
    bool counted_ = false;
};
