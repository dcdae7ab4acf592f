// What a frame's figures cost where something draws them: every player's pose worked out from his
// state (the pose table, the blend from the last pose, the eleven bone matrices with the feet set
// on the turf), for the 40 figures of a field. Headless none of this runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/figure.h"
#include "content/player_model.h"

namespace {

void BM_FigurePoseAFieldsFigures(benchmark::State& state) {
    constexpr int kFigures = 40;
    const char* states[] = {"Idle", "Run", "Backpedal", "Stance", "Push", "Carry", "Tackling", "Celebrate"};
    const content::Skeleton skeleton = content::PersonSkeleton(2.0f, 1.1f);
    std::vector<content::Joints> shown(kFigures);
    std::vector<std::vector<engine::Matrix4x4>> bones(kFigures);
    float time = 0;
    for (auto _ : state) {
        time += 1.0f / 72;
        for (int i = 0; i < kFigures; ++i) {
            const std::string name = states[i % 8];
            const content::Joints target = content::PlayerPose::For(name, time + 0.1f * float(i), 0.5f);
            shown[size_t(i)] = content::Blend(shown[size_t(i)], target, 0.3f);
            content::PoseBones(skeleton, shown[size_t(i)], true, bones[size_t(i)]);
        }
        benchmark::DoNotOptimize(bones.data());
    }
    state.SetItemsProcessed(state.iterations() * kFigures);
}
BENCHMARK(BM_FigurePoseAFieldsFigures);

}  // namespace
