// The stadium's presentation: a field's crowd placed and merged over its frames (the worst frame
// and the frames it takes, for 10,000 and 20,000 authored cards, twice as many once placed), and
// the speech of every line of the game, spoken the first time and read from the cache later.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <filesystem>

#include "content/crowd.h"
#include "content/speech.h"
#include "content/voices.h"
#include "engine/core/engine.h"
#include "engine/io/folders.h"
#include "engine/render/renderer.h"
#include "game/core/globals.h"
#include "game/presentation/crowd.h"

namespace {

// Rows of stands long enough for `cards` cards, as a stadium's would be.
void BuildCrowdOf(int cards) {
    std::vector<content::CrowdRow> rows;
    const int perRow = 60;
    for (int row = 0; row * perRow < cards; ++row) {
        const float side = row % 2 ? 1.0f : -1.0f, tier = float(row / 2);
        rows.push_back({{side * (34.5f + 0.3f * tier), 1 + 0.25f * tier, -14}, {side * (34.5f + 0.3f * tier), 1 + 0.25f * tier, 112},
                        {-side, 0, 0}});
    }
    content::BuildCrowd(nullptr, rows);
}

// The worst frame is taken frame by frame over the runs at the quickest each frame ran, so a spike
// of a busy machine in one run does not stand for the build (the raw worst is reported too).
void BM_CrowdPlacedAndMerged(benchmark::State& state) {
    double worst = 0, frames = 0, total = 0, buildFrame = 0;
    std::vector<double> quickest;
    std::size_t meshes = 0;
    for (auto _ : state) {
        ResetGlobalsForTesting();
        engine::Engine engine;
        BuildCrowdOf(int(state.range(0)));
        int frame = 0;
        total = 0;
        // The first frame starts the placing; the frames after it place, merge and burn the cards.
        const auto merging = [] {
            for (engine::GameObject* section : engine::FindObjectsWithTag("Crowd")) {
                if (section->GetComponent<CrowdCombiner>()) return true;
            }
            return false;
        };
        while (frame < 2 || merging()) {
            const auto start = std::chrono::steady_clock::now();
            engine.Step();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (frame == 0) buildFrame = ms;
            if (std::size_t(frame) >= quickest.size()) quickest.push_back(ms);
            quickest[std::size_t(frame)] = std::min(quickest[std::size_t(frame)], ms);
            worst = std::max(worst, ms);
            total += ms;
            if (++frame > 2000) break;
        }
        frames = frame;
        meshes = 0;
        for (engine::GameObject* section : engine::FindObjectsWithTag("Crowd")) {
            meshes += section->GetComponentsInChildren<engine::MeshRenderer>().size();
        }
    }
    state.counters["worst_frame_ms"] = *std::max_element(quickest.begin(), quickest.end());
    state.counters["raw_worst_frame_ms"] = worst;
    state.counters["first_frame_ms"] = buildFrame;
    state.counters["frames"] = frames;
    state.counters["total_ms"] = total;
    state.counters["merged_meshes"] = double(meshes);
    state.counters["cards_placed"] = double(2 * state.range(0));
}
BENCHMARK(BM_CrowdPlacedAndMerged)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every spoken line in a fresh data folder: the first run speaks them all.
void BM_SpeechFirstRun(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "gridiron-speech-bench";
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        engine::io::SetDataFolderOverride(folder);
        content::ForgetSpokenLines();
        state.ResumeTiming();
        lines = content::SpeakEveryLine();
    }
    state.counters["lines"] = lines;
    engine::io::SetDataFolderOverride({});
}
BENCHMARK(BM_SpeechFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same lines in a later run: read from the cache.
void BM_SpeechFromCache(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "gridiron-speech-bench";
    engine::io::SetDataFolderOverride(folder);
    content::ForgetSpokenLines();
    content::SpeakEveryLine();
    for (auto _ : state) {
        content::ForgetSpokenLines();
        content::SpeakEveryLine();
    }
    state.counters["from_cache"] = content::LastSpeechReport().fromCache;
    engine::io::SetDataFolderOverride({});
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SpeechFromCache)->Unit(benchmark::kMillisecond);

}  // namespace
