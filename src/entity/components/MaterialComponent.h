#pragma once
// MaterialComponent: the materials of an entity's model that carry the tint colour
// property, with the colour each had when recorded. Recorded once when the component is
// set up (every renderer on and below the linked object, inactive ones included, its own
// material instance); de-initialisation gives every recorded material its colour back,
// so a model that returns to the pool carries its own colours. The tint itself is set by
// the material utility.

#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Color.h"
#include "engine/core/Handle.h"
#include "entity/EntityComponent.h"

namespace ZanGame {

class MaterialComponent : public EntityComponent {
public:
    std::vector<engine::Handle<engine::Material>> materials;
    // The last tint set.
    engine::Color targetColor = engine::Color::White();
    // Same index as `materials`.
    std::vector<engine::Color> defaultColor;
    std::string colorName = "_MainColor";

    // True between the recording and the de-initialisation.
    bool recorded() const { return recorded_; }

    void SetupComponent() override;
    void ComponentDeInit() override;

    // Every recorded material that still exists gets its recorded colour.
    void RestoreColors() const;

private:
    bool recorded_ = false;
};

}  // namespace ZanGame
