// What merging a field's moving figures into shared draws costs the game's thread each frame: every
// figure moved, so each one's vertices are placed again by its bones and matrix (the batch rewrites
// only parts that moved; this is the worst case, all 40 of them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/render/gl/mesh_batch.h"

namespace {

using engine::Matrix4x4;
using engine::Vector3;

// A body of `bones` parts, each a ring-sided tube of 128 triangles, every vertex following its part.
engine::gl::SubMeshData Figure(int bones) {
    engine::gl::SubMeshData data;
    constexpr int kSides = 16;
    for (int b = 0; b < bones; ++b) {
        const uint32_t base = uint32_t(data.vertices.size());
        for (int ring = 0; ring < 5; ++ring) {
            for (int s = 0; s < kSides; ++s) {
                const float a = float(s) * 6.2831853f / kSides;
                data.vertices.push_back({{0.1f * std::cos(a), 0.1f * float(ring), 0.1f * std::sin(a)},
                                         {std::cos(a), 0, std::sin(a)},
                                         {float(s) / kSides, float(ring) / 4},
                                         {1, 1, 1, 1}});
                data.bones.push_back(uint8_t(b));
            }
        }
        for (int ring = 0; ring < 4; ++ring) {
            for (int s = 0; s < kSides; ++s) {
                const uint32_t i = base + uint32_t(ring * kSides + s), j = base + uint32_t(ring * kSides + (s + 1) % kSides);
                data.indices.insert(data.indices.end(), {i, j, i + kSides, j, j + kSides, i + kSides});
            }
        }
    }
    return data;
}

void BM_MergeMovedFigures(benchmark::State& state) {
    constexpr int kFigures = 40, kBones = 11;
    const engine::gl::SubMeshData figure = Figure(kBones);
    std::vector<std::vector<Matrix4x4>> bones(kFigures, std::vector<Matrix4x4>(kBones));
    std::vector<engine::gl::Vertex> out(figure.vertices.size());
    float time = 0;
    for (auto _ : state) {
        time += 1.0f / 72;
        for (int f = 0; f < kFigures; ++f) {
            for (int b = 0; b < kBones; ++b)
                bones[size_t(f)][size_t(b)] = glm::rotate(Matrix4x4(1.0f), time + 0.1f * float(b), Vector3(1, 0, 0));
            const Matrix4x4 model = glm::translate(Matrix4x4(1.0f), Vector3(float(f), 0, time));
            engine::gl::TransformPart({&figure, model, &bones[size_t(f)], {0.8f, 0.2f, 0.2f, 1}, {1, 1, 0, 0}},
                                      out.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kFigures * int64_t(figure.vertices.size()));
}
BENCHMARK(BM_MergeMovedFigures);

}  // namespace
