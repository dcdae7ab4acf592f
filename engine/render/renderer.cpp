/*
 * Hands out private copies of shared materials and meshes when a caller asks for one to change.
 * Each material slot remembers the address of the copy made for it, and both setters clear that
 * memory, so a newly assigned material is copied again on next use. Once a copy is made, the
 * shared getters return it too.
 */
#include "engine/render/renderer.h"

namespace engine {

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    materials_ = std::move(materials);
    ownCopies_.assign(materials_.size(), nullptr);
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        ownCopies_.push_back(nullptr);
    } else {
        materials_.front() = std::move(material);
        ownCopies_.front() = nullptr;
    }
}

MaterialPtr Renderer::OwnCopy(size_t slot) {
    MaterialPtr& current = materials_[slot];
    // An empty slot stays empty. The remembered address is only compared, and the slot itself
    // keeps that copy alive.
    if (current && current.get() != ownCopies_[slot]) {
        current = current->Instantiate();
        ownCopies_[slot] = current.get();
    }
    return current;
}

MaterialPtr Renderer::material() { return materials_.empty() ? nullptr : OwnCopy(0); }

const std::vector<MaterialPtr>& Renderer::materials() {
    for (size_t i = 0; i < materials_.size(); ++i) OwnCopy(i);
    return materials_;
}

MeshPtr MeshFilter::mesh() {
    if (sharedMesh && sharedMesh == ownCopy_.lock()) return sharedMesh;
    // Without a mesh this makes an empty one, so the result is not null.
    sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    ownCopy_ = sharedMesh;
    return sharedMesh;
}

}  // namespace engine
