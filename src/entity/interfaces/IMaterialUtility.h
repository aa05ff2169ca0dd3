#pragma once
// IMaterialUtility: the registry's entry to the tint of a fighter's model (the neuro-virus
// effect tints a monster while it runs). Operations in slot order.

#include <memory>

namespace ZanGame {

class MaterialComponent;

class IMaterialUtility {
public:
    virtual ~IMaterialUtility() = default;
    // Stores the colour as the component's target colour and sets it on every recorded
    // material; nothing for a missing component.
    virtual void ChangeColor(const std::shared_ptr<MaterialComponent>& material, float r, float g, float b,
                             float a) = 0;
    // Every recorded material gets the colour it had when recorded; nothing for a
    // missing component or an empty list.
    virtual void RecoverColor(const std::shared_ptr<MaterialComponent>& material) = 0;
};

}  // namespace ZanGame
