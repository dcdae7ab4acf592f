/*
 * Poses a mesh on the CPU by moving each vertex with its one bone's matrix.
 */
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

std::vector<Vector3> SkinnedMeshRenderer::PosedVertices(int subMesh) const {
    std::vector<Vector3> posed;
    if (!sharedMesh) return posed;
    const Mesh& mesh = *sharedMesh;
    const bool skinned = mesh.boneIndices.size() == mesh.vertices.size();
    auto place = [&](uint32_t i) {
        const int bone = skinned ? int(mesh.boneIndices[i]) : -1;
        if (bone < 0 || bone >= int(bones.size()) || bone >= kMaxBones) return mesh.vertices[i];
        return Vector3(bones[size_t(bone)] * Vector4(mesh.vertices[i], 1));
    };
    if (subMesh < 0) {
        for (uint32_t i = 0; i < mesh.vertices.size(); ++i) posed.push_back(place(i));
        return posed;
    }
    // One entry per index rather than per vertex, so a shared vertex repeats: indices 0, 1, 2, 2,
    // 1, 3 give six positions, while a negative `subMesh` gives each vertex once.
    for (const uint32_t i : mesh.GetTriangles(subMesh))
        if (i < mesh.vertices.size()) posed.push_back(place(i));
    return posed;
}

}  // namespace engine
