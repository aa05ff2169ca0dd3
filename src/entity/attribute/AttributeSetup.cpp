/*
 * Binds the two attribute utility types and the attribute system type to their fixed slots, which
 * is what lets a world find them by slot.
 */
#include "entity/attribute/AttributeSetup.h"

#include "entity/WorldParts.h"
#include "entity/attribute/AttributeSystem.h"
#include "entity/attribute/AttributeUtility.h"
#include "entity/attribute/DamageCalculatorUtility.h"

namespace ZanGame {

void RegisterAttributeParts() {
    WorldParts::SetUtility<UtilitySlot::AttributeUtility, AttributeUtility>();
    WorldParts::SetUtility<UtilitySlot::DamageCalculatorUtility, DamageCalculatorUtility>();
    WorldParts::SetSystem<SystemSlot::AttributeSystem, AttributeSystem>();
}

}  // namespace ZanGame
