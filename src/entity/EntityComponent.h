#pragma once
// EntityComponent: the base of every native component of an entity. A component holds
// data and three lifecycle hooks; behaviour lives in the world's systems and utilities.
//
//     class HealthComponent : public EntityComponent {
//     public:
//         float hp = 0;
//         void ComponentDeInit() override { EntityComponent::ComponentDeInit(); target.reset(); }
//         std::shared_ptr<EntityComponent> target;
//     };
//     auto health = entity->AddEntityComponent<HealthComponent>();
//     if (health->isInValid()) return;      // dead, destroyed, disabled or unattached
//
// A component's entity is set when it is attached and kept from then on, also after
// the entity was torn down and dropped, so late callers reach the entity and see it
// Destroyed. The status predicates (columns: the state of the entity):
//
//     predicate       disabled/no entity  Alive  Dead   Destroyed  Pause
//     isDestroyed     true                false  false  true       false
//     isInValid       true                false  true   true       false
//     isPause         true                false  false  false      true
//     isAlive         false               true   false  false      true
//     truth test      false               true   true   false      true
//
// The sibling lookups (GetComponent) are defined in Entity.h, included at the end.

#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Reflection.h"
#include "entity/EntityTypes.h"
#include "entity/IEntityComponent.h"

namespace ZanGame {

class EntityComponent : public IEntityComponent, public std::enable_shared_from_this<EntityComponent> {
public:
    EntityComponent() = default;
    ~EntityComponent() override = default;
    EntityComponent(const EntityComponent&) = delete;
    EntityComponent& operator=(const EntityComponent&) = delete;

    // IEntityComponent. Native code never reads the name.
    std::string name() const override { return name_; }
    void SetName(std::string name) override { name_ = std::move(name); }
    std::shared_ptr<Entity> entity() const override { return entity_; }
    void SetEntity(std::shared_ptr<Entity> entity) override { entity_ = std::move(entity); }
    bool isDestroyed() const override;
    // True at construction; nothing in the program clears it.
    bool enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }

    // The hooks, empty here, in their slot order.
    void SetupComponent() override {}
    void ComponentDeInit() override {}
    void ComponentInit() override {}

    std::shared_ptr<IEntityComponent> GetComponent(const std::string& key) const override;
    std::shared_ptr<EntityComponent> GetComponent(std::type_index type) const override;
    // The owning entity's component of exactly type T, or null.
    template <class T>
    std::shared_ptr<T> GetComponent() const;

    bool isInValid() const;
    bool isPause() const;
    bool isAlive() const;
    // Enabled and attached to an entity that is not Destroyed.
    explicit operator bool() const;

    // Changes the owning entity's status (nothing without an entity).
    void ChangeStatusType(EEntityStatusType status);

    // The entity for the duration of a call (no reference count traffic).
    Entity* EntityPtr() const { return entity_.get(); }

private:
    std::string name_;
    std::shared_ptr<Entity> entity_;
    bool enabled_ = true;
};

// A field table without fields, so that reflected component types can name it as their
// base (ZAN_RECORD_DERIVED) and be created by type (Entity::AddEntityComponent).
ZAN_RECORD(EntityComponent)

// The truth test of a possibly null component.
inline bool IsValidComponent(const EntityComponent* component) { return component != nullptr && bool(*component); }
template <class T>
inline bool IsValidComponent(const std::shared_ptr<T>& component) {
    return IsValidComponent(static_cast<const EntityComponent*>(component.get()));
}

}  // namespace ZanGame

#include "entity/Entity.h"  // the lookup templates
