#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class Mesh;
}

namespace engine::gl {

// One vertex as the device's buffers hold it.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    float color[4];
};

// One sub-mesh's own vertices (those its triangles use) and its triangles over them, kept on the
// CPU so many small draws can be merged into one.
struct SubMeshData {
    std::vector<Vertex> vertices;
    std::vector<uint8_t> bones;  // a skinned mesh's bone per vertex, else empty
    std::vector<uint32_t> indices;
};

// Splits a mesh (with normals) into its sub-meshes' own data. Triangles naming a vertex past the
// end are left out, as the device leaves them out of its own buffers.
std::vector<SubMeshData> SplitSubMeshes(const Mesh& mesh, std::span<const Vertex> vertices);

// One sub-mesh drawn somewhere with some material, to be merged with others that share the
// material's texture and emission.
struct BatchPart {
    const SubMeshData* data = nullptr;
    Matrix4x4 model{1.0f};
    const std::vector<Matrix4x4>* bones = nullptr;  // a skinned renderer's, else none
    Color color{1, 1, 1, 1};                        // the material's, times each vertex's own
    Vector4 uvTransform{1, 1, 0, 0};                // scale in xy, offset in zw
};

// Writes the part's vertices in world space to `out` (room for as many as it has): positions and
// normals moved by its bones and its matrix, colours and texture coordinates as the material would
// set them. Drawn with identity matrices, white and no texture transform, they look as the part
// drawn alone would.
void TransformPart(const BatchPart& part, Vertex* out);
// Appends the part's triangles over its vertices placed from `base` on, the winding turned round
// under a mirroring matrix so its faces keep facing out.
void AppendTriangles(const BatchPart& part, uint32_t base, std::vector<uint32_t>& indices);
// Both, appending the vertices to `vertices`.
void AppendPart(const BatchPart& part, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);
// Whether the part's matrix mirrors it (its triangles then wind the other way).
bool Mirrors(const Matrix4x4& model);

}  // namespace engine::gl
