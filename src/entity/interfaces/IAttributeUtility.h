#pragma once
// IAttributeUtility: the registry's entry to a fighter's attributes (final values from the
// base, absolute and percent columns). Declared here with the operations the entity
// framework calls; the attribute utility's own part completes the interface.

#include <memory>


namespace ZanGame {

class AttributeComponent;

class IAttributeUtility {
public:
    virtual ~IAttributeUtility() = default;
    // The final Hp of the attributes (0 for none).
    virtual float GetHp(const std::shared_ptr<AttributeComponent>& attribute) = 0;
};

}  // namespace ZanGame
