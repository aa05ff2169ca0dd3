/*
 * Setup fills two parallel lists, tintable materials and their colours, from the linked object's
 * renderers. Restoring walks both by index, and de-initialisation restores before it clears them,
 * since the colours are lost afterwards.
 */
#include "entity/components/MaterialComponent.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/RuntimeMaterial.h"
#include "entity/EntityLink.h"

namespace ZanGame {

void MaterialComponent::SetupComponent() {
    EntityComponent::SetupComponent();
    materials.clear();
    defaultColor.clear();
    recorded_ = true;
    Entity* owner = EntityPtr();
    EntityLink* link = owner != nullptr ? owner->entityLink() : nullptr;
    if (link == nullptr) return;
    for (engine::Renderer* renderer : link->Owner()->GetComponentsInChildren<engine::Renderer>(true)) {
        engine::Material* material = renderer->GetMaterial();
        if (material == nullptr || !material->HasProperty(colorName)) continue;
        materials.emplace_back(material);
        // Reads the colour as it stands now, so a tint applied before setup would be recorded as
        // the default.
        defaultColor.push_back(material->GetColor(colorName));
    }
}

void MaterialComponent::RestoreColors() const {
    for (size_t i = 0; i < materials.size() && i < defaultColor.size(); ++i) {
        // A material destroyed since setup yields null and is skipped.
        if (engine::Material* material = materials[i].Get()) material->SetColor(colorName, defaultColor[i]);
    }
}

void MaterialComponent::ComponentDeInit() {
    EntityComponent::ComponentDeInit();
    if (recorded_) RestoreColors();
    materials.clear();
    defaultColor.clear();
    recorded_ = false;
}

}  // namespace ZanGame
