// The hands' share of a frame while the ball is held (one motion sample and the hold following the
// hand), and the throw's pass over the motion history, after one grab and after many.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/store_catalog.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/headless_runtime.h"
#include "game/core/globals.h"
#include "game/interaction/hand_steamvr.h"
#include "game/interaction/pickupable.h"
#include "tests/support/engine_fixture.h"

namespace {

// A room with a right hand holding a prop that has a hand hold.
class HeldProp {
public:
    explicit HeldProp(int grabs) {
        testing_support::BeginTestSession(dataDir_.path(), log_);
        ResetGlobalsForTesting();
        runtime_ = std::make_unique<engine::HeadlessRuntime>(content::StoreCatalog());
        runtime_->engine().scenes().Register("BenchRoom", [this] {
            auto* handObject = engine::GameObject::Create("RightHand");
            handObject->AddComponent<engine::Rigidbody>().SetIsKinematic(true);
            hand = &handObject->AddComponent<HandSteamVR>(true);
            auto* object = engine::GameObject::Create("Prop");
            object->AddComponent<engine::Rigidbody>().SetUseGravity(false);
            object->AddComponent<engine::BoxCollider>();
            prop = &object->AddComponent<Pickupable>();
            auto* hold = engine::GameObject::Create("Hold", &object->transform());
            prop->rightHandHold = engine::Ref<engine::GameObject>(hold);
        });
        runtime_->engine().scenes().LoadScene("BenchRoom");
        runtime_->engine().RunFrames(2);
        for (int i = 0; i < grabs; ++i) {
            prop->Activate(hand->transform(), true);
            runtime_->engine().RunFrames(8);
        }
    }
    ~HeldProp() {
        runtime_.reset();
        ResetGlobalsForTesting();
        testing_support::EndTestSession();
    }

    HandSteamVR* hand = nullptr;
    Pickupable* prop = nullptr;

private:
    testing_support::TempDir dataDir_;
    std::vector<testing_support::LogLine> log_;
    std::unique_ptr<engine::HeadlessRuntime> runtime_;
};

void BM_HeldPropFrame(benchmark::State& state) {
    HeldProp scene(1);
    for (auto _ : state) scene.prop->LateUpdate();
}
BENCHMARK(BM_HeldPropFrame);

void BM_ThrowRelease(benchmark::State& state) {
    HeldProp scene(static_cast<int>(state.range(0)));
    for (auto _ : state) scene.prop->Release();
    state.counters["samples"] = static_cast<double>(scene.prop->trackInfo.size());
}
BENCHMARK(BM_ThrowRelease)->Arg(1)->Arg(50);

}  // namespace
