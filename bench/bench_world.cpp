// World-step cost against the number of fighters: a world with the combat rules in play,
// one bike and N monsters spread on a line, stepped in 20 ms update and fixed steps, with
// one area search and one hit per step as a fight would make them.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "entity/EntityWorld.h"
#include "entity/GameStatus.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/StatusComponent.h"
#include "entity/UtilitiesGather.h"
#include "entity/WorldParts.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/attribute/AttributeSetup.h"
#include "entity/effect/EffectSetup.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IStatusUtility.h"
#include "entity/status/StatusSetup.h"

namespace {

using namespace ZanGame;

// Creates one entity with its scene body. The components and their fields are in place before Init
// runs on the entity, and the attributes are given their values only afterwards.
std::shared_ptr<StatusComponent> AddFighter(EntityWorld& world, IAttributeUtility& attributes, ETeamType team,
                                            EStatusType kind, float x) {
    auto entity = world.CreateEntity();
    auto fighter = entity->AddEntityComponent<StatusComponent>();
    fighter->teamType = team;
    fighter->statusType = kind;
    fighter->radius = 0.5f;
    fighter->attribute = entity->AddEntityComponent<AttributeComponent>();
    engine::SceneObject* body = engine::SceneObject::Create("fighter");
    body->GetTransform()->SetPosition({x, 0.0f, 0.0f});
    // The fighter refers to the body through a handle; the scene object itself is created in the
    // engine's scene, not owned by the entity.
    fighter->targetTransform = engine::Handle<engine::Transform>(body->GetTransform());
    entity->Init();
    // The health is huge next to the one-point hits of the timed loop, so the fighters last and
    // the load stays the same from step to step.
    attributes.SetAttribute(fighter->attribute, EAttributeType::MaxHp, 1.0e9f);
    attributes.SetAttribute(fighter->attribute, EAttributeType::Hp, 1.0e9f);
    return fighter;
}

void BM_WorldStep(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Engine::Reset();
    // Parts left by an earlier run are cleared and the three sets registered anew before the world
    // is created and initialised.
    WorldParts::Reset();
    RegisterAttributeParts();
    RegisterEffectParts();
    RegisterStatusParts();
    auto world = std::make_shared<EntityWorld>();
    world->Init();
    const auto& registry = world->utilitiesGather();
    GameplayService* host = GameplayService::Instance();
    // The service is a single shared instance and keeps the world and the main character alive
    // through these pointers, which is why both are reset at the end.
    host->world = world;
    registry->GameUtility()->SetcurrentGameStatus(EGameStatus::InGame);
    IAttributeUtility& attributes = *registry->AttributeUtility();
    IStatusUtility& status = *registry->StatusUtility();
    host->mainCharacter = AddFighter(*world, attributes, ETeamType::Blue, EStatusType::Character, 0.0f);
    const int monsters = static_cast<int>(state.range(0));
    for (int i = 0; i < monsters; ++i) {
        // Monsters stand 0.25 apart from x 0 on. Ten of them reach only 2.25 and all lie within
        // the search radius of 5; of 100 or 1000, about the first 21 do, so beyond that more
        // monsters add distant fighters rather than targets.
        AddFighter(*world, attributes, ETeamType::Red, EStatusType::Monster, 0.25f * static_cast<float>(i));
    }
    for (auto _ : state) {
        world->Update(20);
        world->FixedUpdate(20);
        const auto& near = status.FindRadiusRangeEnemyInCircle({0.0f, 0.0f, 0.0f}, 5.0f, ETeamType::Blue);
        // The search can come back empty, and front() on an empty list is undefined, so the hit
        // depends on the check.
        if (!near.empty()) status.DecHp(near.front(), 1, EKillType::Shoot, EDamageNumberType::Normal);
        benchmark::DoNotOptimize(near.size());
    }
    // The extra one is the main character, which is stepped along with the monsters.
    state.SetItemsProcessed(state.iterations() * (monsters + 1));
    // The service lets go first; the local pointer still holds the world, so Shutdown runs on a
    // live object.
    host->world.reset();
    host->mainCharacter.reset();
    world->Shutdown();
    WorldParts::Reset();
    engine::Engine::Reset();
}
BENCHMARK(BM_WorldStep)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
