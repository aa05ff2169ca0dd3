#pragma once
// CharacterUIComponent: the show state of an enemy's overhead HP bar. The monster creator
// adds it and sets `targetTransform` (the model's child "hp"); the HP utility shows the
// bar for a while after each hit and the CharacterUISystem counts the time down. The bar
// itself lives in the HUD, keyed by the entity's network id.

#include <memory>

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "entity/EntityComponent.h"
#include "entity/attribute/AttributeComponent.h"

namespace ZanGame {

class CharacterUIComponent : public EntityComponent {
public:
    // The entity's attributes, taken at initialisation.
    std::shared_ptr<AttributeComponent> attribute;
    // The bar is to be shown.
    bool isShow = false;
    // Seconds left before the bar hides.
    float showDuration = 0.0f;
    // The point the bar follows.
    engine::Handle<engine::Transform> targetTransform;

    void ComponentInit() override {
        EntityComponent::ComponentInit();
        attribute = GetComponent<AttributeComponent>();
    }
    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        attribute.reset();
        targetTransform.Reset();
    }
};

}  // namespace ZanGame
