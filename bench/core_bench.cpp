// Frame cost of the engine core: a frame of 10,000 objects each with one updating component, and a
// frame of 10,000 routines each resumed every frame. Reported per component and per routine.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"

namespace {

class Spinner : public engine::Component {
public:
    float angle = 0.0f;
    void Update() override { angle += engine::Time::deltaTime * 90.0f; }
};

class Ticker : public engine::Component {
public:
    int ticks = 0;
    engine::Routine Tick() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    }
};

constexpr int kObjects = 10000;

// Seconds per item of a frame, shown next to the frame time (for example "13.5ns").
void ReportPerItem(benchmark::State& state, const char* name) {
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters[name] =
        benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameUpdatePerComponent(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < kObjects; ++i) engine::GameObject::Create("o")->AddComponent<Spinner>();
    engine.Step();
    for (auto _ : state) engine.Step();
    ReportPerItem(state, "per_component");
}
BENCHMARK(BM_FrameUpdatePerComponent)->Unit(benchmark::kMicrosecond);

void BM_FrameResumePerRoutine(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < kObjects; ++i) {
        auto& t = engine::GameObject::Create("o")->AddComponent<Ticker>();
        t.StartRoutine(t.Tick());
    }
    engine.Step();
    for (auto _ : state) engine.Step();
    ReportPerItem(state, "per_routine");
}
BENCHMARK(BM_FrameResumePerRoutine)->Unit(benchmark::kMicrosecond);

}  // namespace
