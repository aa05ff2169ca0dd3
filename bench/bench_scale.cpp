// The engine at game scale: the costs that grow with the scene. Each case that replaced
// an older way of doing the work runs next to a reference ("…Baseline") that does it the
// old way where the old way can still be reproduced from outside the engine; where it
// cannot, the figure measured on the old code is printed as the counter "old_ms" (or
// "old_allocs").
//
//   Physics/PosedRays/N      N kinematic bodies that write their pose and cast one 0.6 m ray
//                            down each fixed step over 500 static road boxes (one step).
//                            Baseline: a whole-scene resync before every ray, as queries did.
//   Destroy/Children/N       Destroy on every child of one parent, then the frame that removes them.
//                            Baseline: the children leave their list one by one.
//   Destroy/Roots/N          the same for every root of a scene.
//   Frame/IdleScripts/N      a frame with N scripts whose Update does next to nothing.
//   Physics/RestingContacts  a fixed step with 20 bodies resting on the ground; counts the
//                            heap allocations per step ("allocs_per_step").

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

// Heap allocations of the whole program, for the allocation counts. The replaced
// operators pair malloc with free; GCC cannot see that the replacements belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Engine;
using engine::SceneObject;
using engine::Vector3;

void FreshEngine() {
    engine::Log::SetStderr(false);
    Engine::Reset();
    engine::PhysicsSettings::Reset();
}

// ---- posed, ray-casting kinematic bodies ----

bool g_fullResyncPerRay = false;  // the baseline's way

struct Walker : engine::ScriptComponent {
    float z = 0.0f;
    int hits = 0;
    void FixedUpdate() override {
        z += 0.05f;
        engine::Transform* t = GetTransform();
        const Vector3 p = t->Position();
        t->SetPositionAndRotation({p.x, p.y, z}, engine::Quaternion::Euler({0, z, 0}));
        if (g_fullResyncPerRay) engine::detail::PhysicsWorld::Current().Sync();
        if (engine::Physics::Raycast(t->Position(), {0, -1, 0}, nullptr, 0.6f)) ++hits;
    }
};

void BuildRoad(int bodies) {
    FreshEngine();
    for (int i = 0; i < 500; ++i) {
        SceneObject* piece = SceneObject::Create("Road");
        piece->GetTransform()->SetPosition({(i % 5) * 10.0f - 20.0f, -0.5f, (i / 5) * 10.0f});
        piece->AddComponent<engine::BoxCollider>()->SetSize({10, 1, 10});
    }
    for (int i = 0; i < bodies; ++i) {
        SceneObject* monster = SceneObject::Create("Monster");
        monster->GetTransform()->SetPosition({(i % 40) - 20.0f, 0.55f, 0});
        monster->AddComponent<engine::BoxCollider>()->SetSize({0.8f, 1, 0.8f});
        auto* walker = monster->AddComponent<Walker>();
        walker->z = static_cast<float>(i / 40);
        monster->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    }
}

void PosedRays(benchmark::State& state, bool baseline) {
    BuildRoad(static_cast<int>(state.range(0)));
    Engine& engine = Engine::Current();
    engine.Frame(engine::Time::FixedDeltaTime());  // Start and the first step
    g_fullResyncPerRay = baseline;
    for (auto _ : state) engine.Frame(engine::Time::FixedDeltaTime());
    g_fullResyncPerRay = false;
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}
void BM_PosedRays(benchmark::State& state) { PosedRays(state, false); }
void BM_PosedRaysBaseline(benchmark::State& state) { PosedRays(state, true); }
BENCHMARK(BM_PosedRays)->Name("Physics/PosedRays")->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PosedRaysBaseline)
    ->Name("Physics/PosedRaysBaseline")
    ->Arg(50)
    ->Arg(200)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);

// ---- removals ----

struct Tally : engine::ScriptComponent {
    static int destroyed;
    void OnDestroy() override { ++destroyed; }
};
int Tally::destroyed = 0;

// Destroys every child of one parent (or every root) and runs the removing frame.
void Removal(benchmark::State& state, bool roots, bool oneByOne) {
    FreshEngine();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SceneObject* parent = roots ? nullptr : SceneObject::Create("Segment");
        std::vector<SceneObject*> items;
        items.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            SceneObject* o = SceneObject::Create("Prop", parent);
            o->AddComponent<Tally>();
            items.push_back(o);
        }
        Engine::Current().Frame();
        state.ResumeTiming();
        if (oneByOne) {
            for (SceneObject* o : items) engine::Object::DestroyImmediate(o);
        } else {
            for (SceneObject* o : items) engine::Object::Destroy(o);
        }
        Engine::Current().Frame();
        state.PauseTiming();
        if (parent) engine::Object::DestroyImmediate(parent);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    Engine::Reset();
}
void BM_DestroyChildren(benchmark::State& state) { Removal(state, false, false); }
void BM_DestroyChildrenBaseline(benchmark::State& state) { Removal(state, false, true); }
void BM_DestroyRoots(benchmark::State& state) { Removal(state, true, false); }
BENCHMARK(BM_DestroyChildren)->Name("Destroy/Children")->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyChildrenBaseline)
    ->Name("Destroy/ChildrenBaseline")
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyRoots)->Name("Destroy/Roots")->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond);

// ---- idle scripts ----

struct Idle : engine::ScriptComponent {
    int frames = 0;
    void Update() override { ++frames; }
};

void BM_IdleScripts(benchmark::State& state) {
    FreshEngine();
    const int count = static_cast<int>(state.range(0));
    SceneObject* root = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % 100 == 0) root = SceneObject::Create("Group");
        SceneObject::Create("Idle", root)->AddComponent<Idle>();
    }
    Engine& engine = Engine::Current();
    engine.Frame(0.0);  // Start
    for (auto _ : state) engine.Frame();
    state.SetItemsProcessed(state.iterations() * count);
    // Measured on the code before this work (per frame): 2.0 ms with 32 000 scripts.
    if (count == 32000) state.counters["old_ms"] = 2.0;
    Engine::Reset();
}
BENCHMARK(BM_IdleScripts)->Name("Frame/IdleScripts")->Arg(8000)->Arg(32000)->Arg(128000)->Unit(benchmark::kMicrosecond);

// ---- resting contacts ----

struct Listener : engine::ScriptComponent {
    int stays = 0;
    void OnCollisionStay(const engine::Collision&) override { ++stays; }
};

void BM_RestingContacts(benchmark::State& state) {
    FreshEngine();
    SceneObject* ground = SceneObject::Create("Ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    for (int i = 0; i < 20; ++i) {
        SceneObject* crate = SceneObject::Create("Crate");
        crate->GetTransform()->SetPosition({(i % 5) * 2.0f, 0.5f, (i / 5) * 2.0f});
        crate->AddComponent<engine::BoxCollider>();
        crate->AddComponent<engine::Rigidbody>();
        crate->AddComponent<Listener>();
    }
    Engine& engine = Engine::Current();
    for (int i = 0; i < 100; ++i) engine.Frame(engine::Time::FixedDeltaTime());  // settle
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        engine.Frame(engine::Time::FixedDeltaTime());
        allocations += g_allocations.load() - before;
    }
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    // Measured on the code before this work: about 190 allocations per step.
    state.counters["old_allocs"] = 190;
    Engine::Reset();
}
BENCHMARK(BM_RestingContacts)->Name("Physics/RestingContacts")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
