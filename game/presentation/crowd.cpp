/*
 * Deals crowd cards out to the stand sections and then bakes each section into a few large meshes.
 * Randomizers add their cards to a shared count and lower it as cards are placed; combiners wait
 * for that count to reach zero before they collect their children. Both are routines that pause
 * between batches, so they work from lists of object references taken beforehand and check those
 * references after a pause. Once its merged objects exist, a combiner's Update destroys the source
 * cards in batches and finally removes the combiner itself.
 */
#include "game/presentation/crowd.h"

#include <map>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "game/core/records.h"
#include "game/modes/conference.h"

CrowdGlobals& CrowdStatics() { return Record<CrowdGlobals>(); }

// ---- CrowdRandomizer ----

void CrowdRandomizer::Awake() { CrowdStatics().unplacedCrowds = 0; }

void CrowdRandomizer::Start() { StartRoutine(PlaceCrowd()); }

std::vector<engine::Vector2> CrowdRandomizer::CardUv(int k, int width, int max) {
    // For k = 18, `width` 7 and `max` 24, x is 0.75 and the right edge is about 1.04; the part
    // past 1 relies on the texture wrapping.
    const float x = float(k) / float(max);
    const float right = x + float(width) / float(max);
    return {{x, 1}, {right, 1}, {x, 0}, {right, 0}};
}

engine::Routine CrowdRandomizer::PlaceCrowd() {
    CrowdGlobals& crowd = CrowdStatics();
    // The whole batch is counted before the routine first pauses, so a combiner cannot see zero
    // while cards here are still waiting. It must follow Awake, which clears the counter.
    crowd.unplacedCrowds += transform().childCount();
    std::vector<engine::Ref<engine::GameObject>> sections;
    for (engine::GameObject* section : engine::FindObjectsWithTag("Crowd")) sections.emplace_back(section);
    // PlaceCard moves cards to other parents, which changes this transform's children, so the list
    // is taken before any card moves.
    std::vector<engine::Ref<engine::GameObject>> cards;
    cards.reserve(static_cast<std::size_t>(transform().childCount()));
    for (int i = 0; i < transform().childCount(); ++i) cards.emplace_back(transform().GetChild(i)->gameObject());
    const bool home = Conference().homeGame();

    for (const auto& card : cards) {
        if (card) PlaceCard(*card, sections, home);
        // A card destroyed during a pause is still counted off; otherwise the count would never
        // reach zero and the combiners would wait forever.
        --crowd.unplacedCrowds;
        // The budget is shared by all randomizers. The routine that reaches it resets it after
        // resuming, and until then any other placing routine pauses after each card.
        if (++crowd.currentPlacements >= MAX_CONCURRENT_PLACEMENTS) {
            co_await engine::NextFrame{};
            crowd.currentPlacements = 0;
        }
    }
}

void CrowdRandomizer::PlaceCard(engine::GameObject& card, std::vector<engine::Ref<engine::GameObject>>& sections,
                                bool home) {
    auto* filter = card.GetComponent<engine::MeshFilter>();
    auto* renderer = card.GetComponent<engine::MeshRenderer>();
    // CardUv supplies four coordinates, so a mesh with fewer vertices keeps its own picture
    // instead of being written past its end.
    if (filter && filter->sharedMesh && filter->sharedMesh->vertices.size() >= 4) {
        filter->sharedMesh = CardMesh(filter->sharedMesh, engine::Random::Range(0, max));
    }
    if (renderer && home && homeAlternate) renderer->SetSharedMaterial(homeAlternate);
    // A section destroyed while the routine waited is no longer dealt to.
    std::erase_if(sections, [](const engine::Ref<engine::GameObject>& section) { return !section; });
    // Each call draws again, so a card and its sibling can land in different sections. With no
    // section left, the randomizer's own parent takes them.
    auto pickSection = [&]() -> engine::Transform* {
        if (sections.empty()) return transform().parent();
        return &sections[static_cast<std::size_t>(engine::Random::Range(0, int(sections.size())))]->transform();
    };
    engine::Transform* section = pickSection();
    card.transform().SetParent(section, true);

    // The added card stands where the first one does and shows the same columns of the other strip.
    engine::GameObject& sibling = *engine::GameObject::Create(card.name, section);
    sibling.tag = card.tag;
    sibling.layer = card.layer;
    sibling.transform().SetPositionAndRotation(card.transform().position(), card.transform().rotation());
    // The sibling starts under the same section as the card, which makes the copied local scale
    // give the same size. It moves to its own section at the end, keeping its place in the world.
    sibling.transform().SetLocalScale(card.transform().localScale());
    // The card's mesh has already been replaced by this point, so the sibling shares the same
    // columns and differs by material.
    if (filter) sibling.AddComponent<engine::MeshFilter>().sharedMesh = filter->sharedMesh;
    auto& siblingRenderer = sibling.AddComponent<engine::MeshRenderer>();
    // The home alternate wins when set, then `sibMaterial`; without either, the sibling uses
    // whatever material the card now has.
    const engine::MaterialPtr siblingMaterial = home && homeSibAlternate ? homeSibAlternate : sibMaterial;
    siblingRenderer.SetSharedMaterial(siblingMaterial ? siblingMaterial
                                                      : (renderer ? renderer->sharedMaterial() : nullptr));
    if (renderer) {
        siblingRenderer.castShadows = renderer->castShadows;
        siblingRenderer.receiveShadows = renderer->receiveShadows;
    }
    sibling.transform().SetParent(pickSection(), true);
}

engine::MeshPtr CrowdRandomizer::CardMesh(const engine::MeshPtr& card, int k) {
    // Every card showing the same columns of the same card shape draws the same mesh: a few dozen
    // meshes instead of one per card, which the combiners then read from the cache.
    auto& [source, mesh] = cardMeshes_[{card.get(), k}];
    if (!mesh) {
        source = card;  // held, so its address names it for as long as the entry lives
        // The copy leaves the shared original untouched. As k runs from 0 to `max` - 1, one shape
        // yields at most 24 copies per randomizer with the default `max`.
        mesh = std::make_shared<engine::Mesh>(*card);
        const std::vector<engine::Vector2> uv = CardUv(k, width, max);
        mesh->uv.resize(mesh->vertices.size());
        std::copy(uv.begin(), uv.end(), mesh->uv.begin());
        mesh->MarkChanged();
    }
    return mesh;
}

// ---- CrowdCombiner ----

void CrowdCombiner::Start() {
    // Every combiner clears the count on starting. Merging begins at least 0.1 seconds later, so
    // combiners that start together do not erase each other's results.
    CrowdStatics().MergedCrowds = 0;
    StartRoutine(Merge());
}

engine::Routine CrowdCombiner::Merge() {
    // The randomizers need time to register their cards; without this wait, a count of zero could
    // mean that placing has not begun.
    co_await engine::WaitForSeconds{0.1f};
    while (CrowdStatics().unplacedCrowds > 0) co_await engine::NextFrame{};

    // Materials are grouped by identity and merged in the order they were first met.
    std::vector<engine::MaterialPtr> order;
    // This map is sorted by address, which can differ between runs, so `order` decides the merging
    // sequence instead.
    std::map<const engine::Material*, std::vector<engine::CombineInstance>> parts;
    std::vector<engine::Ref<engine::GameObject>> children;
    children.reserve(static_cast<std::size_t>(transform().childCount()));
    for (int i = 0; i < transform().childCount(); ++i) children.emplace_back(transform().GetChild(i)->gameObject());
    for (const auto& child : children) {
        if (!child) continue;
        const auto* renderer = child->GetComponent<engine::MeshRenderer>();
        const auto* filter = child->GetComponent<engine::MeshFilter>();
        if (renderer && filter && filter->sharedMesh) {
            const engine::MaterialPtr material = renderer->sharedMaterial();
            // A null material is a valid key as well: such cards form one group, and the merged
            // object is then named "Crowd".
            auto [entry, isNew] = parts.try_emplace(material.get());
            if (isNew) order.push_back(material);
            entry->second.push_back({filter->sharedMesh, 0, child->transform().localToWorldMatrix()});
            // Cards lacking a renderer, filter or mesh are not merged, and so are not listed for
            // destruction either.
            burnAfterMerging.push_back(child);
        }
        if (++collectionsThisFrame >= COLLECTIONS_PER_FRAME) {
            co_await engine::NextFrame{};
            collectionsThisFrame = 0;
        }
    }

    for (const engine::MaterialPtr& material : order) {
        BuildMergedObject(material, parts[material.get()]);
        // One merged object is built per frame, which spreads the cost of large meshes.
        co_await engine::NextFrame{};
    }
    // Update starts destroying cards on this flag, so it is set after the last merged object is in
    // place and the stand never looks empty.
    doneMerging = true;
    ++CrowdStatics().MergedCrowds;
}

void CrowdCombiner::BuildMergedObject(const engine::MaterialPtr& material,
                                      const std::vector<engine::CombineInstance>& parts) {
    engine::GameObject& merged = *engine::GameObject::Create(material ? material->name : "Crowd");
    auto mesh = std::make_shared<engine::Mesh>(merged.name);
    mesh->CombineMeshes(parts, true, true);
    merged.AddComponent<engine::MeshFilter>().sharedMesh = mesh;
    auto& renderer = merged.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(material);
    renderer.receiveShadows = true;
    renderer.castShadows = false;
    // Its vertices are in world space, so it joins the section without moving in the world.
    merged.transform().SetParent(&transform(), true);
}

void CrowdCombiner::Update() {
    if (!doneMerging) return;
    // Thousands of cards destroyed in one frame would cost many frames' time, so they go at the
    // collecting pace, from the last collected back.
    for (int burnt = 0; burnt < BURNS_PER_FRAME && !burnAfterMerging.empty(); ++burnt) {
        if (burnAfterMerging.back()) engine::Destroy(burnAfterMerging.back().get());
        burnAfterMerging.pop_back();
    }
    // This removes the component alone; the section stays, since the merged objects are its
    // children.
    if (burnAfterMerging.empty()) engine::Destroy(this);
}

// ---- CrowdPlacementHelper ----

void CrowdPlacementHelper::Update() {
    if (transform().position() == prevPosition) return;
    SnapToGround();
    // Stored after snapping, so the helper's own move does not count as a new one on the next
    // frame.
    prevPosition = transform().position();
}

void CrowdPlacementHelper::SnapToGround() {
    const engine::Vector3 start = transform().position() + engine::Vector3{0, 5, 0};
    // The ray starts 5 units above the card, so a card slightly below the surface still finds it.
    // The mask of 1 admits layer 0 alone.
    const auto hit = engine::Physics::Raycast(start, {0, -1, 0}, 100, 1u);
    if (!hit) return;
    // The ground lies at the card's height plus 5 minus the distance, so the card ends 0.8 above
    // it. A distance of 6 means ground 1 unit below, and the card drops by 0.2.
    transform().SetPosition(transform().position() + engine::Vector3{0, 5.8f - hit->distance, 0});
    // Leaving out the normal's vertical part keeps the card upright while it turns downhill.
    transform().LookAt(transform().position() + engine::Vector3{hit->normal.x, 0, hit->normal.z});
}
