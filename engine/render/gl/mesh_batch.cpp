/*
 * Merges small meshes into shared world-space buffers. A mesh is first split into one compact
 * vertex and index set per sub-mesh; each placed part is then written behind the earlier ones,
 * vertices and triangles by separate functions that AppendPart joins. A moved part can have its
 * vertices rewritten alone only while its data and its mirroring stay the same, because those two
 * fix the triangles. No state is kept between calls, and the caller owns the buffers.
 */
#include "engine/render/gl/mesh_batch.h"

#include <algorithm>
#include <unordered_map>

#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine::gl {

std::vector<SubMeshData> SplitSubMeshes(const Mesh& mesh, std::span<const Vertex> vertices) {
    const size_t n = vertices.size();
    const bool skinned = mesh.boneIndices.size() == n;
    std::vector<SubMeshData> out(size_t(mesh.subMeshCount()));
    // Maps a mesh vertex to its place in the current sub-mesh. Cleared for each one, so a vertex
    // used by two sub-meshes is copied into both.
    std::unordered_map<uint32_t, uint32_t> local;
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        SubMeshData& data = out[size_t(s)];
        local.clear();
        const std::vector<uint32_t>& tris = mesh.GetTriangles(s);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            // Tested before any corner is added, so a dropped triangle leaves no unused vertices
            // behind.
            if (tris[t] >= n || tris[t + 1] >= n || tris[t + 2] >= n) continue;
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t v = tris[t + k];
                // The size before the push is the new vertex's index. Triangles 7,9,8 and 8,9,12
                // store vertices 7,9,8,12 and indices 0,1,2,2,1,3.
                auto [at, added] = local.try_emplace(v, uint32_t(data.vertices.size()));
                if (added) {
                    data.vertices.push_back(vertices[v]);
                    if (skinned) data.bones.push_back(mesh.boneIndices[v]);
                }
                data.indices.push_back(at->second);
            }
        }
    }
    return out;
}

namespace {

// Position and normal matrices, as plain floats so the loop below stays tight.
struct Placement {
    float m[12];  // 3 rows of 4: the position matrix's top three rows
    float n[9];   // 3 rows of 3: the normal matrix
};

Placement Place(const Matrix4x4& position, const glm::mat3& normal) {
    Placement p{};
    for (int r = 0; r < 3; ++r) {
        // glm indexes by column first, hence [c][r]; the translation lands in m[3], m[7] and
        // m[11].
        for (int c = 0; c < 4; ++c) p.m[r * 4 + c] = position[c][r];
        for (int c = 0; c < 3; ++c) p.n[r * 3 + c] = normal[c][r];
    }
    return p;
}

}  // namespace

// Scale (-1,1,1) gives -1 and mirrors; (-1,-1,1) gives 1 and is only a half turn.
bool Mirrors(const Matrix4x4& model) { return glm::determinant(glm::mat3(model)) < 0.0f; }

void TransformPart(const BatchPart& part, Vertex* out) {
    const SubMeshData& data = *part.data;
    // The inverse transpose keeps normals perpendicular under uneven scale, but not at unit
    // length.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.model)));
    const bool skinned = part.bones && data.bones.size() == data.vertices.size();
    const size_t boneCount = skinned ? std::min(part.bones->size(), size_t(SkinnedMeshRenderer::kMaxBones)) : 0;
    // One placement per bone, and past them the matrix alone: as the vertex stage does, a vertex
    // whose bone has no matrix stays where the mesh holds it.
    Placement placements[SkinnedMeshRenderer::kMaxBones + 1];
    for (size_t b = 0; b < boneCount; ++b) {
        const Matrix4x4& bone = (*part.bones)[b];
        // The bone acts before the model matrix. Using its 3x3 part directly for normals relies on
        // bones that only turn and move.
        placements[b] = Place(part.model * bone, normalMatrix * glm::mat3(bone));
    }
    placements[boneCount] = Place(part.model, normalMatrix);
    const Color& c = part.color;
    const Vector4& uvt = part.uvTransform;
    for (size_t i = 0; i < data.vertices.size(); ++i) {
        const Vertex& v = data.vertices[i];
        const Placement& p = placements[skinned && data.bones[i] < boneCount ? data.bones[i] : boneCount];
        const float x = v.position[0], y = v.position[1], z = v.position[2];
        const float nx = v.normal[0], ny = v.normal[1], nz = v.normal[2];
        Vertex& o = out[i];
        o.position[0] = p.m[0] * x + p.m[1] * y + p.m[2] * z + p.m[3];
        o.position[1] = p.m[4] * x + p.m[5] * y + p.m[6] * z + p.m[7];
        o.position[2] = p.m[8] * x + p.m[9] * y + p.m[10] * z + p.m[11];
        o.normal[0] = p.n[0] * nx + p.n[1] * ny + p.n[2] * nz;
        o.normal[1] = p.n[3] * nx + p.n[4] * ny + p.n[5] * nz;
        o.normal[2] = p.n[6] * nx + p.n[7] * ny + p.n[8] * nz;
        o.uv[0] = v.uv[0] * uvt.x + uvt.z;
        o.uv[1] = v.uv[1] * uvt.y + uvt.w;
        o.color[0] = v.color[0] * c.r;
        o.color[1] = v.color[1] * c.g;
        o.color[2] = v.color[2] * c.b;
        o.color[3] = v.color[3] * c.a;
    }
}

void AppendTriangles(const BatchPart& part, uint32_t base, std::vector<uint32_t>& indices) {
    const std::vector<uint32_t>& own = part.data->indices;
    const bool mirrored = Mirrors(part.model);
    const size_t at = indices.size();
    // Rounds down to whole triangles: 8 indices make room for 6, exactly what the loop writes.
    indices.resize(at + own.size() / 3 * 3);
    uint32_t* out = indices.data() + at;
    for (size_t t = 0; t + 2 < own.size(); t += 3, out += 3) {
        out[0] = base + own[t];
        // Swapping the last two corners reverses the winding: with base 10, mirrored 0,1,2 becomes
        // 10,12,11.
        out[1] = base + own[mirrored ? t + 2 : t + 1];
        out[2] = base + own[mirrored ? t + 1 : t + 2];
    }
}

void AppendPart(const BatchPart& part, std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    // Taken before the resize, so it marks where this part's vertices start and what its indices
    // are shifted by.
    const size_t base = vertices.size();
    vertices.resize(base + part.data->vertices.size());
    TransformPart(part, vertices.data() + base);
    AppendTriangles(part, uint32_t(base), indices);
}

}  // namespace engine::gl
