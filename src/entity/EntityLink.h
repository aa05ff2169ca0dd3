#pragma once
// EntityLink: the script component that ties a scene object to the entity it shows.
// Made by Entity::LinkSceneObject. When the object is destroyed while still linked, the
// entity is torn down (once); an entity torn down first has cut the link already.

#include <memory>

#include "engine/core/ScriptComponent.h"

namespace ZanGame {

class Entity;

class EntityLink : public engine::ScriptComponent {
public:
    // The linked entity, or null when unlinked (or once the entity is gone).
    std::shared_ptr<Entity> entity() const { return entity_.lock(); }
    void SetEntity(std::weak_ptr<Entity> entity) { entity_ = std::move(entity); }

    void OnDestroy() override;

private:
    std::weak_ptr<Entity> entity_;
};

}  // namespace ZanGame
