#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace engine {

class Mesh;

// One part of a combine: which mesh, which of its sub-meshes, and the matrix that takes its
// vertices where they belong (usually the object's local-to-world matrix).
struct CombineInstance {
    std::shared_ptr<const Mesh> mesh;
    int subMeshIndex = 0;
    Matrix4x4 transform{1.0f};
};

// Plain geometry: per-vertex arrays (normals, uv and colours are optional: empty, or one entry
// per vertex) and triangle index lists, one per sub-mesh. Shared asset.
class Mesh {
public:
    explicit Mesh(std::string name = "Mesh");

    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;
    // For a skinned mesh, the bone each vertex follows (see SkinnedMeshRenderer).
    std::vector<uint8_t> boneIndices;

    int subMeshCount() const { return int(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    // Sets the triangles (three vertex indices each) of one sub-mesh, growing the count to reach it.
    void SetTriangles(std::vector<uint32_t> triangles, int subMesh = 0);
    // The triangles of one sub-mesh; empty for an index out of range.
    const std::vector<uint32_t>& GetTriangles(int subMesh) const;
    // Every sub-mesh's triangles, in order.
    std::vector<uint32_t> triangles() const;

    void Clear();
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();

    // Replaces this mesh by the given parts. With `mergeSubMeshes` all triangles land in one
    // sub-mesh, else each part becomes a sub-mesh of its own. With `useMatrices` positions and
    // normals are transformed (a mirroring matrix flips the winding so faces keep facing out).
    // A part without a mesh or with a sub-mesh it lacks is left out with a warning.
    void CombineMeshes(std::span<const CombineInstance> parts, bool mergeSubMeshes = true, bool useMatrices = true);

    // Bumped by every combine or recalculation; a device bumps it itself via `MarkChanged` after
    // direct edits of the arrays.
    uint32_t revision() const { return revision_; }
    void MarkChanged() { ++revision_; }

private:
    std::vector<std::vector<uint32_t>> subMeshes_;
    uint32_t revision_ = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

}  // namespace engine
