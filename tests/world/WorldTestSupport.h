#pragma once
// Shared pieces of the road-world tests: templates put straight into the scene-object
// pool, a world built from the positions a test fills, and the game status set by hand.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "assets/SceneObjectPoolService.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Template.h"
#include "entity/EntityTestSupport.h"
#include "entity/EntityWorld.h"
#include "entity/GameplayService.h"
#include "entity/IGameUtility.h"
#include "entity/UtilitiesGather.h"

namespace worldtest {

// Reads a template from its JSON text and caches it in the pool under path.
inline engine::Template* AddTemplate(const std::string& path, const std::string& json) {
    std::string error;
    std::unique_ptr<engine::Template> t = engine::Template::Read(path, json, &error);
    EXPECT_TRUE(t) << path << ": " << error;
    if (!t) return nullptr;
    engine::Template* adopted = engine::AssetDatabase::Current().Adopt(std::move(t));
    ZanGame::SceneObjectPoolService::Instance()->AddPrefab(path, adopted);
    return adopted;
}

// An effect template: one object with a non-looping particle system of that duration
// and start lifetime.
inline std::string EffectJson(const std::string& name, float duration = 0.2f, float lifetime = 0.1f) {
    return R"({"root": {"name": ")" + name +
           R"(", "components": [{"type": "ParticleSystem", "properties": {"duration": )" + std::to_string(duration) +
           R"(, "looping": false, "startLifetime": )" + std::to_string(lifetime) + R"(, "playOnAwake": false}}]}})";
}

class WorldTest : public entitytest::EntityTest {
protected:
    void TearDown() override {
        if (ZanGame::GameplayService::HasInstance()) {
            ZanGame::GameplayService* host = ZanGame::GameplayService::Instance();
            host->world.reset();
            host->mainCharacter.reset();
        }
        if (world) world->Shutdown();
        world.reset();
        registry.reset();
        EntityTest::TearDown();
    }

    // Builds the world from the filled positions, hands it to the combat host and sets
    // the game status.
    void MakeWorld(ZanGame::EGameStatus status = ZanGame::EGameStatus::InGame) {
        world = std::make_shared<ZanGame::EntityWorld>();
        world->Init();
        registry = world->utilitiesGather();
        ZanGame::GameplayService::Instance()->world = world;
        SetStatus(status);
    }
    void SetStatus(ZanGame::EGameStatus status) { registry->GameUtility()->SetcurrentGameStatus(status); }
    // World update steps of ms each.
    void Steps(int count, int ms = 20) {
        for (int i = 0; i < count; ++i) world->Update(ms);
    }

    std::shared_ptr<ZanGame::EntityWorld> world;
    std::shared_ptr<ZanGame::IUtilitiesGather> registry;
};

}  // namespace worldtest
