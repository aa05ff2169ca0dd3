/*
 * Holds an entity's components, runs their lifecycle hooks and tears the entity down together with
 * its scene object. Native and script-side components are each kept twice, in a list that gives
 * the hook order and in an index that answers lookups, and a change must touch both. Init walks
 * the lists while phase_ tells the attach methods whether a newcomer is left to Init or gets its
 * hooks at once. ChangeStatusType is the way into teardown. Hook loops walk copies, since a hook
 * may attach or remove components.
 */
#include "entity/Entity.h"

#include <algorithm>
#include <unordered_set>

#include "assets/SceneObjectPoolService.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/LuaVm.h"
#include "entity/EntityLink.h"
#include "entity/EntityWorld.h"
#include "entity/ScriptEntityComponent.h"

namespace ZanGame {

namespace {

constexpr std::string_view kDuplicate = "This entity already has a component of type [{0}]";

std::string TypeLabel(const EntityComponent& component) {
    const engine::TypeInfo* info = engine::TypeRegistry::Find(typeid(component));
    return info ? std::string(info->name) : std::string(typeid(component).name());
}

}  // namespace

Entity::Entity(Key, std::weak_ptr<EntityWorld> world, std::uint64_t networkId)
    : world_(std::move(world)), networkId_(networkId) {}

Entity::~Entity() = default;

EntityLink* Entity::entityLink() const { return entityLink_.Get(); }

bool Entity::Init() {
    // inited_ stays false until the last hook has returned, so phase_ is what turns away a hook
    // that calls Init again.
    if (inited_ || phase_ != HookPhase::None) return false;
    // Keeps the entity alive while hooks run (a hook may drop the last outside reference).
    std::shared_ptr<Entity> self = weak_from_this().lock();

    // Set-up: every component present, also those that set-up hooks add.
    phase_ = HookPhase::SettingUp;
    std::unordered_set<const IEntityComponent*> setUp;
    // Repeats until a pass meets no new component. If A's SetupComponent attaches native B, the
    // first pass sets up A, the second finds B, and the third finds nothing and ends the loop.
    for (bool more = true; more;) {
        more = false;
        const NativeList native = components_;
        for (const auto& c : native) {
            if (!setUp.insert(c.get()).second) continue;
            more = true;
            c->SetupComponent();
        }
        const ScriptList scripts = componentsToLua_;
        for (const auto& [key, c] : scripts) {
            if (!setUp.insert(c.get()).second) continue;
            more = true;
            c->SetupComponent();
        }
    }

    // Initialisation of the components set up above that are still attached; a
    // component attached from here on gets both hooks at once.
    phase_ = HookPhase::Initialising;
    const NativeList native = components_;
    for (const auto& c : native) {
        auto it = componentIndex_.find(std::type_index(typeid(*c)));
        // An earlier hook may have removed c or put another instance of its type in its place;
        // comparing the pointers skips c then.
        if (it != componentIndex_.end() && it->second == c && setUp.count(c.get())) c->ComponentInit();
    }
    const ScriptList scripts = componentsToLua_;
    for (const auto& [key, c] : scripts) {
        auto it = componentToLuaIndex_.find(key);
        // A script-side component attached by a native ComponentInit above is in this copy but
        // already had both hooks from RunAttachHooks; the setUp test keeps it from being
        // initialised twice.
        if (it != componentToLuaIndex_.end() && it->second == c && setUp.count(c.get())) c->ComponentInit();
    }
    phase_ = HookPhase::Done;
    inited_ = true;
    return true;
}

// Does nothing in None, when Init is still to come, or in SettingUp, when Init's repeated passes
// pick the component up. Later phases are past that point, so both hooks run here.
void Entity::RunAttachHooks(IEntityComponent& component) {
    if (phase_ == HookPhase::Initialising || phase_ == HookPhase::Done) {
        component.SetupComponent();
        component.ComponentInit();
    }
}

std::shared_ptr<EntityComponent> Entity::AddEntityComponent(std::shared_ptr<EntityComponent> component) {
    if (!component) return nullptr;
    // The component now owns the entity while the entity's list owns the component; this cycle
    // lasts until the component is removed or the lists are taken.
    component->SetEntity(weak_from_this().lock());
    const std::type_index type(typeid(*component));
    auto it = componentIndex_.find(type);
    if (it != componentIndex_.end()) {
        engine::Log::Error(kDuplicate, TypeLabel(*component));
        return it->second;
    }
    components_.push_back(component);
    componentIndex_.emplace(type, component);
    // List and index are filled before the hooks run, so SetupComponent can already look up its
    // own component.
    if (auto w = world_.lock()) w->OnAddComponent(type, component);
    RunAttachHooks(*component);
    return component;
}

std::shared_ptr<EntityComponent> Entity::AddEntityComponent(const engine::TypeInfo& type) {
    const engine::TypeInfo& base = engine::TypeInfoOf<EntityComponent>();
    if (!type.IsA(base)) return nullptr;
    std::shared_ptr<void> object = type.Create();
    if (!object) return nullptr;
    auto* component = static_cast<EntityComponent*>(type.Upcast(object.get(), base));
    if (component == nullptr) return nullptr;
    // The aliasing constructor points at the EntityComponent base but shares ownership with the
    // original object, which is therefore still destroyed as its concrete type.
    return AddEntityComponent(std::shared_ptr<EntityComponent>(object, component));
}

std::shared_ptr<IEntityComponent> Entity::AddEntityComponent(const engine::LuaTableRef& table) {
    return AddScriptComponent(engine::LuaCast<IEntityComponent>(engine::LuaValue(table)));
}

std::shared_ptr<IEntityComponent> Entity::AddScriptComponent(std::shared_ptr<IEntityComponent> component) {
    if (!component) return nullptr;
    component->SetEntity(weak_from_this().lock());
    // The name is read once, here. A later SetName does not move the component to another key.
    const std::string key = component->name();
    auto it = componentToLuaIndex_.find(key);
    if (it != componentToLuaIndex_.end()) {
        engine::Log::Error(kDuplicate, key);
        return it->second;
    }
    componentsToLua_.emplace_back(key, component);
    componentToLuaIndex_.emplace(key, component);
    if (auto w = world_.lock()) w->OnAddComponent(key, component);
    RunAttachHooks(*component);
    return component;
}

std::shared_ptr<EntityComponent> Entity::GetEntityComponent(std::type_index type) const {
    auto it = componentIndex_.find(type);
    return it == componentIndex_.end() ? nullptr : it->second;
}

std::shared_ptr<IEntityComponent> Entity::GetEntityComponent(const std::string& key) const {
    auto it = componentToLuaIndex_.find(key);
    return it == componentToLuaIndex_.end() ? nullptr : it->second;
}

bool Entity::HasEntityComponent(std::type_index type) const { return componentIndex_.count(type) != 0; }

bool Entity::HasEntityComponent(const std::string& key) const { return componentToLuaIndex_.count(key) != 0; }

void Entity::RemoveEntityComponent(std::type_index type) {
    auto it = componentIndex_.find(type);
    if (it == componentIndex_.end()) return;
    // This reference keeps the component alive once both containers have let go of it.
    // ComponentDeInit runs after the erasures, so a hook that looks its component up finds
    // nothing, and one that removes it again returns early.
    std::shared_ptr<EntityComponent> component = it->second;
    componentIndex_.erase(it);
    // Relies on list and index holding the same components: erasing the end iterator would be
    // undefined.
    components_.erase(std::find(components_.begin(), components_.end(), component));
    component->ComponentDeInit();
    if (auto w = world_.lock()) w->OnRemoveComponent(type, component);
}

void Entity::RemoveEntityComponent(const std::string& key) {
    auto it = componentToLuaIndex_.find(key);
    if (it == componentToLuaIndex_.end()) return;
    std::shared_ptr<IEntityComponent> component = it->second;
    componentToLuaIndex_.erase(it);
    componentsToLua_.erase(std::find_if(componentsToLua_.begin(), componentsToLua_.end(),
                                        [&](const auto& p) { return p.second == component; }));
    component->ComponentDeInit();
    if (auto w = world_.lock()) w->OnRemoveComponent(key, component);
}

void Entity::ChangeStatusType(EEntityStatusType status) {
    if (status == statusType_ || statusType_ == EEntityStatusType::Destroyed) return;
    // Stored before the teardown, so a ComponentDeInit that calls Destroy, or asks for another
    // status, is stopped by the test above and the teardown cannot start twice.
    statusType_ = status;
    if (status == EEntityStatusType::Destroyed) DestoryEntity();
}

void Entity::Destroy() { ChangeStatusType(EEntityStatusType::Destroyed); }

void Entity::DestoryEntity() {
    std::shared_ptr<Entity> self = weak_from_this().lock();
    const NativeList native = components_;
    for (const auto& c : native) c->ComponentDeInit();
    const ScriptList scripts = componentsToLua_;
    for (const auto& [key, c] : scripts) c->ComponentDeInit();

    if (EntityLink* link = entityLink_.Get()) {
        if (engine::SceneObject* object = link->Owner(); object != nullptr && object->IsAlive()) {
            if (isPool) {
                // A released child leaves this parent, so walk from the last one.
                SceneObjectPoolService* pool = SceneObjectPoolService::Instance();
                // The test decrements before the body: three children are visited as 2, 1, 0, and
                // a count of zero never enters the loop.
                for (size_t i = object->ChildCount(); i-- > 0;) {
                    engine::SceneObject* child = object->GetChild(i);
                    if (child == nullptr) continue;
                    if (pool != nullptr) {
                        pool->ReleaseObject(child);
                    } else {
                        engine::Object::Destroy(child);
                    }
                }
            }
            // Cut before the object is destroyed, so that EntityLink::OnDestroy finds no entity to
            // call back.
            UnlinkSceneObject();
            engine::Object::Destroy(object);
            return;
        }
    }
    UnlinkSceneObject();
}

EntityLink* Entity::LinkSceneObject(engine::SceneObject* sceneObject) {
    if (entityLink_) {
        engine::Log::Error("Entity {0} is already linked to a scene object", networkId_);
        return nullptr;
    }
    if (sceneObject == nullptr || !sceneObject->IsAlive()) return nullptr;
    EntityLink* link = sceneObject->AddComponent<EntityLink>();
    if (link == nullptr) return nullptr;
    link->SetEntity(weak_from_this());
    entityLink_ = link;
    return link;
}

void Entity::UnlinkSceneObject() {
    if (EntityLink* link = entityLink_.Get()) link->SetEntity({});
    entityLink_.Reset();
}

engine::Transform* Entity::transform() const {
    EntityLink* link = entityLink_.Get();
    return link != nullptr && link->Owner() != nullptr ? link->Owner()->GetTransform() : nullptr;
}

// Runs no ComponentDeInit and does not tell the world. The caller receives the list's references,
// and releasing them ends the ownership cycle with the entity.
Entity::NativeList Entity::TakeNativeComponents() {
    NativeList out = std::move(components_);
    components_.clear();
    componentIndex_.clear();
    return out;
}

Entity::ScriptList Entity::TakeScriptComponents() {
    ScriptList out = std::move(componentsToLua_);
    componentsToLua_.clear();
    componentToLuaIndex_.clear();
    return out;
}

}  // namespace ZanGame
