/*
 * Times two pieces of work on prepared data: merging many small meshes into one, and mixing a
 * number of voices into an audio buffer. Inputs are built once, outside the timed loop, and
 * results go to DoNotOptimize so the compiler cannot drop the work.
 */
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixing.h"
#include "engine/render/mesh.h"

namespace {

// One stand section's worth of spectator cards merged into one mesh.
void BM_CombineCrowdCards(benchmark::State& state) {
    auto card = std::make_shared<engine::Mesh>("Card");
    card->vertices = {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}};
    card->normals.assign(4, engine::Vector3{0, 0, -1});
    card->uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    card->SetTriangles({0, 1, 2, 2, 1, 3});
    std::vector<engine::CombineInstance> parts;
    // Cards are laid out in rows of 50 by integer division: card 123 lands at x 23, y 2.
    for (int i = 0; i < state.range(0); ++i)
        parts.push_back(
            {card, 0, glm::translate(engine::Matrix4x4(1.0f), engine::Vector3(float(i % 50), float(i / 50), 0))});
    for (auto _ : state) {
        // A new mesh each time, so no iteration merges into an earlier result.
        engine::Mesh merged("Crowd");
        merged.CombineMeshes(parts);
        benchmark::DoNotOptimize(merged.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CombineCrowdCards)->Arg(500)->Arg(4000);

// One frame of stereo output at 44.1 kHz with the given number of voices playing.
void BM_MixFrame(benchmark::State& state) {
    const auto clip = std::make_shared<engine::AudioClip>("noise", std::vector<float>(22050, 0.1f), 22050, 1);
    // The voices hold a raw pointer to one shared clip, which must outlive the loop.
    std::vector<engine::MixVoice> voices(size_t(state.range(0)), engine::MixVoice{clip.get(), 0.25, 0.5f, true});
    // 613 samples for each of two channels, about 13.9 ms at 44100 Hz.
    std::vector<float> out(613 * 2);
    for (auto _ : state) {
        engine::MixVoices(voices, out, 2, 44100);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixFrame)->Arg(4)->Arg(32);

}  // namespace
