// Physics step cost against the number of bodies and colliders per body: dynamic
// crates falling onto and resting on a road, in a grid, with a few static obstacles.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using engine::Engine;
using engine::SceneObject;
using engine::Vector3;

void BuildScene(int bodies, int collidersPerBody) {
    engine::Log::SetStderr(false);
    Engine::Reset();
    engine::PhysicsSettings::Reset();
    SceneObject* road = SceneObject::Create("Road");
    // The box is 1 high and centred at -0.5, so its top face lies at height 0, which the other
    // heights here build on.
    road->GetTransform()->SetPosition({0, -0.5f, 0});
    road->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
    for (int i = 0; i < 16; ++i) {
        SceneObject* rock = SceneObject::Create("Rock");
        // A 4 by 4 grid with 20 between neighbours, from -30 to 30 on both axes: rock 6 stands at
        // x 10, z -10. At height 0.5 a rock of height 1 rests on the road.
        rock->GetTransform()->SetPosition({(i % 4) * 20.0f - 30, 0.5f, (i / 4) * 20.0f - 30});
        rock->AddComponent<engine::BoxCollider>()->SetSize({2, 1, 2});
    }
    // Finds the smallest square that holds all bodies: 10 bodies give 4 columns, 1000 give 32.
    int columns = 1;
    while (columns * columns < bodies) ++columns;
    for (int i = 0; i < bodies; ++i) {
        SceneObject* crate = SceneObject::Create("Crate");
        // Crates stand 2 apart and are 1 wide, so neighbours start without touching. Heights cycle
        // through 1, 2 and 3, so they land at different times. Of 10 bodies, crate 5 starts at
        // (-2, 3, -2).
        crate->GetTransform()->SetPosition(
            {(i % columns) * 2.0f - columns, 1.0f + (i % 3), (i / columns) * 2.0f - columns});
        crate->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
        // Starts at 1 because the box above is the first collider. With 3 per body this adds a
        // solid sphere at 0.3 and a trigger at 0.6.
        for (int c = 1; c < collidersPerBody; ++c) {
            SceneObject* part = SceneObject::Create("Part", crate);
            part->GetTransform()->SetLocalPosition({0, 0.3f * c, 0});
            auto* sphere = part->AddComponent<engine::SphereCollider>();
            sphere->SetRadius(0.3f);
            sphere->SetIsTrigger(c % 2 == 0);
        }
        crate->AddComponent<engine::Rigidbody>();
    }
}

void BM_PhysicsStep(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Engine& engine = Engine::Current();
    for (int i = 0; i < 50; ++i) engine.Frame(engine::Time::FixedDeltaTime());  // settle
    // Timing begins after the warm-up, so the falling phase is largely left out. Items count
    // bodies, not colliders, so the price of extra colliders shows in the rate.
    for (auto _ : state) engine.Frame(engine::Time::FixedDeltaTime());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Engine::Reset();
}
BENCHMARK(BM_PhysicsStep)
    ->ArgsProduct({{10, 100, 500, 1000}, {1, 3}})
    ->ArgNames({"bodies", "colliders"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
