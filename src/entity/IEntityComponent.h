#pragma once
// IEntityComponent: what every component of an entity offers, whether it is a native
// component (EntityComponent) or a component written on the script side (a Lua table
// cast to this interface, see ScriptEntityComponent.h).
//
// The operations in their slot order: name get and set, entity get and set,
// isDestroyed, enabled get and set, the three lifecycle hooks, and the two lookups of
// sibling components.

#include <memory>
#include <string>
#include <typeindex>

namespace ZanGame {

class Entity;
class EntityComponent;

class IEntityComponent {
public:
    virtual ~IEntityComponent() = default;

    virtual std::string name() const = 0;
    virtual void SetName(std::string name) = 0;
    virtual std::shared_ptr<Entity> entity() const = 0;
    virtual void SetEntity(std::shared_ptr<Entity> entity) = 0;
    virtual bool isDestroyed() const = 0;
    virtual bool enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;

    // Runs once per entity, for every component before any ComponentInit.
    virtual void SetupComponent() = 0;
    // Runs at the entity's teardown.
    virtual void ComponentDeInit() = 0;
    // Runs once, after every component of the entity has been set up.
    virtual void ComponentInit() = 0;

    // The owning entity's script-side component of that name, or null.
    virtual std::shared_ptr<IEntityComponent> GetComponent(const std::string& key) const = 0;
    // The owning entity's native component of exactly that type, or null.
    virtual std::shared_ptr<EntityComponent> GetComponent(std::type_index type) const = 0;
};

}  // namespace ZanGame
