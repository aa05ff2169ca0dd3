/*
 * Builds the parts of a combat run, steps them and tears them down again. Init makes the registry,
 * then the utilities and systems, and initialises them; Update, FixedUpdate and LateUpdate each
 * run one list of systems in the order of adding. Entities are held in a list and found through a
 * network id map, while their components are filed by C++ type and by script key in two maps of
 * sets. Destroyed entities leave all of these at the start of an Update, and Shutdown empties them
 * before it stops the systems.
 */
#include "entity/EntityWorld.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "entity/EntityFactory.h"
#include "entity/WorldParts.h"

namespace ZanGame {

EntityWorld::EntityWorld() = default;

EntityWorld::~EntityWorld() {
    // In a destructor weak_from_this() no longer locks, so Shutdown runs without its keep-alive
    // reference, and the weak world reference given to the entities has expired.
    if (inited_) {
        Shutdown();
        return;
    }
    // Components keep their entity: emptying the maps lets both go.
    for (const auto& e : entities_) {
        e->TakeNativeComponents();
        e->TakeScriptComponents();
    }
}

// The registry comes first because making a utility needs it. The flag is set last, so a Shutdown
// called from a part's Init has no effect. After a Shutdown, Init may run again with a new
// registry; the id counter carries on.
void EntityWorld::Init() {
    if (inited_) return;
    utilitiesGather_ = std::make_shared<UtilitiesGather>();
    InitUtility();
    InitSystem();
    StartInit();
    inited_ = true;
}

void EntityWorld::InitUtility() {
    // Slot order becomes list order, and so the order of Init and UnInit. A slot that yields null
    // is skipped.
    for (int i = 0; i < kUtilitySlotCount; ++i) {
        std::shared_ptr<IUtility> utility = WorldParts::MakeUtility(static_cast<UtilitySlot>(i), *utilitiesGather_);
        if (utility) AddUtility<IUtility>(std::move(utility));
    }
}

void EntityWorld::InitSystem() {
    for (int i = 0; i < kSystemSlotCount; ++i) {
        const auto slot = static_cast<SystemSlot>(i);
        std::shared_ptr<IUtility> made = WorldParts::MakeSystem(slot);
        if (!made) continue;
        // The part arrives as an IUtility and is cast to the interface of its list; if the cast
        // fails, it is logged and dropped. This loop fills just the update and fixed lists.
        if (SystemListOf(slot) == ESystemType::Update) {
            if (auto s = std::dynamic_pointer_cast<IUpdateSystem>(made)) {
                AddSystem(std::move(s));
                continue;
            }
        } else if (auto s = std::dynamic_pointer_cast<IFixedUpdateSystem>(made)) {
            AddFixedSystem(std::move(s));
            continue;
        }
        engine::Log::Error("EntityWorld: the part made for {0} is not a system of its list", WorldParts::SystemName(slot));
    }
}

void EntityWorld::StartInit() {
    // Copies: a part's Init may add parts.
    const auto systems = systems_;
    for (const auto& s : systems) s->Init(utilitiesGather_);
    // Copied only now, so a fixed system added by an update system's Init is still initialised
    // here. A part added to a list that was already copied is not.
    const auto fixedSystems = fixedSystems_;
    for (const auto& s : fixedSystems) s->Init(utilitiesGather_);
    const auto lateSystems = lateSystems_;
    for (const auto& s : lateSystems) s->Init(utilitiesGather_);
    const auto utilities = utilities_;
    // Utilities follow the systems, so a system's Init can meet a utility whose own Init has not
    // run yet.
    for (const auto& u : utilities) u->Init(utilitiesGather_);
    if (EntityFactory* factory = EntityFactory::Instance()) factory->Init(utilitiesGather_);
}

// INVALID_NETWORK_ID asks for the next number of the counter. The world must be owned by a
// shared_ptr, or the entity gets an empty world reference.
std::shared_ptr<Entity> EntityWorld::CreateEntity(std::uint64_t id) {
    if (id == Entity::INVALID_NETWORK_ID) id = ++networkId_;
    auto entity = std::make_shared<Entity>(Entity::Key(), weak_from_this(), id);
    entities_.push_back(entity);
    if (id != Entity::INVALID_NETWORK_ID) {
        // On a duplicate, emplace keeps the earlier entity in the map. The new one still lives in
        // entities_ and is swept and torn down like the others.
        if (!networkEntityDict_.emplace(id, entity).second) {
            engine::Log::Error("EntityWorld: network id {0} is taken; the new entity is not found by it", id);
        }
    }
    return entity;
}

// Sweeps first and runs the systems after, so an entity marked Destroyed by a system stays listed
// until the next Update.
void EntityWorld::Update(int frameDuration) {
    // Keeps the world alive while its parts run (a part may end the run).
    std::shared_ptr<EntityWorld> self = weak_from_this().lock();
    // Goes backwards because erasing shifts the later entries down. With three entities and index
    // 1 erased, the old index 2 moves to 1, which was already checked, and the loop goes on at 0.
    for (std::size_t i = entities_.size(); i-- > 0;) {
        std::shared_ptr<Entity>& e = entities_[i];
        if (!e->CheckStatusType(EEntityStatusType::Destroyed)) continue;
        RemoveComponents(*e);
        RemoveComponentsToLua(*e);
        auto it = networkEntityDict_.find(e->networkId());
        // With a duplicate id the map may hold another entity; erasing by id alone would make that
        // one impossible to find.
        if (it != networkEntityDict_.end() && it->second == e) networkEntityDict_.erase(it);
        // Must stay the last step, since e refers to slot i and no longer names this entity after
        // the erase.
        entities_.erase(entities_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Done before the loop below, so the sets are not compacted here while one of its systems
    // walks them.
    CompactSets();
    // The size is read afresh each time: a system added by another runs in this same step, and a
    // Shutdown from within ends the loop.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        // Holds the system through its own call, even if the list drops it meanwhile.
        std::shared_ptr<IUpdateSystem> s = systems_[i];
        s->Update(*this, frameDuration);
    }
}

// No sweep happens here, so systems may still meet entities that are already marked Destroyed.
void EntityWorld::FixedUpdate(int frameDuration) {
    std::shared_ptr<EntityWorld> self = weak_from_this().lock();
    for (std::size_t i = 0; i < fixedSystems_.size(); ++i) {
        std::shared_ptr<IFixedUpdateSystem> s = fixedSystems_[i];
        s->FixedUpdate(*this, frameDuration);
    }
}

void EntityWorld::LateUpdate(int frameDuration) {
    std::shared_ptr<EntityWorld> self = weak_from_this().lock();
    for (std::size_t i = 0; i < lateSystems_.size(); ++i) {
        std::shared_ptr<ILateUpdateSystem> s = lateSystems_[i];
        s->LateUpdate(*this, frameDuration);
    }
}

// Entities go first, while systems, utilities and the registry still stand for their teardown to
// use.
void EntityWorld::Shutdown() {
    if (!inited_) return;
    std::shared_ptr<EntityWorld> self = weak_from_this().lock();
    // By index: teardown may create entities, which are torn down in their turn.
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        // A copy, because an entity created during Destroy may make the vector reallocate.
        std::shared_ptr<Entity> e = entities_[i];
        e->Destroy();
    }
    // The components keep their entities; emptying the maps lets both go.
    for (const auto& e : entities_) {
        e->TakeNativeComponents();
        e->TakeScriptComponents();
    }
    entities_.clear();
    components_.clear();
    componentsToLua_.clear();
    networkEntityDict_.clear();
    setsDirty_ = false;
    RemoveAllSystems();
    inited_ = false;
}

void EntityWorld::RemoveAllSystems() {
    // Copies again, so a part that changes the lists in its UnInit does not disturb the loops.
    const auto systems = systems_;
    for (const auto& s : systems) s->UnInit();
    const auto fixedSystems = fixedSystems_;
    for (const auto& s : fixedSystems) s->UnInit();
    const auto lateSystems = lateSystems_;
    for (const auto& s : lateSystems) s->UnInit();
    const auto utilities = utilities_;
    for (const auto& u : utilities) u->UnInit();
    systems_.clear();
    fixedSystems_.clear();
    lateSystems_.clear();
    utilities_.clear();
    // Parts were handed this pointer in Init and may still hold it; clearing empties the registry
    // for them too.
    if (utilitiesGather_) utilitiesGather_->Clear();
    utilitiesGather_.reset();
    EntityFactory::DestroyInstance();
}

// An unknown type gets an empty set stored for it, so there is a set to return. AnyComponent and
// GetComponentEnumerator use find and add nothing.
ComponentSet<EntityComponent>& EntityWorld::AllComponents(std::type_index type) { return components_[type]; }

std::shared_ptr<EntityComponent> EntityWorld::AnyComponent(std::type_index type) {
    auto it = components_.find(type);
    if (it == components_.end()) return nullptr;
    for (EntityComponent* c : it->second) {
        // Find turns the raw pointer from the walk into the owning one.
        if (IsValidComponent(c)) return it->second.Find(c);
    }
    return nullptr;
}

EntityComponentEnumerator EntityWorld::GetComponentEnumerator(std::type_index type) {
    auto it = components_.find(type);
    return EntityComponentEnumerator(it == components_.end() ? nullptr : &it->second);
}

ComponentSet<IEntityComponent>& EntityWorld::AllComponents(const std::string& key) { return componentsToLua_[key]; }

std::shared_ptr<IEntityComponent> EntityWorld::AnyComponent(const std::string& key) {
    auto it = componentsToLua_.find(key);
    if (it == componentsToLua_.end()) return nullptr;
    for (IEntityComponent* c : it->second) {
        // The script index tests only isDestroyed(), where the typed one asks IsValidComponent.
        if (!c->isDestroyed()) return it->second.Find(c);
    }
    return nullptr;
}

void EntityWorld::OnAddComponent(std::type_index type, std::shared_ptr<EntityComponent> component) {
    components_[type].Add(std::move(component));
}

void EntityWorld::OnAddComponent(const std::string& key, std::shared_ptr<IEntityComponent> component) {
    componentsToLua_[key].Add(std::move(component));
}

void EntityWorld::OnRemoveComponent(std::type_index type, const std::shared_ptr<EntityComponent>& component) {
    auto it = components_.find(type);
    if (it == components_.end()) return;
    it->second.Remove(component.get());
    // Leaves the compaction to the next Update; the set itself stays in the map even when empty.
    setsDirty_ = true;
}

void EntityWorld::OnRemoveComponent(const std::string& key, const std::shared_ptr<IEntityComponent>& component) {
    auto it = componentsToLua_.find(key);
    if (it == componentsToLua_.end()) return;
    it->second.Remove(component.get());
    setsDirty_ = true;
}

void EntityWorld::RemoveComponents(Entity& entity) {
    // Looks the set up by the object's dynamic type, so a component filed under a base class would
    // not be removed from that set.
    for (const auto& c : entity.TakeNativeComponents()) OnRemoveComponent(std::type_index(typeid(*c)), c);
}

void EntityWorld::RemoveComponentsToLua(Entity& entity) {
    for (const auto& [key, c] : entity.TakeScriptComponents()) OnRemoveComponent(key, c);
}

void EntityWorld::CompactSets() {
    if (!setsDirty_) return;
    for (auto& [type, set] : components_) set.Compact();
    for (auto& [key, set] : componentsToLua_) set.Compact();
    setsDirty_ = false;
}

// Can return an entity already marked Destroyed, until the next Update sweeps it.
std::shared_ptr<Entity> EntityWorld::GetEntityByNetworkId(std::uint64_t id) const {
    auto it = networkEntityDict_.find(id);
    return it == networkEntityDict_.end() ? nullptr : it->second;
}

// Ignores null and does not call Init on the system.
void EntityWorld::AddSystem(std::shared_ptr<IUpdateSystem> system) {
    if (system) systems_.push_back(std::move(system));
}

void EntityWorld::AddFixedSystem(std::shared_ptr<IFixedUpdateSystem> system) {
    if (system) fixedSystems_.push_back(std::move(system));
}

void EntityWorld::AddLateSystem(std::shared_ptr<ILateUpdateSystem> system) {
    if (system) lateSystems_.push_back(std::move(system));
}

// Searches the update list only; the first match wins.
std::shared_ptr<IUpdateSystem> EntityWorld::GetSystem(std::string_view name) const {
    for (const auto& s : systems_) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

namespace {

// Keeps the order of the remaining entries, and so their order of execution.
template <class L>
void RemoveNamed(L& list, std::string_view name) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& s) { return s->name() == name; }), list.end());
}

}  // namespace

// Drops all systems of that name from the one list; the other lists keep theirs.
void EntityWorld::RemoveSystem(std::string_view name, ESystemType type) {
    switch (type) {
        case ESystemType::Update:
            RemoveNamed(systems_, name);
            break;
        case ESystemType::FixedUpdate:
            RemoveNamed(fixedSystems_, name);
            break;
        case ESystemType::LateUpdate:
            RemoveNamed(lateSystems_, name);
            break;
    }
}

std::shared_ptr<IUtility> EntityWorld::GetUtility(std::string_view name) const {
    for (const auto& u : utilities_) {
        if (u->name() == name) return u;
    }
    return nullptr;
}

}  // namespace ZanGame
