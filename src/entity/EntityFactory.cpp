/*
 * Keeps creators in a vector searched by key, so registration order is also the order of Init and
 * UnInit. The constructor fills it from WorldParts, and Create finds a creator, lets it build the
 * entity and then runs the entity's hooks.
 */
#include "entity/EntityFactory.h"

#include <algorithm>

#include "entity/Entity.h"
#include "entity/WorldParts.h"

namespace ZanGame {

EntityFactory::EntityFactory() {
    for (int i = 0; i < kCreatorSlotCount; ++i) {
        const auto slot = static_cast<CreatorSlot>(i);
        // A slot without a creator registers nothing, so its key later yields null.
        if (std::shared_ptr<IEnity> creator = WorldParts::MakeCreator(slot)) {
            RegisterCreator(WorldParts::CreatorKey(slot), std::move(creator));
        }
    }
}

EntityFactory::~EntityFactory() = default;

void EntityFactory::RegisterCreator(std::string key, std::shared_ptr<IEnity> creator) {
    auto it = std::find_if(creators.begin(), creators.end(), [&](const auto& p) { return p.first == key; });
    if (it != creators.end()) {
        it->second = std::move(creator);
        return;
    }
    creators.emplace_back(std::move(key), std::move(creator));
}

void EntityFactory::UnregisterCreator(std::string_view key) {
    creators.erase(std::remove_if(creators.begin(), creators.end(), [&](const auto& p) { return p.first == key; }),
                   creators.end());
}

void EntityFactory::Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) {
    // Walks a copy, so a creator may register or unregister others during its Init; ones added
    // then are not visited by this walk.
    const auto list = creators;
    for (const auto& [key, creator] : list) {
        if (creator) creator->Init(utilitiesGather);
    }
}

void EntityFactory::UnInit() {
    const auto list = creators;
    for (const auto& [key, creator] : list) {
        if (creator) creator->UnInit();
    }
    creators.clear();
}

std::shared_ptr<Entity> EntityFactory::Create(EntityWorld& world, std::string_view key, std::shared_ptr<GameData> data) {
    std::shared_ptr<IEnity> creator = GetCreator(key);
    if (!creator) return nullptr;
    std::shared_ptr<Entity> entity = creator->Create(world, std::move(data));
    // Init waits until the creator has returned, so all components it attached are set up before
    // the first is initialised. If the creator already called Init, this call does nothing.
    if (entity) entity->Init();
    return entity;
}

std::shared_ptr<IEnity> EntityFactory::GetCreator(std::string_view key) const {
    for (const auto& [k, creator] : creators) {
        if (k == key) return creator;
    }
    return nullptr;
}

std::vector<std::string> EntityFactory::Keys() const {
    std::vector<std::string> out;
    for (const auto& p : creators) out.push_back(p.first);
    return out;
}

}  // namespace ZanGame
