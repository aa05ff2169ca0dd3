#pragma once
// EntityFactory: the entity creators under their string keys. Created on first use with
// the creators of WorldParts in their order; a world's Init initialises them with its
// registry, and its Shutdown destroys the factory, so each run gets fresh creators.
//
//     std::shared_ptr<Entity> bike = EntityFactory::Instance()->Create(world, "Character", data);

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "entity/IUtility.h"

namespace ZanGame {

class EntityWorld;

class EntityFactory : public Singleton<EntityFactory> {
public:
    EntityFactory();
    ~EntityFactory() override;

    // Stores the creator under the key, replacing (in its place) one already there.
    void RegisterCreator(std::string key, std::shared_ptr<IEnity> creator);
    void UnregisterCreator(std::string_view key);
    // Init of every creator, in registration order.
    using Singleton<EntityFactory>::Init;
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather);
    // UnInit of every creator in registration order, then the map is emptied.
    void UnInit() override;

    // Null for a key without a creator (no message) and when the creator makes none;
    // otherwise the entity after its Init.
    std::shared_ptr<Entity> Create(EntityWorld& world, std::string_view key, std::shared_ptr<GameData> data);

    std::shared_ptr<IEnity> GetCreator(std::string_view key) const;
    // The keys in registration order.
    std::vector<std::string> Keys() const;

private:
    std::vector<std::pair<std::string, std::shared_ptr<IEnity>>> creators;
};

}  // namespace ZanGame
