#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

// Draws its object with a list of materials, one per sub-mesh. The shared materials are assets
// others may use too; `material()` and `materials()` swap in copies owned by this renderer, so
// changing them changes this renderer alone.
class Renderer : public Component {
public:
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    // The first material, or none.
    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetSharedMaterial(MaterialPtr material);

    // This renderer's own copy of its first material, made on first use (none without materials).
    MaterialPtr material();
    // This renderer's own copies of all its materials.
    const std::vector<MaterialPtr>& materials();

    bool receiveShadows = true;
    bool castShadows = true;
    int sortingOrder = 0;

private:
    MaterialPtr OwnCopy(size_t slot);

    std::vector<MaterialPtr> materials_;
    std::vector<const Material*> ownCopies_;  // per slot: the copy this renderer made, if it still holds it
};

// The mesh an object draws. `mesh()` gives the object a copy of its own on first use, so editing
// it leaves other users of the shared mesh alone.
class MeshFilter : public Component {
public:
    MeshPtr sharedMesh;
    MeshPtr mesh();

private:
    // Weak, so a later mesh that happens to get a freed copy's address is not taken for our own.
    std::weak_ptr<const Mesh> ownCopy_;
};

class MeshRenderer : public Renderer {};

}  // namespace engine
