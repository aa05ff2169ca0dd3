#pragma once
// Entity: one simulated object of a combat run (the bike, a rider, a gun, a monster, a
// bullet, a road segment, a prop, a timed effect, ...). It has a 64-bit network id
// unique within its world, a status, at most one native component per concrete type,
// script-side components by name, and usually a two-way link to the scene object that
// shows it.
//
//     std::shared_ptr<Entity> e = world.CreateEntity();        // fresh id, no components
//     e->LinkSceneObject(model);
//     auto move = e->AddEntityComponent<MoveComponent>();
//     e->Init();                                               // every SetupComponent, then every ComponentInit
//     ...
//     e->ChangeStatusType(EEntityStatusType::Dead);            // killed; a system later destroys it
//     e->ChangeStatusType(EEntityStatusType::Destroyed);       // torn down now, dropped by the next world step
//
// Teardown (once, by whatever path the status becomes Destroyed): ComponentDeInit of every
// native component, then of every script-side component, in order of addition; then, when
// the linked scene object still exists, its children go back to the scene-object pool
// (with `isPool`, last child first) and the object is destroyed; then the link is cut. The
// components stay attached until the world's next update step drops the entity.
//
// Components are visited in the order they were added. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "entity/EntityComponent.h"
#include "entity/EntityTypes.h"
#include "entity/IEntityComponent.h"

namespace engine {
class SceneObject;
class Transform;
class LuaTableRef;
}  // namespace engine

namespace ZanGame {

class EntityLink;
class EntityWorld;

class Entity : public std::enable_shared_from_this<Entity> {
public:
    static constexpr std::uint64_t INVALID_NETWORK_ID = 0;

    using NativeList = std::vector<std::shared_ptr<EntityComponent>>;
    using ScriptList = std::vector<std::pair<std::string, std::shared_ptr<IEntityComponent>>>;

    // Only a world makes entities (EntityWorld::CreateEntity): it breaks the references
    // between an entity and its components when it drops the entity or is dropped itself.
    class Key {
        friend class EntityWorld;
        Key() = default;
    };
    Entity(Key, std::weak_ptr<EntityWorld> world, std::uint64_t networkId);
    ~Entity();
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // True at construction: teardown gives the linked object's children back to the
    // scene-object pool. Cleared for objects whose children must not be pooled.
    bool isPool = true;

    bool inited() const { return inited_; }
    std::shared_ptr<EntityWorld> world() const { return world_.lock(); }
    // The live link component on the scene object, or null.
    EntityLink* entityLink() const;
    std::uint64_t networkId() const { return networkId_; }
    EEntityStatusType statusType() const { return statusType_; }

    // Runs every SetupComponent, then every ComponentInit (native components first, then
    // script-side ones, each in order of addition). False, running nothing, when it ran
    // already. Components added while it runs get both hooks too.
    bool Init();

    // Attaches a native component (its entity is set even when refused). A second
    // component of the same concrete type is refused with an error and the one present
    // is returned. On an inited entity the component is set up and initialised at once.
    std::shared_ptr<EntityComponent> AddEntityComponent(std::shared_ptr<EntityComponent> component);
    // A default instance of a reflected component type; null (nothing attached) when the
    // type is not an EntityComponent or cannot be made.
    std::shared_ptr<EntityComponent> AddEntityComponent(const engine::TypeInfo& type);
    // A new T attached; the T already present when there is one.
    template <class T>
    std::shared_ptr<T> AddEntityComponent();
    // A script-side component: the table cast to IEntityComponent (a non-table value
    // throws engine::LuaCastError; nil gives null), keyed by its `name`.
    std::shared_ptr<IEntityComponent> AddEntityComponent(const engine::LuaTableRef& table);
    // A script-side component given natively, keyed by its name; the same rules.
    std::shared_ptr<IEntityComponent> AddScriptComponent(std::shared_ptr<IEntityComponent> component);

    // Lookups by exact concrete type (a subclass of T is not found under T) or by name.
    std::shared_ptr<EntityComponent> GetEntityComponent(std::type_index type) const;
    template <class T>
    std::shared_ptr<T> GetEntityComponent() const;
    std::shared_ptr<IEntityComponent> GetEntityComponent(const std::string& key) const;
    bool HasEntityComponent(std::type_index type) const;
    template <class T>
    bool HasEntityComponent() const {
        return HasEntityComponent(std::type_index(typeid(T)));
    }
    bool HasEntityComponent(const std::string& key) const;

    // When present: out of the map, its ComponentDeInit, out of the world's set.
    void RemoveEntityComponent(std::type_index type);
    template <class T>
    void RemoveEntityComponent() {
        RemoveEntityComponent(std::type_index(typeid(T)));
    }
    void RemoveEntityComponent(const std::string& key);

    int NumEntityComponents() const { return static_cast<int>(components_.size()); }
    int NumEntityComponentsToLua() const { return static_cast<int>(componentsToLua_.size()); }
    // In order of addition.
    const NativeList& Components() const { return components_; }
    const ScriptList& ComponentsToLua() const { return componentsToLua_; }

    // No effect when equal to the current status; a change to Destroyed tears the entity
    // down at once. An entity never leaves Destroyed.
    void ChangeStatusType(EEntityStatusType status);
    bool CheckStatusType(EEntityStatusType status) const { return statusType_ == status; }
    // ChangeStatusType(EEntityStatusType::Destroyed).
    void Destroy();

    // Adds a new EntityLink to the object and keeps it. An entity with a live link logs
    // an error and gets null, changing nothing.
    EntityLink* LinkSceneObject(engine::SceneObject* sceneObject);
    // Cuts a live link in both directions.
    void UnlinkSceneObject();
    // The linked object's transform; null for an entity without a live link.
    engine::Transform* transform() const;

    // Not Destroyed.
    explicit operator bool() const { return statusType_ != EEntityStatusType::Destroyed; }

    // ---- for the world ----
    // Empties the native (script-side) component map and returns what it held, in order
    // (the world's sweep and shutdown; the components keep their entity).
    NativeList TakeNativeComponents();
    ScriptList TakeScriptComponents();

private:
    enum class HookPhase { None, SettingUp, Initialising, Done };

    void DestoryEntity();
    void RunAttachHooks(IEntityComponent& component);

    std::weak_ptr<EntityWorld> world_;
    engine::Handle<EntityLink> entityLink_;
    NativeList components_;
    std::unordered_map<std::type_index, std::shared_ptr<EntityComponent>> componentIndex_;
    ScriptList componentsToLua_;
    std::unordered_map<std::string, std::shared_ptr<IEntityComponent>> componentToLuaIndex_;
    std::uint64_t networkId_ = INVALID_NETWORK_ID;
    EEntityStatusType statusType_ = EEntityStatusType::Alive;
    bool inited_ = false;
    HookPhase phase_ = HookPhase::None;
};

// The truth test of a possibly null entity.
inline bool IsValidEntity(const Entity* entity) { return entity != nullptr && bool(*entity); }

template <class T>
std::shared_ptr<T> Entity::AddEntityComponent() {
    static_assert(std::is_base_of_v<EntityComponent, T>, "entity components derive from EntityComponent");
    if (auto present = GetEntityComponent<T>()) {
        // Refused as a duplicate (logged by the attach), keeping the present one.
        AddEntityComponent(std::static_pointer_cast<EntityComponent>(std::make_shared<T>()));
        return present;
    }
    auto component = std::make_shared<T>();
    AddEntityComponent(std::static_pointer_cast<EntityComponent>(component));
    return component;
}

template <class T>
std::shared_ptr<T> Entity::GetEntityComponent() const {
    return std::static_pointer_cast<T>(GetEntityComponent(std::type_index(typeid(T))));
}

template <class T>
std::shared_ptr<T> EntityComponent::GetComponent() const {
    return entity_ ? entity_->GetEntityComponent<T>() : nullptr;
}

}  // namespace ZanGame
