#pragma once
// The crowd in the stands. Spectators are authored as separate four-vertex cards under a
// randomizer; when a field starts, the randomizers give every card a random picture from the crowd
// strip, add a second card at the same spot and hand both to the stand sections, and each section's
// combiner then merges its cards into one mesh per material and destroys the cards. Both jobs run
// over several frames with fixed budgets; the field stays dark until four sections have merged.
#include <map>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

// Counters shared by every randomizer and combiner of the run; reset only where stated.
struct CrowdGlobals {
    int unplacedCrowds = 0;     // cards registered and not yet placed, over all randomizers
    int currentPlacements = 0;  // placements since a placing routine last resumed
    int MergedCrowds = 0;       // sections merged since the scene's combiners started
};
CrowdGlobals& CrowdStatics();

class CrowdRandomizer : public engine::Component {
public:
    static constexpr int MAX_CONCURRENT_PLACEMENTS = 200;

    // The strip texture is `max` equal columns; a card shows `width` of them.
    int width = 7;
    int max = 24;
    engine::MaterialPtr sibMaterial;
    // In a home game, the materials of the placed card and of the added one (each when set).
    engine::MaterialPtr homeAlternate;
    engine::MaterialPtr homeSibAlternate;

    void Awake() override;
    void Start() override;

    // Texture coordinates of a card showing columns k to k + width - 1 (in the card's vertex order:
    // top left, top right, bottom left, bottom right). Columns past the strip's end wrap.
    static std::vector<engine::Vector2> CardUv(int k, int width, int max);

private:
    engine::Routine PlaceCrowd();
    void PlaceCard(engine::GameObject& card, std::vector<engine::Ref<engine::GameObject>>& sections, bool home);
    engine::MeshPtr CardMesh(const engine::MeshPtr& card, int k);

    // By card shape and first column: the shape, and the copy showing those columns.
    std::map<std::pair<const engine::Mesh*, int>, std::pair<engine::MeshPtr, engine::MeshPtr>> cardMeshes_;
};

// On each stand section (tagged "Crowd"): merges the section's cards, one mesh per material.
class CrowdCombiner : public engine::Component {
public:
    static constexpr int COLLECTIONS_PER_FRAME = 200;
    // Cards destroyed per frame once the merge is done.
    static constexpr int BURNS_PER_FRAME = COLLECTIONS_PER_FRAME;

    static int MergedCrowds() { return CrowdStatics().MergedCrowds; }

    int collectionsThisFrame = 0;
    bool doneMerging = false;
    std::vector<engine::Ref<engine::GameObject>> burnAfterMerging;

    void Start() override;
    void Update() override;

private:
    engine::Routine Merge();
    void BuildMergedObject(const engine::MaterialPtr& material, const std::vector<engine::CombineInstance>& parts);
};

// Authoring aid: keeps a card standing on the stand under it and facing down its slope.
class CrowdPlacementHelper : public engine::Component {
public:
    engine::Vector3 prevPosition{0, 0, 0};

    void Update() override;
    void SnapToGround();
};
