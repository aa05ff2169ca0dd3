#pragma once
// IHpUtility: the registry's entry to the HP bars and floating damage numbers of the
// combat HUD. Operations in slot order.

#include <cstdint>
#include <memory>

#include "engine/core/Vector3.h"

namespace ZanGame {

class AttributeComponent;
class CharacterUIComponent;
struct MonsterInfo;
enum class EDamageNumberType : std::int32_t;

class IHpUtility {
public:
    virtual ~IHpUtility() = default;

    // Creates the enemy's overhead bar (hidden until its first hit), keyed by the
    // entity's network id. The monster creator calls it once the component's target is set.
    virtual void ShowEnemyHp(std::shared_ptr<CharacterUIComponent> characterUI,
                             std::shared_ptr<MonsterInfo> monsterInfo) = 0;
    virtual void ShowEnemyHp(std::shared_ptr<CharacterUIComponent> characterUI) = 0;
    // Gives back the enemy HP bar kept under that network id (nothing when none).
    virtual void RemoveEnemyHp(std::uint64_t networkId) = 0;
    // Shows the final HP fraction, HP and MaxHp on the rider HP bar.
    virtual void UpdateCharacterHp(std::shared_ptr<AttributeComponent> attribute) = 0;
    // A non-rider HP change: the entity's overhead bar (or the boss HP callback).
    virtual void UpdateEnemyHp(std::shared_ptr<AttributeComponent> attribute) = 0;
    // A floating damage number of that value and kind at a world position.
    virtual void ShowHpNumber(const engine::Vector3& position, EDamageNumberType damageNumberType, std::int32_t hp,
                              bool isSelf) = 0;
};

}  // namespace ZanGame
