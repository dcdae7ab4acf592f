/*
 * Merges copies of one small quad through Mesh::CombineMeshes and compares the vertices, indices
 * and normals with values worked out by hand. Each mesh case builds CombineInstance parts from a
 * mesh, a sub-mesh index and a matrix, combines them into a fresh Mesh and reads the result at
 * offsets of four vertices and six indices per part. The last test turns to Material: it reads the
 * defaults, then changes an instance and looks for leaks back into the material it came from. The
 * tests share no state apart from the log capture, which its user sets and clears again.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {
namespace {

// A unit card in the xy plane facing -z, vertices top-left, top-right, bottom-left, bottom-right.
std::shared_ptr<Mesh> Quad() {
    auto quad = std::make_shared<Mesh>("Quad");
    quad->vertices = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};
    quad->normals.assign(4, Vector3{0, 0, -1});
    quad->uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    // Both triangles wind so that the cross product of their edges points to -z: for 0, 1, 2 that
    // is (1,0,0) x (0,-1,0) = (0,0,-1). The stored normals must match this, since later tests
    // compare them with recalculated ones.
    quad->SetTriangles({0, 1, 2, 2, 1, 3});
    return quad;
}

Matrix4x4 Translation(const Vector3& t) { return glm::translate(Matrix4x4(1.0f), t); }

TEST(MeshCombine, FourQuadsBecomeOneWorldSpaceMesh) {
    const auto quad = Quad();
    const Vector3 offsets[] = {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {-3, 2, 7}};
    std::vector<CombineInstance> parts;
    for (const Vector3& o : offsets) parts.push_back({quad, 0, Translation(o)});

    Mesh combined("Crowd");
    combined.CombineMeshes(parts);

    ASSERT_EQ(combined.vertices.size(), 16u);
    EXPECT_EQ(combined.subMeshCount(), 1);
    EXPECT_EQ(combined.name, "Crowd");
    for (size_t p = 0; p < 4; ++p) {
        for (size_t v = 0; v < 4; ++v) {
            const Vector3 expected = quad->vertices[v] + offsets[p];
            const Vector3 got = combined.vertices[p * 4 + v];
            EXPECT_NEAR(glm::distance(got, expected), 0.0f, 1e-5f) << "part " << p << " vertex " << v;
        }
    }
    const std::vector<uint32_t>& tris = combined.GetTriangles(0);
    ASSERT_EQ(tris.size(), 24u);
    // Three parts of six indices come before the last one, hence 18. Its vertices start at 3 * 4 =
    // 12, which is added to each of the quad's indices 0, 1, 2, 2, 1, 3.
    EXPECT_EQ(std::vector<uint32_t>(tris.begin() + 18, tris.end()), (std::vector<uint32_t>{12, 13, 14, 14, 13, 15}));
    EXPECT_EQ(combined.uv.size(), 16u);
    EXPECT_EQ(combined.normals.size(), 16u);
    // The source is untouched.
    EXPECT_EQ(quad->vertices.size(), 4u);
}

TEST(MeshCombine, UnmergedPartsKeepOneSubMeshEach) {
    const auto quad = Quad();
    const CombineInstance parts[] = {{quad, 0, Translation({1, 0, 0})}, {quad, 0, Translation({2, 0, 0})}};
    Mesh combined;
    combined.CombineMeshes(parts, /*mergeSubMeshes=*/false);
    ASSERT_EQ(combined.subMeshCount(), 2);
    // Separate sub-meshes still share one vertex array, so the second part's indices start at 4,
    // not at 0.
    EXPECT_EQ(combined.GetTriangles(1), (std::vector<uint32_t>{4, 5, 6, 6, 5, 7}));

    Mesh local;
    local.CombineMeshes(parts, true, /*useMatrices=*/false);
    // Vertex 4 is the second part's first. With matrices off it equals the source exactly, without
    // the shift of 2 along x.
    EXPECT_EQ(local.vertices[4], quad->vertices[0]);
}

TEST(MeshCombine, NormalsFollowTheMatrixAndMirroringKeepsFacesOutward) {
    const auto quad = Quad();
    const Matrix4x4 turn = glm::rotate(Matrix4x4(1.0f), glm::radians(90.0f), Vector3{0, 1, 0});
    const Matrix4x4 mirror = glm::scale(Matrix4x4(1.0f), Vector3{-1, 1, 1});
    const Matrix4x4 squash = glm::scale(Matrix4x4(1.0f), Vector3{1, 1, 4});
    const CombineInstance parts[] = {{quad, 0, turn}, {quad, 0, mirror}, {quad, 0, squash}};
    Mesh combined;
    combined.CombineMeshes(parts);
    // The w of 0 makes the matrix act on a direction; the quarter turn takes (0, 0, -1) to (-1, 0,
    // 0).
    EXPECT_NEAR(glm::distance(combined.normals[0], Vector3(turn * Vector4(0, 0, -1, 0))), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(combined.normals[8]), 1.0f, 1e-5f);  // renormalised after scaling
    // The mirrored copy's first triangle is wound the other way round.
    const std::vector<uint32_t>& tris = combined.GetTriangles(0);
    // The mirror has a negative determinant, which would turn the faces inside out. Swapping two
    // corners undoes that: 0, 1, 2 plus the base of 4 gives 4, 5, 6, stored as 4, 6, 5.
    EXPECT_EQ(std::vector<uint32_t>(tris.begin() + 6, tris.begin() + 9), (std::vector<uint32_t>{4, 6, 5}));
    // Recalculated normals of the combined mesh agree with the transformed ones.
    Mesh recalculated = combined;
    recalculated.RecalculateNormals();
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR(glm::distance(recalculated.normals[i], combined.normals[i]), 0.0f, 1e-4f) << i;
}

TEST(MeshCombine, APartFlattenedToNoThicknessKeepsItsNormals) {
    const auto quad = Quad();
    // A zero scale makes the determinant 0, so the matrix has no inverse to derive normals from,
    // and its sign tells nothing about mirroring.
    const Matrix4x4 flat = glm::scale(Matrix4x4(1.0f), Vector3{2, 1, 0});
    const Matrix4x4 flatMirrored = glm::scale(Matrix4x4(1.0f), Vector3{-2, 1, 0});
    const CombineInstance parts[] = {{quad, 0, flat}, {quad, 0, flatMirrored}};
    Mesh combined;
    combined.CombineMeshes(parts);
    // No thickness left to tell a mirror by: the normals just agree with the faces' winding.
    Mesh fromFaces = combined;
    fromFaces.RecalculateNormals();
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(glm::distance(combined.normals[i], fromFaces.normals[i]), 0.0f, 1e-6f) << i;
    EXPECT_NEAR(glm::distance(combined.normals[0], Vector3{0, 0, -1}), 0.0f, 1e-6f);
}

TEST(MeshCombine, PartsThatCannotBeCombinedAreLeftOutWithAWarning) {
    auto broken = Quad();
    // Index 9 points past the quad's four vertices. This is set before the log capture starts, so
    // only what is logged from there on is counted.
    broken->SetTriangles({0, 1, 9});
    int warnings = 0;
    Log::SetCapture([&](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    // One part for each reason to be left out: no mesh, a sub-mesh the quad does not have, and an
    // index out of range. The good part comes last, which shows that the earlier ones do not stop
    // the merge.
    const CombineInstance parts[] = {{nullptr}, {Quad(), 3}, {broken, 0}, {Quad(), 0}};
    Mesh combined;
    combined.CombineMeshes(parts);
    // The capture refers to a local variable, so it has to be removed before the test returns.
    Log::SetCapture(nullptr);
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(combined.vertices.size(), 4u);
    EXPECT_EQ(combined.GetTriangles(0).size(), 6u);
}

TEST(MaterialProperties, DefaultsInstancesAndOffsets) {
    Material shared("Jersey");
    EXPECT_EQ(shared.color(), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(shared.HasProperty("_EmissionColor"));
    EXPECT_TRUE(shared.HasProperty("_MainTex"));
    EXPECT_FALSE(shared.HasProperty("_Glossiness"));
    EXPECT_EQ(shared.GetTextureScale("_MainTex"), (Vector2{1, 1}));

    shared.SetColor({1, 0, 0, 1});
    auto tex = std::make_shared<Texture>("Ticker", 4, 4);
    shared.SetMainTexture(tex);
    // The instance is made after the colour and texture are set, so it starts with both. The
    // texture is the same object, not a copy of it.
    const auto copy = shared.Instantiate();
    copy->SetMainTextureOffset({0.25f, 0});
    copy->SetColor("_EmissionColor", {0.6f, 0.6f, 0.6f, 1});
    EXPECT_EQ(copy->name, "Jersey (Instance)");
    EXPECT_EQ(copy->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(copy->mainTexture(), tex);
    // Neither the offset nor the emission colour set on the instance shows up in the shared
    // material.
    EXPECT_EQ(shared.mainTextureOffset(), (Vector2{0, 0}));
    EXPECT_EQ(shared.GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));
    EXPECT_EQ(copy->mainTextureOffset(), (Vector2{0.25f, 0}));
}

}  // namespace
}  // namespace engine
