/*
 * Keeps a mesh's index lists per sub-mesh and derives new geometry from them: smooth normals, or
 * one mesh built out of many parts. A combine vets each part first, then appends its vertices,
 * attributes and shifted indices to a mesh built aside, which replaces this one at the end. Edits
 * made through these methods raise the revision, by which a user of the mesh can tell that it
 * changed.
 */
#include "engine/render/mesh.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// The parts that can be combined, with the reason the others are left out.
bool Usable(const CombineInstance& part, size_t index) {
    if (!part.mesh) {
        Log::Warning(fmt::format("CombineMeshes: part {} has no mesh; left out", index));
        return false;
    }
    if (part.subMeshIndex < 0 || part.subMeshIndex >= part.mesh->subMeshCount()) {
        Log::Warning(
            fmt::format("CombineMeshes: mesh '{}' has no sub-mesh {}; left out", part.mesh->name, part.subMeshIndex));
        return false;
    }
    // A combined mesh holds the vertices of many parts in one array, so a stray index would
    // silently reach into the next part: index 3 of a 3-vertex mesh becomes the neighbour's first
    // vertex.
    for (uint32_t i : part.mesh->GetTriangles(part.subMeshIndex)) {
        if (i >= part.mesh->vertices.size()) {
            Log::Warning(fmt::format("CombineMeshes: mesh '{}' indexes a vertex it lacks; left out", part.mesh->name));
            return false;
        }
    }
    return true;
}

// The inverse transpose up to a positive factor, written as the cofactor matrix so that a part
// flattened to zero thickness (no inverse) still gets its normals instead of NaN.
glm::mat3 NormalMatrix(const glm::mat3& m) {
    // Flattened by scale (1, 1, 0), only the third column is left, (0, 0, 1), so a normal along z
    // survives. The cofactors carry the determinant's sign, hence the negation for a mirroring
    // matrix.
    glm::mat3 cofactor;
    cofactor[0] = glm::cross(m[1], m[2]);
    cofactor[1] = glm::cross(m[2], m[0]);
    cofactor[2] = glm::cross(m[0], m[1]);
    return glm::determinant(m) < 0.0f ? -cofactor : cofactor;
}

// Keeps an attribute parallel to the vertices: an input of any other length is dropped whole, so 3
// colours on 4 vertices give 4 fills.
template <class T>
void AppendAttribute(std::vector<T>& out, const std::vector<T>& in, size_t vertexCount, size_t firstVertex,
                     const T& fill) {
    out.resize(firstVertex, fill);
    if (in.size() == vertexCount)
        out.insert(out.end(), in.begin(), in.end());
    else
        out.resize(firstVertex + vertexCount, fill);
}

}  // namespace

Mesh::Mesh(std::string name_) : name(std::move(name_)) {}

void Mesh::SetSubMeshCount(int count) {
    subMeshes_.resize(size_t(std::max(count, 0)));
    ++revision_;
}

void Mesh::SetTriangles(std::vector<uint32_t> triangles, int subMesh) {
    if (subMesh < 0) return;
    if (subMesh >= subMeshCount()) subMeshes_.resize(size_t(subMesh) + 1);
    subMeshes_[size_t(subMesh)] = std::move(triangles);
    ++revision_;
}

const std::vector<uint32_t>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<uint32_t> kNone;
    return subMesh >= 0 && subMesh < subMeshCount() ? subMeshes_[size_t(subMesh)] : kNone;
}

std::vector<uint32_t> Mesh::triangles() const {
    std::vector<uint32_t> all;
    for (const auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    boneIndices.clear();
    subMeshes_.clear();
    ++revision_;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3{0, 0, 0});
    for (const auto& tris : subMeshes_) {
        // A trailing partial triple is ignored: 7 indices make two triangles. Adding 2 to `t`,
        // rather than taking it from the unsigned size, keeps an empty list from wrapping round.
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Left-handed, clockwise front faces: (b - a) × (c - a) points out.
            const Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            // Left unnormalised, the cross product is twice the triangle's area long, which does
            // the weighting.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (Vector3& n : normals) n = math::Normalized(n);
    ++revision_;
}

void Mesh::CombineMeshes(std::span<const CombineInstance> parts, bool mergeSubMeshes, bool useMatrices) {
    bool anyNormals = false, anyUv = false, anyColors = false;
    for (const CombineInstance& p : parts) {
        if (!p.mesh) continue;
        anyNormals |= !p.mesh->normals.empty();
        anyUv |= !p.mesh->uv.empty();
        anyColors |= !p.mesh->colors.empty();
    }

    // Built aside, since a part may be this very mesh.
    Mesh out(name);
    if (mergeSubMeshes) out.subMeshes_.emplace_back();
    for (size_t index = 0; index < parts.size(); ++index) {
        const CombineInstance& part = parts[index];
        if (!Usable(part, index)) continue;
        const Mesh& in = *part.mesh;
        const size_t first = out.vertices.size();
        const Matrix4x4 m = useMatrices ? part.transform : Matrix4x4{1.0f};
        const glm::mat3 normalMatrix = NormalMatrix(glm::mat3(m));
        for (const Vector3& v : in.vertices) out.vertices.push_back(Vector3(m * Vector4(v, 1.0f)));
        if (anyNormals) {
            AppendAttribute(out.normals, in.normals, in.vertices.size(), first, Vector3{0, 0, 0});
            for (size_t i = first; i < out.normals.size(); ++i)
                out.normals[i] = math::Normalized(normalMatrix * out.normals[i]);
        }
        if (anyUv) AppendAttribute(out.uv, in.uv, in.vertices.size(), first, Vector2{0, 0});
        if (anyColors) AppendAttribute(out.colors, in.colors, in.vertices.size(), first, Color{1, 1, 1, 1});

        // Reached by usable parts alone, so a part left out shifts the later ones down a sub-mesh.
        if (!mergeSubMeshes) out.subMeshes_.emplace_back();
        std::vector<uint32_t>& tris = out.subMeshes_.back();
        const std::vector<uint32_t>& source = in.GetTriangles(part.subMeshIndex);
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
        for (size_t t = 0; t + 2 < source.size(); t += 3) {
            const uint32_t base = uint32_t(first);
            // With `first` 4, source triangle 0, 1, 2 becomes 4, 5, 6, or 4, 6, 5 when mirrored.
            tris.push_back(base + source[t]);
            tris.push_back(base + source[mirrored ? t + 2 : t + 1]);
            tris.push_back(base + source[mirrored ? t + 1 : t + 2]);
        }
    }
    // Read before the move, which would bring in the new mesh's own count and let the revision run
    // backwards.
    const uint32_t revision = revision_ + 1;
    *this = std::move(out);
    revision_ = revision;
}

}  // namespace engine
