/*
 * Applies a colour to the recorded materials of a component or asks the component to restore them;
 * a null component is ignored.
 */
#include "presentation/material/MaterialUtility.h"

#include "entity/WorldParts.h"
#include "entity/components/MaterialComponent.h"

namespace ZanGame {

void MaterialUtility::ChangeColor(const std::shared_ptr<MaterialComponent>& material, float r, float g, float b,
                                  float a) {
    if (!material) return;
    // The colour is stored on the component even when it has no materials to tint.
    material->targetColor = engine::Color(r, g, b, a);
    for (const auto& handle : material->materials) {
        // Handles that no longer resolve to a material are skipped.
        if (engine::Material* m = handle.Get()) m->SetColor(material->colorName, material->targetColor);
    }
}

void MaterialUtility::RecoverColor(const std::shared_ptr<MaterialComponent>& material) {
    if (!material) return;
    material->RestoreColors();
}

void RegisterMaterialParts() { WorldParts::SetUtility<UtilitySlot::MaterialUtility, MaterialUtility>(); }

}  // namespace ZanGame
