// Frame cost against the number of objects, script components and routines.

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"

namespace {

using engine::Engine;
using engine::SceneObject;

// Update only advances the angle by 90 per second of frame time; the transform is written once, in
// LateUpdate, so an instance costs two callbacks and one transform write per frame.
struct Spinner : engine::ScriptComponent {
    float angle = 0.0f;
    void Update() override { angle += 90.0f * engine::Time::DeltaTime(); }
    void LateUpdate() override { GetTransform()->SetLocalEulerAngles({0.0f, angle, 0.0f}); }
};

// Overrides no per-frame callback: costs nothing per frame.
struct Passive : engine::ScriptComponent {
    int hits = 0;
    // The increment comes before the comparison, so the first message already returns true.
    bool OnMessage(std::string_view, int) override { return ++hits > 0; }
};

// Never returns on its own. It waits before it counts, so a resumed frame adds exactly one, and it
// keeps the pointer across suspensions, so the counter must outlive the routine.
engine::Routine Ticker(int* ticks) {
    for (;;) {
        co_await engine::NextFrame{};
        ++*ticks;
    }
}

// Roots with four children each, so half the objects sit one level down.
std::vector<SceneObject*> BuildObjects(int count) {
    std::vector<SceneObject*> out;
    out.reserve(count);
    SceneObject* root = nullptr;
    for (int i = 0; i < count; ++i) {
        // An index divisible by 5 starts a new root and the following ones hang under it: with
        // count 7, indices 0 and 5 are roots, 1 to 4 belong to the first and 6 to the second.
        root = (i % 5 == 0) ? SceneObject::Create("Root") : root;
        out.push_back(i % 5 == 0 ? root : SceneObject::Create("Child", root));
    }
    return out;
}

void FreshEngine() {
    engine::Log::SetStderr(false);
    Engine::Reset();
}

void BM_FrameEmptyObjects(benchmark::State& state) {
    FreshEngine();
    BuildObjects(static_cast<int>(state.range(0)));
    for (auto _ : state) Engine::Current().Frame();
    // Counts objects times frames, so the reported rate stays comparable between the three sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}

void BM_FrameUpdatingScripts(benchmark::State& state) {
    FreshEngine();
    for (SceneObject* o : BuildObjects(static_cast<int>(state.range(0)))) o->AddComponent<Spinner>();
    for (auto _ : state) Engine::Current().Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}

void BM_FrameMixedScripts(benchmark::State& state) {
    FreshEngine();
    for (SceneObject* o : BuildObjects(static_cast<int>(state.range(0)))) {
        o->AddComponent<Spinner>();
        // Set against BM_FrameUpdatingScripts, the extra time here is what two components without
        // a per-frame callback add to an object.
        o->AddComponent<Passive>();
        o->AddComponent<Passive>();
    }
    for (auto _ : state) Engine::Current().Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}

void BM_FrameRoutines(benchmark::State& state) {
    FreshEngine();
    // The routines hold the address of this local, so the engine is reset while it is still in
    // scope.
    int ticks = 0;
    for (SceneObject* o : BuildObjects(static_cast<int>(state.range(0)))) {
        o->AddComponent<Passive>()->StartRoutine(Ticker(&ticks));
    }
    for (auto _ : state) Engine::Current().Frame();
    benchmark::DoNotOptimize(ticks);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}

void BM_CreateAndDestroyObjects(benchmark::State& state) {
    FreshEngine();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (SceneObject* o : BuildObjects(count)) {
            o->AddComponent<Spinner>();
            // A root is passed to Destroy before the loop reaches its children, which still get a
            // component afterwards. This depends on the removal waiting for the Frame call below.
            if (!o->Parent()) engine::Object::Destroy(o);
        }
        Engine::Current().Frame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Reset();
}

BENCHMARK(BM_FrameEmptyObjects)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameUpdatingScripts)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameMixedScripts)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_FrameRoutines)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_CreateAndDestroyObjects)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
