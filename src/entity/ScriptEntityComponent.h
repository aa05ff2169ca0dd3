#pragma once
// A Lua table as an entity component (IEntityComponent).
//
// The properties are the table's fields `name`, `entity`, `enabled` and `isDestroyed`
// (nil reads as false, "" for the name); the hooks call the table's functions
// SetupComponent, ComponentInit and ComponentDeInit with the table first (a missing
// function is skipped). GetComponent(key) calls the table's GetComponent when it has one
// (a table result is taken as a component), else looks the name up on the entity; the
// lookup by native type always goes to the entity.
//
// The bridge finds the adapter through ZanLuaAdapter, so engine::LuaCast<IEntityComponent>
// and exported members taking std::shared_ptr<IEntityComponent> accept tables.

#include <memory>

#include "engine/lua/LuaVm.h"
#include "entity/IEntityComponent.h"

namespace ZanGame {

class ScriptEntityComponent final : public IEntityComponent, public engine::LuaTableAdapter {
public:
    explicit ScriptEntityComponent(engine::LuaTableRef table);

    std::string name() const override;
    void SetName(std::string name) override;
    std::shared_ptr<Entity> entity() const override;
    void SetEntity(std::shared_ptr<Entity> entity) override;
    bool isDestroyed() const override;
    bool enabled() const override;
    void SetEnabled(bool enabled) override;

    void SetupComponent() override;
    void ComponentDeInit() override;
    void ComponentInit() override;

    std::shared_ptr<IEntityComponent> GetComponent(const std::string& key) const override;
    std::shared_ptr<EntityComponent> GetComponent(std::type_index type) const override;

private:
    // The entity as set natively (the table's field holds a weak view of it).
    std::weak_ptr<Entity> entity_;
};

std::shared_ptr<IEntityComponent> ZanLuaAdapter(engine::TypeTag<IEntityComponent>, engine::LuaTableRef table);

}  // namespace ZanGame
