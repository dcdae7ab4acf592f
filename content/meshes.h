#pragma once
// Procedural solids every scene is built from. Meshes are shared assets: one mesh per shape and
// size, reused by every object that draws it, so a renderer uploads each once.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace content {

// Centred on the origin; uv 0..1 on each face.
engine::MeshPtr BoxMesh(const engine::Vector3& size);
// Along y, centred, capped; uv wraps around.
engine::MeshPtr CylinderMesh(float radius, float height, int sides = 16);
engine::MeshPtr SphereMesh(float radius, int rings = 10, int segments = 16);
// Along y, total height including the caps.
engine::MeshPtr CapsuleMesh(float radius, float height, int segments = 16, int rings = 12);
// Flat in x-z facing up, centred; uv 0..1 across, `uvRepeat` times along each side.
engine::MeshPtr PlaneMesh(float width, float length, engine::Vector2 uvRepeat = {1, 1});
// A torus in the x-y plane (rings, hoops).
engine::MeshPtr TorusMesh(float radius, float tube, int segments = 24, int sides = 8);

// A plain coloured material, shared by name: the same name gives the same material.
engine::MaterialPtr SolidMaterial(const std::string& name, const engine::Color& color);

struct PartPose {
    engine::Vector3 position{0, 0, 0};
    engine::Vector3 euler{0, 0, 0};
    engine::Vector3 scale{1, 1, 1};
};

// A child object that draws `mesh` with `material` at `pose` under `parent`.
engine::GameObject& AddMeshPart(engine::Transform* parent, const std::string& name, engine::MeshPtr mesh,
                                engine::MaterialPtr material, const PartPose& pose = {});

// One solid of an assembly: its shape, the material slot it is painted with, and where it sits.
struct MeshPiece {
    engine::MeshPtr mesh;
    int slot = 0;
    PartPose pose;
};

// The pieces merged into one mesh with a sub-mesh per material slot (slots 0 to slots − 1), so an
// object of many solids is one renderer and few draw calls. Shared by key: the same key gives the
// same mesh.
engine::MeshPtr AssembleMesh(const std::string& key, const std::vector<MeshPiece>& pieces, int slots);

// A child that draws an assembled mesh, one material per slot.
engine::GameObject& AddAssembly(engine::Transform* parent, const std::string& name, engine::MeshPtr mesh,
                                std::vector<engine::MaterialPtr> materials, const PartPose& pose = {});

// A mesh `build` makes once per key, shared as the solids above are.
engine::MeshPtr SharedMesh(const std::string& key, const std::function<void(engine::Mesh&)>& build);

// Forgets the shared meshes and materials (a test that counts uploads starts clean).
void ClearMeshCache();

}  // namespace content
