/*
 * Lets a Lua table act as an entity component by forwarding properties and hooks to the table's
 * fields and functions. Access to the table runs inside Guard, so a script error is logged and the
 * caller gets a default: an empty name, false or null. The entity is held twice, natively in
 * entity_ and as a field for the script, and native reads use only the first.
 */
#include "entity/ScriptEntityComponent.h"

#include <exception>

#include "engine/core/Log.h"
#include "entity/Entity.h"

namespace ZanGame {

namespace {

// A script error inside a hook is logged; the entity and the world carry on.
template <class F>
void Guard(std::string_view what, F&& fn) {
    // Callers preset their result before the call, because a throw skips the assignment inside fn.
    try {
        fn();
    } catch (const std::exception& e) {
        engine::Log::Error("Script component {0} failed: {1}", what, e.what());
    }
}

}  // namespace

ScriptEntityComponent::ScriptEntityComponent(engine::LuaTableRef table)
    : LuaTableAdapter(std::move(table), "IEntityComponent") {}

std::string ScriptEntityComponent::name() const {
    std::string out;
    Guard("name", [&] { out = Field<std::string>("name"); });
    return out;
}

void ScriptEntityComponent::SetName(std::string name) {
    Guard("name", [&] { SetField("name", name); });
}

std::shared_ptr<Entity> ScriptEntityComponent::entity() const { return entity_.lock(); }

void ScriptEntityComponent::SetEntity(std::shared_ptr<Entity> entity) {
    // Set outside Guard and before the table field, so entity() works even when writing the field
    // fails.
    entity_ = entity;
    // The script gets a weak view, so the table does not keep its entity alive.
    Guard("entity", [&] { SetField("entity", std::weak_ptr<Entity>(entity)); });
}

bool ScriptEntityComponent::isDestroyed() const {
    // A failed read leaves this false, so the component then counts as not destroyed.
    bool out = false;
    Guard("isDestroyed", [&] { out = Field<bool>("isDestroyed"); });
    return out;
}

bool ScriptEntityComponent::enabled() const {
    bool out = false;
    Guard("enabled", [&] { out = Field<bool>("enabled"); });
    return out;
}

void ScriptEntityComponent::SetEnabled(bool enabled) {
    Guard("enabled", [&] { SetField("enabled", enabled); });
}

void ScriptEntityComponent::SetupComponent() {
    Guard("SetupComponent", [&] { Call("SetupComponent"); });
}

void ScriptEntityComponent::ComponentDeInit() {
    Guard("ComponentDeInit", [&] { Call("ComponentDeInit"); });
}

void ScriptEntityComponent::ComponentInit() {
    Guard("ComponentInit", [&] { Call("ComponentInit"); });
}

std::shared_ptr<IEntityComponent> ScriptEntityComponent::GetComponent(const std::string& key) const {
    std::shared_ptr<IEntityComponent> out;
    // Stays false when the read itself fails, and the lookup then falls through to the entity.
    bool scripted = false;
    Guard("GetComponent", [&] { scripted = Table().Get(engine::LuaValue("GetComponent")).IsFunction(); });
    if (scripted) {
        Guard("GetComponent", [&] {
            engine::LuaValue v = Call<engine::LuaValue>("GetComponent", key);
            if (v.IsTable()) out = engine::LuaCast<IEntityComponent>(v);
        });
        // Returned even when null: once the table has its own GetComponent, the entity is not
        // asked, whether that function failed or found nothing.
        return out;
    }
    std::shared_ptr<Entity> e = entity_.lock();
    return e ? e->GetEntityComponent(key) : nullptr;
}

std::shared_ptr<EntityComponent> ScriptEntityComponent::GetComponent(std::type_index type) const {
    std::shared_ptr<Entity> e = entity_.lock();
    return e ? e->GetEntityComponent(type) : nullptr;
}

std::shared_ptr<IEntityComponent> ZanLuaAdapter(engine::TypeTag<IEntityComponent>, engine::LuaTableRef table) {
    return std::make_shared<ScriptEntityComponent>(std::move(table));
}

}  // namespace ZanGame
