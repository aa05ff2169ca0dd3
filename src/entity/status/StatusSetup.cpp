/*
 * Ties each slot to a concrete class through template arguments, so replacing one of these
 * implementations means changing its line here.
 */
#include "entity/status/StatusSetup.h"

#include "entity/WorldParts.h"
#include "entity/status/SettlementUtility.h"
#include "entity/status/SkillUtility.h"
#include "entity/status/StatusSystem.h"
#include "entity/status/StatusUtility.h"

namespace ZanGame {

void RegisterStatusParts() {
    WorldParts::SetUtility<UtilitySlot::SettlementUtility, SettlementUtility>();
    WorldParts::SetUtility<UtilitySlot::SkillUtility, SkillUtility>();
    WorldParts::SetUtility<UtilitySlot::StatusUtility, StatusUtility>();
    WorldParts::SetSystem<SystemSlot::StatusSystem, StatusSystem>();
}

}  // namespace ZanGame
