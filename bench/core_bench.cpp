// Frame cost of the engine core: a frame of 10,000 objects each with one updating component, and a
// frame of 10,000 routines each resumed every frame, reported per component and per routine; and
// the cost of starting many routines and of tearing them down with their objects, which must grow
// in step with their number.
#include <benchmark/benchmark.h>

#include <vector>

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

class Waiter : public engine::Component {
public:
    engine::Routine Wait() { co_await engine::WaitForSeconds{1000.0f}; }
};

constexpr int kRoutinesPerObject = 16;

// An engine with `routines` objects' worth of waiters, none of them started yet.
std::vector<Waiter*> MakeWaiters(int routines) {
    std::vector<Waiter*> waiters;
    for (int i = 0; i < routines / kRoutinesPerObject; ++i) {
        waiters.push_back(&engine::GameObject::Create("o")->AddComponent<Waiter>());
    }
    return waiters;
}

void StartAll(const std::vector<Waiter*>& waiters) {
    for (Waiter* w : waiters) {
        for (int r = 0; r < kRoutinesPerObject; ++r) w->StartRoutine(w->Wait());
    }
}

void DestroyAll(engine::Engine& engine, const std::vector<Waiter*>& waiters) {
    for (Waiter* w : waiters) engine::Destroy(&w->gameObject());
    engine.Step();  // destruction and the freeing of the routines happen at the end of the frame
}

void BM_RoutineStart(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::Engine engine;
            const std::vector<Waiter*> waiters = MakeWaiters(routines);
            state.ResumeTiming();
            StartAll(waiters);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * routines);
}
BENCHMARK(BM_RoutineStart)->Arg(16384)->Arg(32768)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_RoutineTeardown(benchmark::State& state) {
    const int routines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::Engine engine;
            const std::vector<Waiter*> waiters = MakeWaiters(routines);
            StartAll(waiters);
            state.ResumeTiming();
            DestroyAll(engine, waiters);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * routines);
}
BENCHMARK(BM_RoutineTeardown)->Arg(16384)->Arg(32768)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
