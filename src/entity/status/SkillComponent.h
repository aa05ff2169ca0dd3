#pragma once
// SkillComponent: the skills bound to the bike at its creation. `skillInfos` react to the
// combat events reported by type; `monsterAttributeSkillInfos` are AddEffect skills whose
// enemy effects go onto every new monster. Both lists are made at binding (empty for a
// run without equipment).

#include <memory>
#include <vector>

#include "config/RecordsCombat.h"
#include "entity/EntityComponent.h"

namespace ZanGame {

class SkillComponent : public EntityComponent {
public:
    using SkillList = std::vector<std::shared_ptr<SkillInfo>>;

    std::shared_ptr<SkillList> skillInfos;
    std::shared_ptr<SkillList> monsterAttributeSkillInfos;

    // The base hook, then both lists are emptied and dropped.
    void ComponentDeInit() override {
        EntityComponent::ComponentDeInit();
        if (skillInfos) skillInfos->clear();
        if (monsterAttributeSkillInfos) monsterAttributeSkillInfos->clear();
        skillInfos.reset();
        monsterAttributeSkillInfos.reset();
    }
};

}  // namespace ZanGame
