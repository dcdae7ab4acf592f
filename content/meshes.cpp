/*
 * Builds boxes, cylinders, spheres, capsules, planes and tori as vertex and triangle lists, merges
 * them into assemblies, and puts them on game objects. Each mesh goes through Cached, which looks
 * up a text key and runs the build function only on a miss; materials are shared by name in the
 * same cache. Curved surfaces are sampled by AddGrid and flat ones made by AddQuad, and both
 * append to the mesh, so one solid can combine several calls before SetTriangles receives the
 * whole list. Callers share the returned objects, so changing one changes it wherever it is used.
 */
#include "content/meshes.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <numbers>
#include <tuple>

#include "engine/render/renderer.h"

namespace content {
namespace {

using engine::Vector2;
using engine::Vector3;

constexpr float kPi = std::numbers::pi_v<float>;

struct MeshCache {
    std::map<std::string, engine::MeshPtr> meshes;
    std::map<std::string, engine::MaterialPtr> materials;
};

MeshCache& Cache() {
    static MeshCache cache;
    return cache;
}

// to_string writes six decimals, so a box of 1 × 2 × 0.5 becomes "box:1.000000:2.000000:0.500000",
// and sizes that differ only beyond the sixth decimal share a mesh.
std::string Key(const char* shape, std::initializer_list<float> values) {
    std::string key = shape;
    for (float v : values) key += ":" + std::to_string(v);
    return key;
}

// The key must carry everything that shapes the mesh, since on a hit `build` is not run and its
// captured values are ignored. The mesh is stored only after `build` returns, so a build that
// throws leaves no half-made entry.
template <class Build>
engine::MeshPtr Cached(const std::string& key, Build build) {
    auto& meshes = Cache().meshes;
    if (auto it = meshes.find(key); it != meshes.end()) return it->second;
    auto mesh = std::make_shared<engine::Mesh>(key);
    build(*mesh);
    meshes.emplace(key, mesh);
    return mesh;
}

// A grid of (columns + 1) × (rows + 1) vertices from a parametric surface, with its triangles.
template <class Surface>
void AddGrid(engine::Mesh& mesh, std::vector<uint32_t>& triangles, int columns, int rows, Surface surface) {
    // Indices count from here, so a grid can be added to a mesh that already has vertices.
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const float u = float(c) / float(columns);
            const float v = float(r) / float(rows);
            const auto [position, normal] = surface(u, v);
            mesh.vertices.push_back(position);
            mesh.normals.push_back(normal);
            mesh.uv.push_back({u, v});
        }
    }
    const auto stride = static_cast<uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // With two columns the stride is 3, so the first cell of the second row has a = 3, b =
            // 4, d = 6, e = 7.
            const uint32_t a = first + uint32_t(r) * stride + uint32_t(c);
            const uint32_t b = a + 1, d = a + stride, e = d + 1;
            // Clockwise seen from outside in a left-handed frame.
            triangles.insert(triangles.end(), {a, b, d, b, e, d});
        }
    }
}

// The normal is taken as given, not derived: it must point along up × right, or the lighting and
// the winding of the triangles disagree. For the front of a box, y × x gives -z.
void AddQuad(engine::Mesh& mesh, std::vector<uint32_t>& triangles, const Vector3& origin, const Vector3& right,
             const Vector3& up, const Vector3& normal, Vector2 uvScale = {1, 1}) {
    const auto first = static_cast<uint32_t>(mesh.vertices.size());
    const Vector3 corners[4] = {origin, origin + right, origin + up, origin + right + up};
    const Vector2 uvs[4] = {{0, 0}, {uvScale.x, 0}, {0, uvScale.y}, {uvScale.x, uvScale.y}};
    for (int i = 0; i < 4; ++i) {
        mesh.vertices.push_back(corners[i]);
        mesh.normals.push_back(normal);
        mesh.uv.push_back(uvs[i]);
    }
    triangles.insert(triangles.end(), {first, first + 2, first + 1, first + 1, first + 2, first + 3});
}

}  // namespace

engine::MeshPtr BoxMesh(const Vector3& size) {
    return Cached(Key("box", {size.x, size.y, size.z}), [&](engine::Mesh& mesh) {
        std::vector<uint32_t> triangles;
        // Faces do not share vertices: each of the six has its own four, 24 in all, so that
        // normals stay flat and every face has its full uv range.
        const Vector3 h = size * 0.5f;
        const Vector3 x{size.x, 0, 0}, y{0, size.y, 0}, z{0, 0, size.z};
        AddQuad(mesh, triangles, {-h.x, -h.y, -h.z}, x, y, {0, 0, -1});  // front (-z)
        AddQuad(mesh, triangles, {h.x, -h.y, h.z}, -x, y, {0, 0, 1});    // back (+z)
        AddQuad(mesh, triangles, {-h.x, -h.y, h.z}, -z, y, {-1, 0, 0});  // left
        AddQuad(mesh, triangles, {h.x, -h.y, -h.z}, z, y, {1, 0, 0});    // right
        AddQuad(mesh, triangles, {-h.x, h.y, -h.z}, x, z, {0, 1, 0});    // top
        AddQuad(mesh, triangles, {-h.x, -h.y, h.z}, x, -z, {0, -1, 0});  // bottom
        mesh.SetTriangles(std::move(triangles));
    });
}

engine::MeshPtr CylinderMesh(float radius, float height, int sides) {
    return Cached(Key("cylinder", {radius, height, float(sides)}), [&](engine::Mesh& mesh) {
        std::vector<uint32_t> triangles;
        const float half = height * 0.5f;
        AddGrid(mesh, triangles, sides, 1, [&](float u, float v) {
            // u = 0 and u = 1 give the same place but separate vertices, so the texture can end at
            // 1 and start again at 0 along the seam.
            const float a = u * 2 * kPi;
            const Vector3 n{std::sin(a), 0, std::cos(a)};
            return std::pair{Vector3{n.x * radius, -half + v * height, n.z * radius}, n};
        });
        for (const float side : {-1.0f, 1.0f}) {
            // The caps need their own rim vertices, because their normals point along y while
            // those of the side point outwards.
            const auto centre = static_cast<uint32_t>(mesh.vertices.size());
            mesh.vertices.push_back({0, side * half, 0});
            mesh.normals.push_back({0, side, 0});
            mesh.uv.push_back({0.5f, 0.5f});
            for (int i = 0; i <= sides; ++i) {
                const float a = float(i) / float(sides) * 2 * kPi;
                mesh.vertices.push_back({std::sin(a) * radius, side * half, std::cos(a) * radius});
                mesh.normals.push_back({0, side, 0});
                mesh.uv.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
            }
            // The rim has sides + 1 vertices, the last on top of the first, so a + 1 needs no
            // wrap-around.
            for (int i = 0; i < sides; ++i) {
                const uint32_t a = centre + 1 + uint32_t(i), b = a + 1;
                // The bottom is seen from below, where the same rim order runs the other way, so
                // two indices swap.
                if (side > 0) {
                    triangles.insert(triangles.end(), {centre, a, b});
                } else {
                    triangles.insert(triangles.end(), {centre, b, a});
                }
            }
        }
        mesh.SetTriangles(std::move(triangles));
    });
}

engine::MeshPtr SphereMesh(float radius, int rings, int segments) {
    return Cached(Key("sphere", {radius, float(rings), float(segments)}), [&](engine::Mesh& mesh) {
        std::vector<uint32_t> triangles;
        // Segments are the grid's columns and rings its rows, the reverse of this function's
        // parameter order. Rows run from the bottom pole to the top; at a pole the whole row falls
        // on one point, so half the triangles there have no area.
        AddGrid(mesh, triangles, segments, rings, [&](float u, float v) {
            const float a = u * 2 * kPi, b = (v - 0.5f) * kPi;
            const Vector3 n{std::cos(b) * std::sin(a), std::sin(b), std::cos(b) * std::cos(a)};
            return std::pair{n * radius, n};
        });
        mesh.SetTriangles(std::move(triangles));
    });
}

engine::MeshPtr CapsuleMesh(float radius, float height, int segments, int rings) {
    // The length between the two half spheres. A height below twice the radius gives 0, and the
    // result is a full sphere of that radius, taller than asked.
    const float straight = std::max(0.0f, height - 2 * radius);
    // An odd count would put no ring where the straight part begins.
    rings = std::max(2, rings + rings % 2);
    // The key uses the adjusted count, so asking for 5 or 6 rings gives the same mesh.
    return Cached(Key("capsule", {radius, height, float(segments), float(rings)}), [&](engine::Mesh& mesh) {
        std::vector<uint32_t> triangles;
        AddGrid(mesh, triangles, segments, rings, [&](float u, float v) {
            const float a = u * 2 * kPi, b = (v - 0.5f) * kPi;
            const Vector3 n{std::cos(b) * std::sin(a), std::sin(b), std::cos(b) * std::cos(a)};
            // Halves of a sphere are pushed apart: with radius 0.5 and height 2 the straight part
            // is 1, so the poles move from ±0.5 to ±1. The middle row, v = 0.5, goes with the
            // upper half, and the cells below it stretch to form the wall.
            const float offset = (v < 0.5f ? -0.5f : 0.5f) * straight;
            return std::pair{n * radius + Vector3{0, offset, 0}, n};
        });
        mesh.SetTriangles(std::move(triangles));
    });
}

engine::MeshPtr PlaneMesh(float width, float length, Vector2 uvRepeat) {
    // The repeat is part of the key because it is written into the uvs, not set on a material.
    return Cached(Key("plane", {width, length, uvRepeat.x, uvRepeat.y}), [&](engine::Mesh& mesh) {
        std::vector<uint32_t> triangles;
        AddQuad(mesh, triangles, {-width / 2, 0, -length / 2}, {width, 0, 0}, {0, 0, length}, {0, 1, 0}, uvRepeat);
        mesh.SetTriangles(std::move(triangles));
    });
}

engine::MeshPtr TorusMesh(float radius, float tube, int segments, int sides) {
    return Cached(Key("torus", {radius, tube, float(segments), float(sides)}), [&](engine::Mesh& mesh) {
        std::vector<uint32_t> triangles;
        AddGrid(mesh, triangles, segments, sides, [&](float u, float v) {
            // `a` goes round the ring and `b` round the tube. The radius is measured to the tube's
            // centre, so 0.5 with a tube of 0.1 spans 0.4 to 0.6.
            const float a = u * 2 * kPi, b = v * 2 * kPi;
            const Vector3 ring{std::cos(a), std::sin(a), 0};
            const Vector3 n = ring * std::cos(b) + Vector3{0, 0, std::sin(b)};
            return std::pair{ring * radius + n * tube, n};
        });
        mesh.SetTriangles(std::move(triangles));
    });
}

// The colour counts only when the name is new; a later call with the same name and another colour
// gets the first material unchanged.
engine::MaterialPtr SolidMaterial(const std::string& name, const engine::Color& color) {
    auto& materials = Cache().materials;
    if (auto it = materials.find(name); it != materials.end()) return it->second;
    auto material = std::make_shared<engine::Material>(name);
    material->SetColor(color);
    materials.emplace(name, material);
    return material;
}

engine::GameObject& AddMeshPart(engine::Transform* parent, const std::string& name, engine::MeshPtr mesh,
                                engine::MaterialPtr material, const PartPose& pose) {
    return AddAssembly(parent, name, std::move(mesh), {std::move(material)}, pose);
}

// Merges in two passes: first the pieces of each slot into one sub-mesh, then the slots side by
// side without merging, so that sub-mesh n is drawn with material n. A piece whose slot is outside
// 0 to slots − 1 is left out. The key alone identifies the result, so different pieces need a
// different key.
engine::MeshPtr AssembleMesh(const std::string& key, const std::vector<MeshPiece>& pieces, int slots) {
    return Cached("assembly:" + key, [&](engine::Mesh& mesh) {
        std::vector<engine::CombineInstance> perSlot;
        for (int slot = 0; slot < slots; ++slot) {
            std::vector<engine::CombineInstance> parts;
            for (const MeshPiece& piece : pieces) {
                if (piece.slot != slot) continue;
                // Read right to left: scale, then rotate, then move, so a piece's position is not
                // affected by its own scale or turn.
                const engine::Matrix4x4 matrix = glm::translate(engine::Matrix4x4{1.0f}, piece.pose.position) *
                                                 glm::mat4_cast(engine::math::Euler(piece.pose.euler)) *
                                                 glm::scale(engine::Matrix4x4{1.0f}, piece.pose.scale);
                parts.push_back({piece.mesh, 0, matrix});
            }
            // A slot without pieces still adds its empty mesh; skipping it would shift later slots
            // onto the wrong material.
            auto merged = std::make_shared<engine::Mesh>(key + " slot " + std::to_string(slot));
            merged->CombineMeshes(parts, true, true);
            perSlot.push_back({merged, 0, engine::Matrix4x4{1.0f}});
        }
        mesh.CombineMeshes(perSlot, false, false);
    });
}

// The pose is relative to `parent`. Materials are matched to sub-meshes by position and set as
// shared ones, not copies.
engine::GameObject& AddAssembly(engine::Transform* parent, const std::string& name, engine::MeshPtr mesh,
                                std::vector<engine::MaterialPtr> materials, const PartPose& pose) {
    engine::GameObject& part = *engine::GameObject::Create(name, parent);
    part.transform().SetLocalPosition(pose.position);
    part.transform().SetLocalRotation(engine::math::Euler(pose.euler));
    part.transform().SetLocalScale(pose.scale);
    part.AddComponent<engine::MeshFilter>().sharedMesh = std::move(mesh);
    part.AddComponent<engine::MeshRenderer>().SetSharedMaterials(std::move(materials));
    return part;
}

// The prefix keeps these keys from meeting those of assemblies or basic shapes.
engine::MeshPtr SharedMesh(const std::string& key, const std::function<void(engine::Mesh&)>& build) {
    return Cached("shared:" + key, build);
}

// Only the cache lets go: objects still holding a mesh or material keep it, while the next request
// builds a new one.
void ClearMeshCache() { Cache() = {}; }

}  // namespace content
