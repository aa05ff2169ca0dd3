#pragma once
// EntityWorld: one per combat run. It owns the run's entities, the index of their
// components by concrete type (and of script-side components by name), the utilities
// and the ordered update, fixed-update and late-update systems, and hands every part the
// one registry (IUtilitiesGather) through which they reach each other.
//
//     auto world = std::make_shared<EntityWorld>();
//     world->Init();                       // utilities, systems, factory (WorldParts.h)
//     world->Update(20);                   // sweep of Destroyed entities, then the update systems
//     world->FixedUpdate(20);
//     world->Shutdown();                   // every entity torn down, every part uninitialised
//
// The host makes a fresh world per run with make_shared; the process-wide Singleton
// instance is never used. Component sets hold every component attached and not yet
// dropped, Dead and Destroyed ones included, so callers filter with the predicates
// (EntityComponent.h) or use the filtering enumerator. Entities destroyed during a step
// stay listed, torn down, until the next step's sweep. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "base/Singleton.h"
#include "entity/ComponentSet.h"
#include "entity/Entity.h"
#include "entity/EntityComponentEnumerator.h"
#include "entity/IUtility.h"
#include "entity/UtilitiesGather.h"

namespace ZanGame {

class EntityWorld : public Singleton<EntityWorld>, public std::enable_shared_from_this<EntityWorld> {
public:
    EntityWorld();
    // A world dropped without Shutdown shuts down first (a world never inited lets its
    // entities and their components go without teardown).
    ~EntityWorld() override;

    // Builds the run's parts once: the registry, the utilities, the systems, then every
    // part's Init (systems first) and the factory's. Nothing when inited.
    void Init() override;

    // A new entity. Id 0 takes the next value of the world's counter (1, 2, ...); a
    // non-zero id is used as given (a caller error when taken). Every caller passes 0.
    std::shared_ptr<Entity> CreateEntity(std::uint64_t id = 0);

    // Sweep (Destroyed entities leave, with their components and ids), then every update
    // system in list order.
    void Update(int frameDuration);
    void FixedUpdate(int frameDuration);
    void LateUpdate(int frameDuration);
    // Every entity torn down, the lists and index cleared, every part uninitialised,
    // the registry cleared and dropped, the factory singleton destroyed. Nothing when
    // not inited.
    void Shutdown();

    // The set of exactly that type; a type never seen gets an empty set, kept.
    ComponentSet<EntityComponent>& AllComponents(std::type_index type);
    template <class T>
    ComponentSet<EntityComponent>& AllComponents() {
        return AllComponents(std::type_index(typeid(T)));
    }
    // The first component of the set that is enabled and whose entity is not Destroyed.
    std::shared_ptr<EntityComponent> AnyComponent(std::type_index type);
    template <class T>
    std::shared_ptr<T> AnyComponent() {
        return std::static_pointer_cast<T>(AnyComponent(std::type_index(typeid(T))));
    }
    EntityComponentEnumerator GetComponentEnumerator(std::type_index type);
    template <class T>
    EntityComponentEnumerator GetComponentEnumerator() {
        return GetComponentEnumerator(std::type_index(typeid(T)));
    }
    // Script-side components of one name.
    ComponentSet<IEntityComponent>& AllComponents(const std::string& key);
    // The first of them whose isDestroyed is false.
    std::shared_ptr<IEntityComponent> AnyComponent(const std::string& key);

    // Set bookkeeping, called by the entities.
    void OnAddComponent(std::type_index type, std::shared_ptr<EntityComponent> component);
    void OnAddComponent(const std::string& key, std::shared_ptr<IEntityComponent> component);
    void OnRemoveComponent(std::type_index type, const std::shared_ptr<EntityComponent>& component);
    void OnRemoveComponent(const std::string& key, const std::shared_ptr<IEntityComponent>& component);
    // The entity's native (script-side) components leave their sets and its map is emptied.
    void RemoveComponents(Entity& entity);
    void RemoveComponentsToLua(Entity& entity);

    std::shared_ptr<Entity> GetEntityByNetworkId(std::uint64_t id) const;

    // Appended; no duplicate check.
    void AddSystem(std::shared_ptr<IUpdateSystem> system);
    void AddFixedSystem(std::shared_ptr<IFixedUpdateSystem> system);
    void AddLateSystem(std::shared_ptr<ILateUpdateSystem> system);
    // The first update system of that name, or null.
    std::shared_ptr<IUpdateSystem> GetSystem(std::string_view name) const;
    // Every system of that name in the list the type names.
    void RemoveSystem(std::string_view name, ESystemType type);
    // The first utility of that name, or null (the typed form also when it is not a T).
    std::shared_ptr<IUtility> GetUtility(std::string_view name) const;
    template <class T>
    std::shared_ptr<T> GetUtility(std::string_view name) const {
        return std::dynamic_pointer_cast<T>(GetUtility(name));
    }
    // Appended to `utilities`; returned as T.
    template <class T>
    std::shared_ptr<T> AddUtility(std::shared_ptr<IUtility> utility) {
        utilities_.push_back(utility);
        return std::dynamic_pointer_cast<T>(utility);
    }

    const std::vector<std::shared_ptr<Entity>>& entities() const { return entities_; }
    const std::shared_ptr<IUtilitiesGather>& utilitiesGather() const { return utilitiesGather_; }
    bool inited() const { return inited_; }
    const std::vector<std::shared_ptr<IUpdateSystem>>& systems() const { return systems_; }
    const std::vector<std::shared_ptr<IFixedUpdateSystem>>& fixedSystems() const { return fixedSystems_; }
    const std::vector<std::shared_ptr<ILateUpdateSystem>>& lateSystems() const { return lateSystems_; }
    const std::vector<std::shared_ptr<IUtility>>& utilities() const { return utilities_; }
    // The id counter (the last id handed out).
    std::uint64_t networkId() const { return networkId_; }

private:
    void InitUtility();
    void InitSystem();
    void StartInit();
    void RemoveAllSystems();
    void CompactSets();

    std::vector<std::shared_ptr<IUpdateSystem>> systems_;
    std::vector<std::shared_ptr<IFixedUpdateSystem>> fixedSystems_;
    std::vector<std::shared_ptr<ILateUpdateSystem>> lateSystems_;
    std::unordered_map<std::uint64_t, std::shared_ptr<Entity>> networkEntityDict_;
    std::unordered_map<std::type_index, ComponentSet<EntityComponent>> components_;
    std::unordered_map<std::string, ComponentSet<IEntityComponent>> componentsToLua_;
    std::uint64_t networkId_ = 0;
    bool inited_ = false;
    bool setsDirty_ = false;
    std::vector<std::shared_ptr<Entity>> entities_;
    std::vector<std::shared_ptr<IUtility>> utilities_;
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame
