#pragma once
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

// Draws a mesh whose vertices each follow one bone (`Mesh::boneIndices`): `bones[i]` takes bone i's
// vertices from where the mesh holds them to where they are drawn in the object's space. A body of
// many moving parts is one mesh, drawn once per material however it bends. A vertex whose bone has
// no matrix, or a mesh without bone indices, is drawn where the mesh holds it.
class SkinnedMeshRenderer : public Renderer {
public:
    // As many as the device's vertex stage holds in one draw.
    static constexpr int kMaxBones = 32;

    MeshPtr sharedMesh;
    std::vector<Matrix4x4> bones;

    // The vertices of sub-mesh `subMesh` where the bones put them, in the object's space.
    std::vector<Vector3> PosedVertices(int subMesh = -1) const;
};

}  // namespace engine
